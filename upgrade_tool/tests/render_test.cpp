// Renders the upgrade window as the platform draws it (offscreen, and a real
// X server under Xvfb) to PNG files, before and after an upgrade, through
// the render check (every character with a glyph, no caption clipped).
#include <QApplication>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/folder_lock.h"
#include "platform/ui/style.h"
#include "testing/render_check.h"
#include "upgrade_test_files.h"
#include "upgrade_tool/upgrade_window.h"

namespace {

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::install_station_style(*qApp); }

  // The button's caption and the path at least, and the log once written.
  void check(upgrade_tool::UpgradeWindow& window, const char* name) {
    render_check::check_window(window, name, {2, QSize(380, 250)});
    EXPECT_EQ(QFontInfo(window.编辑框2->font()).family().toStdString(), ui::kStationFontFamily);
  }
};

TEST_F(RenderTest, TheWindowDrawsEveryCharacterBeforeAndAfterAnUpgrade) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  upgrade_test::make_data_file(folder + "/sgdat.dat", true);
  upgrade_tool::UpgradeWindow window(folder);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  check(window, "upgrade-tool");
  QTest::mouseClick(window.按钮2, Qt::LeftButton);
  ASSERT_EQ(window.log(), "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n");
  check(window, "upgrade-tool-done");
  window.编辑框1->set_text(folder + "/没有的文件.dat");
  QTest::mouseClick(window.按钮2, Qt::LeftButton);
  check(window, "upgrade-tool-no-file");
  // A station running in the folder: the refusal line, folder and all.
  db::FolderLock station;
  ASSERT_EQ(station.acquire(folder), db::FolderLock::Result::Held);
  window.编辑框1->set_text(folder + "/sgdat.dat");
  QTest::mouseClick(window.按钮2, Qt::LeftButton);
  ASSERT_EQ(window.log().rfind("站点程序正在使用此数据库文件", 0), 0u) << window.log();
  check(window, "upgrade-tool-station-running");
}

}  // namespace
