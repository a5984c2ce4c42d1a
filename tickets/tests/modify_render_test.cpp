// Renders the ticket modification window with a complete ticket loaded and
// recalculated, as the platform draws it (offscreen, and a real X server
// under Xvfb), to PNG, through the render check (glyphs, no caption
// clipped).
#include "testing/render_check.h"
#include "tickets/tests/modify_fixture.h"

namespace modify_test {
namespace {

TEST_F(ModifyTest, TheWindowWithARecalculatedTicketDrawsEveryCaption) {
  add_complete("2024035001");
  auto w = open_window();
  search(*w, "2024035001");
  retype(w->编辑框_掺杂, "30");
  click(w->按钮_计算);
  w->编辑框_姓名->setFocus();
  settle();

  render_check::check_window(*w, "ticket-modify", {21, QSize(660, 473)});
}

}  // namespace
}  // namespace modify_test
