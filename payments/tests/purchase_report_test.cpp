// The purchase reports' query, word for word as the reports send it, with
// the optional columns the stored query has, and the titles and date lines.
#include "payments/purchase_report.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "platform/db/connection.h"
#include "platform/db/setup.h"

namespace {

using payments::PurchaseReportKind;

// Gives each test its own newly created data file, so one that changes the stored columns cannot
// affect another.
class PurchaseReportSql : public ::testing::Test {
 protected:
  // These are fatal assertions, so a file that cannot be created or opened stops the test before
  // its body runs, with the database's error text in the message.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const std::string file = dir_.path().toStdString() + "/sgdat.dat";
    db::NewDataFile fresh;
    fresh.unit_name = "东风粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "1";
    std::string error;
    ASSERT_TRUE(db::create_data_file(file, fresh, &error)) << error;
    ASSERT_TRUE(db_.open(file, "kqm3857")) << db_.last_error();
  }

  // Declared before the connection on purpose: members are destroyed in reverse order, so the
  // database is released before its directory is removed.
  QTemporaryDir dir_;
  db::Connection db_;
};

// The part of the select list that every expected query shares. It starts with a comma because it
// follows the optional columns, and its uneven spacing matters, since the comparison is exact.
const char* const kSums =
    ",Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, "
    "Sum(a.金额) AS 金额 ,Sum(a.粮食价款) as 粮食价款  FROM 查询_收购数据 AS a";

// Covers both report kinds, with and without a variety. Daily wants a day difference of 0, while
// Summary takes >=0, so for 5 March a row of 4 March (difference 1) counts and one of 6 March (-1)
// does not. The variety travels as a bound parameter, which is why the quote in 农'家 appears
// unescaped. Month and day carry no leading zero, and two of the four texts have a double space
// before GROUP BY.
TEST_F(PurchaseReportSql, AFreshFileHasGradeAndMoistureButNoUnloadingFee) {
  EXPECT_TRUE(payments::purchase_query_has_column(db_, "等级"));
  EXPECT_TRUE(payments::purchase_query_has_column(db_, "水分"));
  EXPECT_FALSE(payments::purchase_query_has_column(db_, "卸车费"));
  const QDate d(2024, 3, 5);
  const std::string select = std::string("SELECT count(*) as zs,a.品名 ,a.等级,a.水分") + kSums;
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Daily, d, std::nullopt),
            db::Query(select + " where datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名,a.等级,a.水分"));
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Daily, d, std::string("玉米")),
            db::Query(select + " where a.品名=? and datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE GROUP BY "
                               "a.品名,a.等级,a.水分",
                      {"玉米"}));
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Summary, d, std::nullopt),
            db::Query(select + " where datediff('d',a.日期,#2024-3-5#)>=0 and 皮检完成=TRUE GROUP BY a.品名,a.等级,a.水分"));
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Summary, d, std::string("农'家")),
            db::Query(select + " where a.品名=? and datediff('d',a.日期,#2024-3-5#)>=0 and 皮检完成=TRUE  GROUP BY "
                               "a.品名,a.等级,a.水分",
                      {"农'家"}));
}

// Changes the columns between calls on one open connection, so the probe has to look again each
// time and not remember an earlier answer. 卸车费 is summed and therefore stays out of GROUP BY,
// whereas 等级 and 水分 are grouping columns and must leave both the select list and GROUP BY
// together.
TEST_F(PurchaseReportSql, TheProbesFollowTheStoredQuerysColumns) {
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '卸车费', 0, 0)"));
  const QDate d(2024, 12, 31);
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Daily, d, std::nullopt).sql,
            std::string("SELECT count(*) as zs,a.品名 ,a.等级,a.水分,Sum(a.卸车费) as 卸车费") + kSums +
                " where datediff('d',a.日期,#2024-12-31#)=0 and 皮检完成=TRUE  GROUP BY a.品名,a.等级,a.水分");
  // No grade and no moisture: one row per variety.
  ASSERT_TRUE(db_.execute("DELETE FROM 收购数据扩展表 WHERE 参数名 IN ('等级', '水分')"));
  EXPECT_FALSE(payments::purchase_query_has_column(db_, "等级"));
  EXPECT_EQ(payments::purchase_report_query(db_, PurchaseReportKind::Summary, d, std::nullopt).sql,
            std::string("SELECT count(*) as zs,a.品名 ,Sum(a.卸车费) as 卸车费") + kSums +
                " where datediff('d',a.日期,#2024-12-31#)>=0 and 皮检完成=TRUE GROUP BY a.品名");
}

// Needs no data file, hence no fixture. The same date gives a bare day line for Daily and one
// prefixed with 汇总至 for Summary, both without zero padding. A default-constructed
// PurchaseReportQuery must already hold a callable build; the cast checks that without running it.
TEST(PurchaseReportTexts, TitlesAndDateLines) {
  EXPECT_EQ(payments::purchase_report_title(PurchaseReportKind::Daily), "Quillane日报表");
  EXPECT_EQ(payments::purchase_report_title(PurchaseReportKind::Summary), "Quillane汇总报表");
  EXPECT_EQ(payments::purchase_report_date_line(PurchaseReportKind::Daily, QDate(2024, 3, 5)), "2024年3月5日");
  EXPECT_EQ(payments::purchase_report_date_line(PurchaseReportKind::Summary, QDate(2024, 3, 5)), "汇总至2024年3月5日");
  // The seam's default is the newer build's query.
  EXPECT_TRUE(static_cast<bool>(payments::PurchaseReportQuery{}.build));
}

}  // namespace
