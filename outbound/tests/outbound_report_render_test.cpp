// Renders the outbound query (a month of tickets), a ticket's detail with
// its earlier states, the statistics window and a printed statistics page to
// PNG, as the platform draws them (offscreen, and a real X server under
// Xvfb), and checks that every caption has its glyphs.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLabel>
#include <QTextLayout>

#include <cstdio>
#include <set>
#include <string>

#include "outbound/tests/outbound_report_fixture.h"
#include "outbound/windows/outbound_query_window.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "platform/report/print_viewer.h"
#include "platform/text/text.h"

namespace {

using outbound_test::at;
using outbound_test::OutboundRow;

bool has_missing_glyph(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns())
    if (run.glyphIndexes().contains(0)) return true;
  return false;
}

class OutboundReportRenderTest : public outbound_test::OutboundReportTest {
 protected:
  void SetUp() override {
    OutboundReportTest::SetUp();
    if (HasFatalFailure()) return;
    const char* const consignees[] = {"中粮集团大连公司", "北大荒粮食集团", "东风面粉厂", "五常市金禾米业"};
    const char* const varieties[] = {"玉米", "大豆", "水稻"};
    for (int i = 0; i < 30; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "CK%05d", i + 1);
      OutboundRow t{number, at(3, 1 + i / 6, 7 + i % 6, (i * 13) % 60), consignees[i % 4], varieties[i % 3],
                    28000.0 + i * 215, 2.3 + (i % 3) * 1.1};
      t.plate = "黑A" + std::to_string(10000 + i * 37);
      t.plan = "JH000" + std::to_string(1 + i % 4);
      t.state = i == 27 ? 1 : 2;
      t.manual = i % 9 == 4;
      t.modified = i % 7 == 3;
      add_ticket(t);
    }
    add_history("CK00004", 27500, at(3, 1, 15, 20, 0));
    add_history("CK00004", 28100, at(3, 2, 9, 5, 0));
  }

  void check(QWidget& window, const char* name) {
    settle();
    const QImage image = window.grab().toImage();
    save(image, name);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << name << " is drawn blank";
    for (QLabel* label : window.findChildren<QLabel*>())
      EXPECT_FALSE(has_missing_glyph(label->text(), label->font())) << label->text().toStdString();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
      EXPECT_FALSE(has_missing_glyph(button->text(), button->font())) << button->text().toStdString();
    for (QComboBox* combo : window.findChildren<QComboBox*>())
      for (int i = 0; i < combo->count(); ++i)
        EXPECT_FALSE(has_missing_glyph(combo->itemText(i), combo->font())) << combo->itemText(i).toStdString();
  }

  void save(const QImage& image, const char* name) {
    ASSERT_FALSE(image.isNull());
    QDir().mkpath(STATION_RENDER_DIR);
    const QString file = QStringLiteral(STATION_RENDER_DIR "/%1-%2.png").arg(name, QGuiApplication::platformName());
    EXPECT_TRUE(image.save(file)) << file.toStdString();
  }

  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_F(OutboundReportRenderTest, TheQueryWindowAndATicketsDetail) {
  outbound::OutboundQueryWindow w(station);
  show(w);
  click(w.选择框日期1);
  click(w.选择框日期2);
  w.日期框1->setDate(QDate(2024, 3, 1));
  w.日期框2->setDate(QDate(2024, 3, 31));
  select_item(w.组合框1, "品名");
  select_item(w.组合框2, "等于");
  type_text(w.编辑框1, "玉米");
  click(w.按钮_查询);
  ASSERT_EQ(w.显示器->row_count(), 10);
  check(w, "outbound-query");
  dialogs.expect_window<outbound::OutboundTicketDetailWindow>(
      [&](outbound::OutboundTicketDetailWindow& d) { check(d, "outbound-ticket-detail"); });
  w.显示器->set_current_row(1);  // CK00004
  click(w.按钮详细信息);
}

TEST_F(OutboundReportRenderTest, TheStatisticsWindowAndAPrintedPage) {
  outbound::OutboundReportWindow w(station);
  show(w);
  click(w.超级按钮汇总);
  click(w.选择框起始日期);
  click(w.按钮生成报表);
  ASSERT_EQ(w.查询显示器1->row_count(), 13);  // 12 groups and the totals
  check(w, "outbound-statistics");
  report::PrintViewer pages;
  pages.attach(&outbound::outbound_report_group(station).outbound_statistics_report);
  pages.start();
  save(pages.render_page(0, 110), "outbound-statistics-page");
}

}  // namespace
