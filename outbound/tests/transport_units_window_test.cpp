// 运输单位: the units and their vehicles, the two editors, and the unit
// deletion that takes the vehicles along in one transaction.
#include "outbound/windows/transport_unit_edit_window.h"
#include "outbound/windows/transport_units_window.h"
#include "outbound/windows/vehicle_edit_window.h"
#include "outbound/tests/outbound_window_test.h"

namespace {

using harness::Rows;
using outbound::TransportUnitEditWindow;
using outbound::TransportUnitsWindow;
using outbound::VehicleEditWindow;

// The vehicles are seeded so that row numbers and IDs part ways: unit 1 owns vehicles 1 and 3,
// unit 2 owns vehicle 2. Row 1 of the first unit's vehicle grid is therefore ID 3, and code that
// took a row for an ID would touch vehicle 1 or 2 and fail these tests.
class TransportWindowTest : public outbound_test::OutboundWindowTest {
 protected:
  void SetUp() override {
    OutboundWindowTest::SetUp();
    // No IDs are given, so the tests count on the insert order for units 1 and 2.
    execute("INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES "
            "('顺达运输', '五常', '李四', '135', ''), ('通达物流', '大连', '钱七', '136', '夜班')");
    // The first value of each row points at a unit inserted just above, so this insert has to come
    // second.
    execute("INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES "
            "(1, '黑A12345', '半挂', '张师傅', '131'), (2, '辽B00001', '厢式', '孙师傅', '132'), "
            "(1, '黑A54321', '平板', '王师傅', '133')");
  }

  // Ordered by ID, so that back() is the unit added last.
  Rows units() { return query("SELECT * FROM 运输单位 ORDER BY ID"); }
  Rows vehicles() { return query("SELECT * FROM 车辆 ORDER BY ID"); }

  // Frame corner minus frame corner, so the expected offset doesn't depend on where the owner
  // stands on the screen.
  static QPoint offset_from(const QWidget& owner, const QWidget& editor) {
    return editor.frameGeometry().topLeft() - owner.frameGeometry().topLeft();
  }

  // Rows as the grid shows them, not as the table stores them: the unit's name stands in the
  // fourth column, where the table keeps a unit ID in its second. Several tests use it as the
  // expected picture while unit 1 is selected.
  const Rows first_units_vehicles{{"1", "黑A12345", "半挂", "顺达运输", "张师傅", "131"},
                                  {"3", "黑A54321", "平板", "顺达运输", "王师傅", "133"}};
};

TEST_F(TransportWindowTest, OpensOnTheFirstUnitWithItsVehicles) {
  TransportUnitsWindow window(station);
  show(window);
  EXPECT_EQ(window.windowTitle().toStdString(), "运输单位");
  EXPECT_EQ(window.size(), QSize(633, 433));
  EXPECT_EQ(grid_captions(window.高级表格运输单位),
            (std::vector<std::string>{"ID 25", "单位名称 150", "地址 150", "联系人 80", "电话 90", "备注 110"}));
  EXPECT_EQ(grid_captions(window.高级表格车辆),
            (std::vector<std::string>{"ID 25", "车号 90", "车型 100", "所属单位 210", "司机姓名 80", "司机电话 100"}));
  EXPECT_EQ(grid_rows(window.高级表格运输单位),
            (Rows{{"1", "顺达运输", "五常", "李四", "135", ""}, {"2", "通达物流", "大连", "钱七", "136", "夜班"}}));
  // No row has been clicked yet: opening the window selects the first unit and fills the vehicle
  // grid from it.
  EXPECT_EQ(window.高级表格运输单位->selected_row(), 0);
  EXPECT_EQ(grid_rows(window.高级表格车辆), first_units_vehicles);

  click_row(window.高级表格运输单位, 1);
  EXPECT_EQ(grid_rows(window.高级表格车辆), (Rows{{"2", "辽B00001", "厢式", "通达物流", "孙师傅", "132"}}));
  // The member holds the zero-based grid row (1), not the unit's ID (2).
  EXPECT_EQ(window.transport_unit_selected_row, 1);
}

// Goes through a refusal, a deletion with a unit left over, a deletion that empties both tables,
// and a click with nothing left to delete.
TEST_F(TransportWindowTest, DeletingAUnitTakesItsVehiclesAndShowsTheNextUnits) {
  TransportUnitsWindow window(station);
  show(window);
  // Expected dialogs are queued before the click, because the click itself opens and answers them.
  // Title, icon and buttons are checked in this first round; the later rounds give just the text
  // and the answer.
  dialogs.expect_message("删除运输单位，将一并删除其车辆信息。\r\n确定要删除么？")
      .title("")
      .icon(ui::Icon::Question)
      .buttons(ui::Buttons::OkCancel)
      .answer(ui::kCancel);
  click(window.按钮删除运输单位);
  EXPECT_EQ(units().size(), 2u);

  dialogs.expect_message("删除运输单位，将一并删除其车辆信息。\r\n确定要删除么？").answer(ui::kOk);
  click(window.按钮删除运输单位);
  EXPECT_EQ(units(), (Rows{{"2", "通达物流", "大连", "钱七", "136", "夜班"}}));
  // Vehicles 1 and 3 went with unit 1; vehicle 2 belongs to the other unit and has to survive.
  EXPECT_EQ(vehicles(), (Rows{{"2", "2", "辽B00001", "厢式", "孙师傅", "132"}}));
  EXPECT_EQ(grid_rows(window.高级表格运输单位), (Rows{{"2", "通达物流", "大连", "钱七", "136", "夜班"}}));
  // The selected row is 0 as before, but it is now unit 2. The vehicle grid must be read again
  // even though the row number hasn't changed.
  EXPECT_EQ(window.高级表格运输单位->selected_row(), 0);
  EXPECT_EQ(grid_rows(window.高级表格车辆), (Rows{{"2", "辽B00001", "厢式", "通达物流", "孙师傅", "132"}}));

  // The last unit, and then nothing.
  dialogs.expect_message("删除运输单位，将一并删除其车辆信息。\r\n确定要删除么？").answer(ui::kOk);
  click(window.按钮删除运输单位);
  EXPECT_EQ(query("SELECT count(*) FROM 车辆"), (Rows{{"0"}}));
  EXPECT_EQ(window.高级表格运输单位->rowCount(), 0);
  EXPECT_EQ(window.高级表格车辆->rowCount(), 0);
  click(window.按钮删除运输单位);  // no unit: no question
}

// Breaks the deletion at one step per pass and expects the same result each time: no open
// transaction, both tables unchanged, and both grids still showing what they showed before.
TEST_F(TransportWindowTest, AFailedStepOfTheUnitDeletionRollsBackBoth) {
  // Each case sets either a trigger or a refused statement and leaves the other null; the loop
  // skips the null one.
  struct Case {
    const char* what;
    const char* trigger;  // made by the test below the data layer, or
    const char* refused;  // a statement the connection refuses
    const char* message;
  };
  // RAISE(ABORT) undoes just the failing statement and leaves SQLite's transaction open, so
  // whatever the other delete did is still pending and the window has to roll it back itself. The
  // vehicle trigger fires per deleted row, which is why the case needs a unit that has vehicles. A
  // refused commit is reported with the same text as a failed vehicle deletion.
  const std::vector<Case> cases = {
      {"begin", nullptr, "BEGIN", "数据库启动事务失败"},
      {"the unit", "CREATE TRIGGER test_refuse BEFORE DELETE ON 运输单位 BEGIN SELECT RAISE(ABORT, 'no'); END", nullptr,
       "删除运输单位失败"},
      {"the vehicles", "CREATE TRIGGER test_refuse BEFORE DELETE ON 车辆 BEGIN SELECT RAISE(ABORT, 'no'); END", nullptr,
       "删除车辆信息失败"},
      {"the commit", nullptr, "COMMIT", "删除车辆信息失败"},
  };
  const Rows units_before = units();
  const Rows vehicles_before = vehicles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransportUnitsWindow window(station);
    show(window);
    // The fault is put in after the window has loaded, so that it can only hit the deletion.
    if (c.trigger) raw(c.trigger);
    if (c.refused) refuse(c.refused);
    // Two dialogs come from one click: first the question, then the error of the failing step.
    dialogs.expect_message("删除运输单位，将一并删除其车辆信息。\r\n确定要删除么？").answer(ui::kOk);
    dialogs.expect_message(c.message).title("").icon(ui::Icon::Critical);
    click(window.按钮删除运输单位);
    refuse_nothing();
    // Both trigger cases use the same trigger name, so it has to be dropped before the next pass
    // can create it again.
    if (c.trigger) raw("DROP TRIGGER test_refuse");
    // For the commit case this is the telling check: the transaction was begun and never
    // committed, so only a rollback can have ended it.
    EXPECT_FALSE(station.database.in_transaction());
    EXPECT_EQ(units(), units_before);
    EXPECT_EQ(vehicles(), vehicles_before);
    EXPECT_EQ(window.高级表格运输单位->rowCount(), 2);
    EXPECT_EQ(grid_rows(window.高级表格车辆), first_units_vehicles);
    window.close();
  }
}

// Covers a new unit first and then an edit of that same unit, each with a refused empty name.
TEST_F(TransportWindowTest, UnitEditorTitlesPlacesAndSaves) {
  TransportUnitsWindow window(station);
  show(window);
  // The lambda runs while the click on 按钮新建运输单位 further down has the editor open. Messages the
  // editor itself raises are queued inside it, each just before the click that causes it.
  dialogs.expect_window<TransportUnitEditWindow>([&](TransportUnitEditWindow& editor) {
    EXPECT_EQ(editor.windowTitle().toStdString(), "新建运输单位");
    EXPECT_EQ(editor.size(), QSize(406, 251));
    EXPECT_EQ(editor.parentWidget(), &window);
    EXPECT_EQ(offset_from(window, editor), QPoint(110, 70));
    dialogs.expect_message("必须输入单位名称").title("").icon(ui::Icon::Warning);
    click(editor.按钮1);
    click(editor.编辑框单位名称);
    type_text("安达货运");
    // Enter moves the focus from the name to the address, and the next type_text, which names no
    // box, depends on that.
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor.编辑框地址);
    type_text("安达");
    click(editor.按钮1);
    EXPECT_TRUE(editor.isVisible()) << "it stays open for the next unit";
    EXPECT_EQ(editor.编辑框单位名称->text_utf8(), "");
    EXPECT_EQ(editor.编辑框地址->text_utf8(), "");
    click(editor.按钮2);
  });
  click(window.按钮新建运输单位);
  // ID 3 with only two seeded units shows that the save with the empty name inserted no row.
  EXPECT_EQ(units().back(), (std::vector<std::string>{"3", "安达货运", "安达", "", "", ""}));
  EXPECT_EQ(grid_rows(window.高级表格运输单位).back(), (std::vector<std::string>{"3", "安达货运", "安达", "", "", ""}));

  // Edited and saved twice: the same unit both times.
  click_row(window.高级表格运输单位, 2);
  // Grid row 2 is the new unit, ID 3.
  dialogs.expect_window<TransportUnitEditWindow>([&](TransportUnitEditWindow& editor) {
    EXPECT_EQ(editor.windowTitle().toStdString(), "编辑运输单位");
    EXPECT_EQ(editor.编辑框单位名称->text_utf8(), "安达货运");
    EXPECT_EQ(editor.编辑框地址->text_utf8(), "安达");
    type_text(editor.编辑框联系人, "周");
    click(editor.按钮1);
    // A second save without reopening the editor. Were it taken for a new unit, the count at the
    // end would be 4 instead of 3.
    type_text(editor.编辑框电话, "188");
    click(editor.按钮1);
    // The two saves before this one stay in force: the refused one leaves the name 安达货运 in the
    // table. Its message differs from the one for a new unit.
    editor.编辑框单位名称->clear();
    dialogs.expect_message("单位名称不能为空").icon(ui::Icon::Warning);
    click(editor.按钮1);
    EXPECT_EQ(editor.编辑框联系人->text_utf8(), "周") << "an edit keeps its boxes";
    click(editor.按钮2);
  });
  click(window.按钮编辑运输单位);
  EXPECT_EQ(units().back(), (std::vector<std::string>{"3", "安达货运", "安达", "周", "188", ""}));
  EXPECT_EQ(grid_rows(window.高级表格运输单位).back(), (std::vector<std::string>{"3", "安达货运", "安达", "周", "188", ""}));
  EXPECT_EQ(units().size(), 3u);
}

// A new unit fails at the commit and an edit fails at the statement itself; in both cases the
// table and the grid must stay as they were.
TEST_F(TransportWindowTest, UnitEditorFailuresWriteNothing) {
  TransportUnitsWindow window(station);
  show(window);
  const Rows before = units();
  dialogs.expect_window<TransportUnitEditWindow>([&](TransportUnitEditWindow& editor) {
    type_text(editor.编辑框单位名称, "安达货运");
    // The INSERT has already run when the commit is refused, so the comparison with the earlier
    // rows at the end also proves that it was rolled back.
    refuse("COMMIT");
    dialogs.expect_message("插入运输单位失败").icon(ui::Icon::Critical);
    click(editor.按钮1);
    refuse_nothing();
    // The typed name stays after a failure, so the user can try again, whereas a successful save
    // empties the boxes.
    EXPECT_EQ(editor.编辑框单位名称->text_utf8(), "安达货运");
    click(editor.按钮2);
  });
  click(window.按钮新建运输单位);
  // No row was clicked, so this edits the unit selected on opening, ID 1, whose remark is empty.
  dialogs.expect_window<TransportUnitEditWindow>([&](TransportUnitEditWindow& editor) {
    type_text(editor.编辑框备注, "改");
    refuse("UPDATE");
    dialogs.expect_message("修改运输单位失败").icon(ui::Icon::Critical);
    click(editor.按钮1);
    refuse_nothing();
    click(editor.按钮2);
  });
  click(window.按钮编辑运输单位);
  EXPECT_EQ(units(), before);
  EXPECT_EQ(grid_rows(window.高级表格运输单位).size(), 2u);
  // Column 5 is the remark: the refused text 改 must not reach the grid either.
  EXPECT_EQ(window.高级表格运输单位->cell(0, 5), "");
}

TEST_F(TransportWindowTest, ANewVehicleShowsItsUnitAtOnce) {
  TransportUnitsWindow window(station);
  show(window);
  // The second unit is chosen on purpose: with the first one, a vehicle that always went to the
  // default selection would pass unnoticed.
  click_row(window.高级表格运输单位, 1);
  dialogs.expect_window<VehicleEditWindow>([&](VehicleEditWindow& editor) {
    EXPECT_EQ(editor.windowTitle().toStdString(), "新建车辆信息");
    EXPECT_EQ(editor.size(), QSize(317, 242));
    EXPECT_EQ(editor.parentWidget(), &window);
    EXPECT_EQ(offset_from(window, editor), QPoint(160, 100));
    EXPECT_EQ(editor.标签所属单位->text().toStdString(), "通达物流");
    // A missing vehicle number is reported without an icon, unlike the unit editor's warning for a
    // missing name.
    dialogs.expect_message("车号不能为空").title("").icon(ui::Icon::None);
    click(editor.按钮保存);
    click(editor.编辑框车号);
    type_text("辽B88888");
    // Enter passes the focus to 编辑框车型, so the next text becomes the vehicle type.
    press(Qt::Key_Return);
    type_text("冷藏");
    click(editor.按钮保存);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.编辑框车号->text_utf8(), "");
    EXPECT_EQ(editor.编辑框车型->text_utf8(), "");
    click(editor.按钮关闭);
  });
  click(window.按钮新建车辆);
  // The second value, 2, is the unit selected in the window; the editor shows that unit only as a
  // label.
  EXPECT_EQ(vehicles().back(), (std::vector<std::string>{"4", "2", "辽B88888", "冷藏", "", ""}));
  EXPECT_EQ(grid_rows(window.高级表格车辆),
            (Rows{{"2", "辽B00001", "厢式", "通达物流", "孙师傅", "132"}, {"4", "辽B88888", "冷藏", "通达物流", "", ""}}));
}

// Edits, then deletes, the second vehicle of unit 1. The row is clicked once, so the selection has
// to survive the edit, the cancelled question and the failed deletion.
TEST_F(TransportWindowTest, VehicleEditorEditsTheSelectedVehicle) {
  TransportUnitsWindow window(station);
  show(window);
  // No vehicle selected yet: neither edit nor delete does anything.
  click(window.按钮编辑车辆);
  click(window.按钮删除车辆);
  EXPECT_TRUE(dialogs.messages().empty());

  // Row 1 is vehicle 3, as vehicle 2 belongs to the other unit.
  click_row(window.高级表格车辆, 1);
  dialogs.expect_window<VehicleEditWindow>([&](VehicleEditWindow& editor) {
    EXPECT_EQ(editor.windowTitle().toStdString(), "编辑车辆信息");
    EXPECT_EQ(editor.标签所属单位->text().toStdString(), "顺达运输");
    EXPECT_EQ(editor.编辑框车号->text_utf8(), "黑A54321");
    EXPECT_EQ(editor.编辑框车型->text_utf8(), "平板");
    EXPECT_EQ(editor.编辑框司机->text_utf8(), "王师傅");
    EXPECT_EQ(editor.编辑框电话->text_utf8(), "133");
    // Emptied first, so that the new name replaces the old one instead of joining it.
    editor.编辑框司机->clear();
    type_text(editor.编辑框司机, "刘师傅");
    click(editor.按钮保存);
    EXPECT_EQ(editor.编辑框司机->text_utf8(), "刘师傅");
    // The first save has already gone through; this failing second one must neither undo it nor
    // close the editor.
    refuse("UPDATE");
    dialogs.expect_message("修改车辆信息失败").icon(ui::Icon::Critical);
    click(editor.按钮保存);
    refuse_nothing();
    click(editor.按钮关闭);
  });
  click(window.按钮编辑车辆);
  EXPECT_EQ(vehicles()[2], (std::vector<std::string>{"3", "1", "黑A54321", "平板", "刘师傅", "133"}));
  EXPECT_EQ(grid_rows(window.高级表格车辆)[1], (std::vector<std::string>{"3", "黑A54321", "平板", "顺达运输", "刘师傅", "133"}));

  dialogs.expect_message("确定要删除车辆信息么？").title("").icon(ui::Icon::Warning).buttons(ui::Buttons::OkCancel).answer(ui::kCancel);
  click(window.按钮删除车辆);
  EXPECT_EQ(vehicles().size(), 3u);
  // Set before the question is answered, so the user's OK leads to a failed statement and a second
  // dialog.
  refuse("DELETE");
  dialogs.expect_message("确定要删除车辆信息么？").answer(ui::kOk);
  dialogs.expect_message("删除车辆信息失败").icon(ui::Icon::Critical);
  click(window.按钮删除车辆);
  refuse_nothing();
  EXPECT_EQ(vehicles().size(), 3u);
  // The grid keeps its two rows because the vehicle is still in the table.
  EXPECT_EQ(window.高级表格车辆->rowCount(), 2);
  dialogs.expect_message("确定要删除车辆信息么？").answer(ui::kOk);
  click(window.按钮删除车辆);
  EXPECT_EQ(query("SELECT ID FROM 车辆 ORDER BY ID"), (Rows{{"1"}, {"2"}}));
  EXPECT_EQ(grid_rows(window.高级表格车辆), (Rows{first_units_vehicles[0]}));
}

// The tables are emptied before the window is made, so it opens with no unit to select.
TEST_F(TransportWindowTest, WithoutAUnitThereIsNoVehicleToAdd) {
  execute("DELETE FROM 车辆");
  execute("DELETE FROM 运输单位");
  TransportUnitsWindow window(station);
  show(window);
  dialogs.expect_message("请先选择一个运输单位").title("").icon(ui::Icon::None);
  // Adding a vehicle without a unit explains itself with a message, while editing a missing unit
  // is silently ignored.
  click(window.按钮新建车辆);
  click(window.按钮编辑运输单位);  // nothing happens
  EXPECT_EQ(query("SELECT count(*) FROM 车辆"), (Rows{{"0"}}));
}

// The windows are never shown here: the reads happen in the constructor, so the refusal and its
// expected message have to be in place before each window is made.
TEST_F(TransportWindowTest, FailedReadsShowTheirMessages) {
  refuse("FROM 运输单位");
  dialogs.expect_message("查询运输单位失败").icon(ui::Icon::Critical);
  {
    // When the units can't be read, a single message is expected; the vehicles add none of their
    // own.
    TransportUnitsWindow window(station);
    EXPECT_EQ(window.高级表格运输单位->rowCount(), 0);
  }
  // This takes the place of the earlier refusal: the units load again, two rows, and only the
  // vehicle query fails.
  refuse("FROM 车辆");
  dialogs.expect_message("查询车辆信息失败").icon(ui::Icon::Critical);
  TransportUnitsWindow window(station);
  EXPECT_EQ(window.高级表格运输单位->rowCount(), 2);
  EXPECT_EQ(window.高级表格车辆->rowCount(), 0);
}

}  // namespace
