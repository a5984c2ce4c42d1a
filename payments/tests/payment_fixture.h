// What the payment tests share: tickets, accounts, vouchers and lines
// written into the data file directly, and a snapshot of every table the
// payments write, to show that a failed action left the file as it was.
#pragma once

#include <QDate>
#include <QDateTime>

#include <filesystem>
#include <string>

#include "platform/db/recordset.h"
#include "testing/window_test.h"

namespace payments_test {

using harness::Rows;

struct Ticket {
  std::string no;
  std::string name = "王五";
  double balance = 100;
  std::string variety = "玉米";
  std::string id_card = "230102198001011234";
  std::string plate = "黑A12345";
  std::string card = "6222021234567890";
  double amount = -1;  // -1: the balance
};

class PaymentsTest : public harness::WindowTest {
 protected:
#ifdef STATION_TABLE_TEMPLATES
  // The shipped templates of 表格 in the program folder.
  void install_templates() {
    namespace fs = std::filesystem;
    fs::create_directories(path("表格"));
    for (const char* name : {"付款明细.grf", "付款记录.grf", "付款单.grf"})
      fs::copy_file(fs::path(STATION_TABLE_TEMPLATES) / name, path(std::string("表格/") + name),
                    fs::copy_options::overwrite_existing);
  }
#endif

  void add_ticket(const Ticket& t) {
    execute("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 身份证号, 车牌号, 卡号, 金额, 余额, 毛检完成, 皮检完成) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t.no, QDateTime(QDate(2024, 3, 5), QTime(8, 30)), t.variety, t.name, t.id_card, t.plate, t.card,
             t.amount < 0 ? t.balance : t.amount, t.balance, true, true});
  }
  void add_ticket(const std::string& no, double balance, const std::string& name = "王五") {
    Ticket t;
    t.no = no;
    t.balance = balance;
    t.name = name;
    add_ticket(t);
  }

  // The ticket's balance as the file holds it, as text ("" for NULL).
  std::string balance_of(const std::string& no) {
    const Rows rows = query("select 余额 from 收购数据表 where 检质证号=?", {no});
    return rows.empty() ? "(no ticket)" : rows.front().front();
  }
  // The stored double itself, to show it is exactly the decimal.
  double stored_balance(const std::string& no) {
    db::Recordset rows(station.database, "select 余额 from 收购数据表 where 检质证号=?", {no});
    return rows.eof() ? -12345 : rows.field(1).as_number();
  }

  void add_account(const std::string& number, const std::string& manager, const std::string& stored = "") {
    execute("insert into 账户 (账号, 管理人, 密码保护, 密码) values (?, ?, ?, ?)",
            {number, manager, !stored.empty(), stored});
  }

  void add_voucher(const std::string& number, double payable, double paid, const std::string& payee = "王五",
                   const QDate& day = QDate(2024, 3, 5)) {
    execute("insert into 付款单 (单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {number, day, payable, paid, "赵会计", "6222000011112222", payee, "230102198001011234",
             "6222021234567890", "备注" + number});
  }

  void add_line(const std::string& voucher, const std::string& ticket, double payable, double paid,
                const std::string& name = "王五") {
    execute("insert into 付款明细 (付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {voucher, ticket, name, "230102198001011234", "6222021234567890", "玉米", "黑A12345", payable, paid,
             payable - paid});
  }

  // Every row the payments write, and the tickets' balances.
  Rows snapshot() {
    Rows all;
    for (const char* sql : {"select * from 付款单 order by ID", "select * from 付款明细 order by ID",
                            "select * from 账户 order by id", "select 检质证号, 余额 from 收购数据表 order by rowid"}) {
      for (auto& row : query(sql)) all.push_back(row);
      all.push_back({"--"});
    }
    return all;
  }
};

}  // namespace payments_test
