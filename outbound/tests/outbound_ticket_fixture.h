// What the outbound ticket window tests share: a station with plans,
// carriers and their vehicles, varieties and the shipped outbound template
// chosen; a fake weighing seam that answers from a list; tickets put in place
// through the store; and the print going to a PDF file.
#pragma once

#include <QTest>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outbound/store.h"
#include "outbound/tests/outbound_window_test.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "platform/ini/ini.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "tickets/windows/weighing.h"

namespace outbound_test {

// The weighing seam as a list of answers: each call takes the next one (""
// is a dialog closed without a weight).
class FakeWeighing {
 public:
  struct Call {
    tickets::WeighingMode mode;
    QWidget* opener;
    bool with_manual_callback;
  };

  void answer(std::string weight) { answers_.push_back(std::move(weight)); }
  const std::vector<Call>& calls() const { return calls_; }
  std::size_t unanswered() const { return answers_.size(); }

  tickets::TakeWeight seam() {
    return [this](tickets::WeighingMode mode, QWidget& opener, const std::function<void()>& on_manual_confirm) {
      calls_.push_back({mode, &opener, static_cast<bool>(on_manual_confirm)});
      if (answers_.empty()) {
        ADD_FAILURE() << "a weight was asked for that the test did not expect";
        return std::string();
      }
      std::string weight = answers_.front();
      answers_.erase(answers_.begin());
      return weight;
    };
  }

 private:
  std::vector<std::string> answers_;
  std::vector<Call> calls_;
};

// Another program reading the data file: until it ends its read a commit
// cannot take the file.
class HeldRead {
 public:
  explicit HeldRead(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    ok_ = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM 检斤出库单", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldRead() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;
  bool ok() const { return ok_; }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

class OutboundTicketTest : public OutboundWindowTest {
 protected:
  void SetUp() override {
    OutboundWindowTest::SetUp();
    execute("INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品种, 数量, "
            "单价, 金额, 质量, 备注, 完成数量) VALUES "
            "('JH0001', '销售计划', #2024-3-1#, 'HT-2024-001', '测试粮库', '远禾集团大连公司', '五常市拉林镇', "
            "'大连市中山区港湾街', '玉米', 300000, 1.2345, 370350, '国标二等', '', 5000), "
            "('JH0002', '调拨计划', #2024-3-4#, 'HT-2024-002', '五常分库', '青禾原粮食集团', '五常市', '哈尔滨市', '大豆', "
            "50000, 4.1, 205000, '', '', 0), "
            "('JH0012', '销售计划', #2024-3-4#, '', '测试粮库', '通达粮贸', '五常市', '长春市', '高粱', 1000, 2, 2000, '', "
            "'', 0)");
    execute("INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES ('顺达运输有限公司', '五常市', '李四', '135', ''), "
            "('通达物流', '大连市', '钱七', '136', '')");
    execute("INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES (1, '黑A12345', '半挂', '张师傅', '13100000001'), "
            "(2, '黑A54321', '平板', '王师傅', '13100000002'), (1, '吉B00777', '', '赵师傅', '13100000003')");
    execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案) VALUES ('01', '玉米', TRUE, 1), ('02', '高粱', FALSE, 1), "
            "('03', '大豆', TRUE, 1)");
    std::filesystem::create_directories(path("票据"));
    std::filesystem::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/出库单1.grf", path("票据/出库单1.grf"));
    std::filesystem::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/config.ini", path("票据/config.ini"));
    outbound::outbound_group(station).outbound_print_report.set_print_output_file(pdf());
  }

  std::string pdf() const { return path("出库单.pdf"); }

  // A ticket in state 1, as a first weighing leaves it, at the given time.
  long long pending_ticket(const std::string& number, const std::string& plate, const std::string& plan = "JH0001",
                           double tare = 15000, const QDateTime& at = QDateTime(QDate(2024, 3, 5), QTime(8, 0))) {
    outbound::store::TicketForm f;
    f.plan_number = plan;
    f.shipper = "测试粮库";
    f.consignee = "远禾集团大连公司";
    f.ship_from_address = "五常市拉林镇";
    f.ship_to_address = "大连市中山区港湾街";
    f.variety = "玉米";
    f.tare = text::number_to_text(tare);
    f.price = "1.2345";
    f.storage_place = "k-1";
    f.carrier = "顺达运输有限公司";
    f.driver = "张师傅";
    f.driver_phone = "13100000001";
    f.plate = plate;
    text::ScopedTestClock clock(at);
    const std::optional<long long> id = outbound::store::save_tare(station.database, number, f, false);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  // A complete ticket: tare 15000, gross 35000, net 20000.
  long long complete_ticket(const std::string& number, const std::string& plate, const std::string& plan = "JH0001") {
    const long long id = pending_ticket(number, plate, plan);
    outbound::store::TicketForm f;
    f.plan_number = plan;
    f.shipper = "测试粮库";
    f.consignee = "远禾集团大连公司";
    f.ship_from_address = "五常市拉林镇";
    f.ship_to_address = "大连市中山区港湾街";
    f.variety = "玉米";
    f.gross = "35000";
    f.net = "20000";
    f.price = "1.2345";
    f.amount = "24690.00";
    f.storage_place = "k-1";
    f.carrier = "顺达运输有限公司";
    f.driver = "张师傅";
    f.driver_phone = "13100000001";
    text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    EXPECT_EQ(outbound::store::save_gross(station.database, id, f, false), outbound::store::TicketSave::kSaved);
    return id;
  }

  harness::Rows totals() { return query("SELECT 计划号, 完成数量 FROM 出库计划 ORDER BY ID"); }

  // Every row of the ticket tables and the plans.
  harness::Rows snapshot() {
    harness::Rows all;
    for (const char* table : {"检斤出库单", "已改出库单", "出库计划"}) {
      for (auto& row : query(std::string("SELECT * FROM ") + table + " ORDER BY 1")) {
        row.insert(row.begin(), table);
        all.push_back(row);
      }
    }
    return all;
  }

  // The print window, printed from its print button; it must close by
  // itself once printed.
  void expect_print(std::function<void(outbound::OutboundTicketPrintWindow&)> inside = {}) {
    dialogs.expect_window<outbound::OutboundTicketPrintWindow>([this, inside](outbound::OutboundTicketPrintWindow& w) {
      if (inside) inside(w);
      click(w.按钮_打印票据);
      EXPECT_FALSE(w.isVisible()) << "the window closes once the print has finished";
    });
  }

  std::vector<std::string> printed() {
    EXPECT_TRUE(std::filesystem::exists(pdf())) << "nothing was printed";
    return report_test::pdf_lines(pdf());
  }

  // The printed line that starts with `label`, or "" when there is none.
  static std::string line_of(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& line : lines)
      if (line.rfind(label, 0) == 0) return line;
    return {};
  }

  static std::string text_of(const QLabel* label) { return label->text().toStdString(); }

  void refuse_by_trigger(const char* table, const char* event) {
    raw(std::string("CREATE TRIGGER test_refuse BEFORE ") + event + " ON " + table +
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  void drop_trigger() { raw("DROP TRIGGER IF EXISTS test_refuse"); }
};

}  // namespace outbound_test
