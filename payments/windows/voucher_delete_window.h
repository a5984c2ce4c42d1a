// "删除付款": one stored voucher with its lines; deletes the ticked lines
// or the whole voucher, giving the paid amounts back to the tickets. Each
// of the two deletions is one transaction: a failing step rolls all of it
// back, the window then shows what the file holds and stays open.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class VoucherDeleteWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  enum Column { kId = 0, kAmount = 7, kPaid = 8, kBalance = 9, kTick = 10 };

  // `records_changed` lists the payment records again once the whole
  // voucher is gone.
  VoucherDeleteWindow(shell::Station& station, std::string voucher_no, std::function<void()> records_changed,
                      QWidget* parent = nullptr);

  void load_payment_slip_header();
  void load_payment_slip_details();
  void delete_ticked_lines();  // 按钮删除选择的明细
  void delete_whole_voucher();  // 按钮删除整单

  const std::string delete_voucher_no;

  ui::Label* 标签1;
  ui::Label* 标签日期;
  ui::Label* 标签4;
  ui::EditBox* 编辑框付款人;
  ui::Label* 标签5;
  ui::EditBox* 编辑框付款账号;
  ui::Label* 标签6;
  ui::EditBox* 编辑框收款人;
  ui::Label* 标签7;
  ui::EditBox* 编辑框收款账号;
  ui::Label* 标签8;
  ui::EditBox* 编辑框身份证号;
  ui::Label* 标签9;
  ui::EditBox* 编辑框备注;
  ui::Label* 标签10;
  ui::Label* 标签应付金额;
  ui::Label* 标签11;
  ui::EditBox* 编辑框实付;
  ui::Label* 标签12;
  ui::Label* 标签余额;
  ui::Label* 标签2;
  ui::Grid* 高级表格;
  ui::Button* 按钮删除选择的明细;
  ui::Button* 按钮删除整单;
  ui::Button* 按钮关闭;

 private:
  std::vector<long long> line_ids(bool ticked_only) const;

  std::function<void()> records_changed_;
};

}  // namespace payments
