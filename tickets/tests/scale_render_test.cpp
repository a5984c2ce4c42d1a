// Draws the scale windows as a clerk sees them (the offscreen platform, and
// a real X server under Xvfb) to PNG files, with a reading on the display,
// through the render check (glyphs, no caption clipped).
#include <memory>

#include "shell/windows/program.h"
#include "testing/render_check.h"
#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/registration.h"
#include "tickets/windows/scale_import_window.h"
#include "tickets/windows/scale_reading_dialog.h"
#include "tickets/windows/scale_settings_page.h"
#include "tickets/windows/scale_test_window.h"

namespace scale_test {
namespace {

using test_pty::wait_until;

// Adds one shorthand to the scale window fixture, whose station and pty the tests use. Each
// picture is checked under its own name, so a failed check tells which window state it came from.
class ScaleRenderTest : public ScaleWindowTest {
 protected:
  void check(QWidget& window, const char* name) { render_check::check_window(window, name); }
};

TEST_F(ScaleRenderTest, ScalePageAndItsWindows) {
  save_scale(kEqualsLowFirst);
  // Two sections give the import window two models to list, and the second has no keys at all.
  write_file("dzccs.ini", std::string("[XK3190-A9]\r\n\xb2\xa8\xcc\xd8\xc2\xca=9600\r\n[DS-822]\r\n"));
  shell::Program program;
  tickets::register_windows(program);
  shell::SystemSettingsWindow settings(station, program.settings_pages);
  show(settings);
  check(settings, "scale-page");

  auto* page = dynamic_cast<tickets::ScaleSettingsPage*>(settings.page(shell::SystemSettingsWindow::kScalePage));
  ASSERT_NE(page, nullptr);
  {
    // Each window lives in its own block, so the import window is gone before the test window
    // opens, and both go before the settings window and the page they refer to.
    tickets::ScaleImportWindow import(station, *page, &settings);
    show(import);
    check(import, "scale-import");
  }
  {
    tickets::ScaleTestWindow test(station, *page, &settings);
    ASSERT_TRUE(test.start_scale_test());
    show(test);
    ASSERT_TRUE(pty.write("=04321000=04321000\r\n=04"));
    // The line end is shown as "<0D><0A>" and a line break, so the whole text is 18 + 9 + 3 = 30
    // characters. Waiting for 24 already needs both frames and both line-end bytes.
    ASSERT_TRUE(wait_until([&] { return test.Text->text_utf8().size() >= 24; }));
    check(test, "scale-test");
  }
}

TEST_F(ScaleRenderTest, ReadingDialogWithASteadyReading) {
  save_scale(kEqualsLowFirst);
  QWidget opener;
  opener.resize(400, 300);
  show(opener);
  tickets::ScaleReadingDialog dialog(station, &opener);
  ASSERT_TRUE(dialog.start_scale_reading());
  show(dialog);
  // Nothing has been written to the pty yet, so this picture has no reading.
  check(dialog, "scale-reading-waiting");
  ASSERT_TRUE(pty.write(repeat(equals_frame(12340), 7)));
  ASSERT_TRUE(wait_until([&] { return dialog.确认_按钮->isEnabled(); }));
  // Qt gives no focus to a disabled button, so this has to follow the wait.
  dialog.确认_按钮->setFocus();
  settle();
  check(dialog, "scale-reading-steady");
}

}  // namespace
}  // namespace scale_test
