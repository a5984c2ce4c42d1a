// 往来客户: showing, entering, editing and deleting customers, checked in the
// data file and in the messages shown.
#include "outbound/windows/customers_window.h"
#include "outbound/tests/outbound_window_test.h"

namespace {

using harness::Rows;
using outbound::CustomersWindow;

// Drives a customers window with clicks and typed keys over a table seeded with two customers, one
// with all ten fields filled and one with only a name. The tests compare the ten edit boxes, the
// grid and the buttons on screen with the rows read back by SQL, so a change on one side alone is
// caught. A message box is announced to dialogs before the click that raises it. Failures are
// staged by refusing SQL that contains a given text, until refuse_nothing() lifts the refusal.
class CustomersWindowTest : public outbound_test::OutboundWindowTest {
 protected:
  void SetUp() override {
    OutboundWindowTest::SetUp();
    // The insert order fixes the IDs the tests rely on: this customer is 1 and the next is 2, at
    // grid rows 0 and 1.
    execute("INSERT INTO 客户 (单位名称, 地址, 电话, 传真, 联系人1, 职务1, 电话1, 联系人2, 职务2, 电话2) VALUES "
            "('远禾集团', '大连市, 中山区', '0411-1', '0411-2', '王五', '经理', '139', '赵六', '会计', '138')");
    execute("INSERT INTO 客户 (单位名称) VALUES ('青禾原')");
  }

  // The boxes come in the column order of 客户 without the ID, so box i matches column i + 1 of a
  // stored() row.
  std::vector<std::string> boxes(const CustomersWindow& w) {
    std::vector<std::string> texts;
    for (const ui::EditBox* box : {w.单位名称编辑框, w.单位地址编辑框, w.单位电话编辑框, w.单位传真编辑框, w.联系人1编辑框,
                                   w.联系1职务编辑框, w.联系1电话编辑框, w.联系人2编辑框, w.联系2职务编辑框,
                                   w.联系2电话编辑框}) {
      texts.push_back(box->text_utf8());
    }
    return texts;
  }

  // Column 0 is the ID, so stored()[0][2] is the 地址 of customer 1 and stored()[0][3] its 电话.
  Rows stored() { return query("SELECT * FROM 客户 ORDER BY ID"); }

  // The two button groups must never show together. Of the ten boxes only the first and the last
  // are checked, as a sample.
  static void expect_mode(CustomersWindow& w, bool editing) {
    EXPECT_EQ(w.新建客户按钮->isVisible(), !editing);
    EXPECT_EQ(w.编辑客户按钮->isVisible(), !editing);
    EXPECT_EQ(w.删除客户按钮->isVisible(), !editing);
    EXPECT_EQ(w.保存客户按钮->isVisible(), editing);
    EXPECT_EQ(w.取消客户按钮->isVisible(), editing);
    EXPECT_EQ(editable_and_white(w.单位名称编辑框), editing);
    EXPECT_EQ(read_only_and_default(w.联系2电话编辑框), !editing);
  }

  // Must stay equal to the first row inserted in SetUp, in the same order.
  const std::vector<std::string> first_customer{"远禾集团", "大连市, 中山区", "0411-1", "0411-2", "王五",
                                                "经理",     "139",           "赵六",   "会计",   "138"};
};

TEST_F(CustomersWindowTest, OpensWithItsControlsAndShowsACustomerWithACommaWhole) {
  CustomersWindow window(station);
  show(window);
  EXPECT_EQ(window.windowTitle().toStdString(), "往来客户");
  EXPECT_EQ(window.size(), QSize(CustomersWindow::kWidth, CustomersWindow::kHeight));
  EXPECT_EQ(window.标签1->text().toStdString(), "客户列表：");
  EXPECT_EQ(window.标签2->text().toStdString(), "详细信息：");
  EXPECT_EQ(grid_captions(window.客户表格), (std::vector<std::string>{"ID 30", "单位名称 200"}));
  EXPECT_EQ(grid_rows(window.客户表格), (Rows{{"1", "远禾集团"}, {"2", "青禾原"}}));
  expect_mode(window, false);

  click_row(window.客户表格, 0);
  EXPECT_EQ(boxes(window), first_customer);
  click_row(window.客户表格, 1);
  EXPECT_EQ(boxes(window), (std::vector<std::string>{"青禾原", "", "", "", "", "", "", "", "", ""}));

  // Saved again unchanged, the address keeps its comma.
  click_row(window.客户表格, 0);
  click(window.编辑客户按钮);
  click(window.保存客户按钮);
  EXPECT_EQ(stored()[0][2], "大连市, 中山区");
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CustomersWindowTest, EditThenCancelShowsTheStoredDataAgain) {
  CustomersWindow window(station);
  show(window);
  click_row(window.客户表格, 0);
  click(window.编辑客户按钮);
  expect_mode(window, true);
  EXPECT_EQ(window.customer_edit_mode, CustomersWindow::kEditing);
  EXPECT_EQ(boxes(window), first_customer) << "the boxes keep the customer's data";
  // Emptied first, so that the typed digits replace the old number instead of joining it.
  window.单位电话编辑框->clear();
  type_text(window.单位电话编辑框, "999");
  click(window.取消客户按钮);
  expect_mode(window, false);
  EXPECT_EQ(boxes(window), first_customer);
  EXPECT_EQ(stored()[0][3], "0411-1");
}

TEST_F(CustomersWindowTest, AGridMoveWhileEditingLeavesTheBoxesAndTheSaveWritesTheEditedCustomer) {
  CustomersWindow window(station);
  show(window);
  click_row(window.客户表格, 0);
  click(window.编辑客户按钮);
  window.单位名称编辑框->clear();
  type_text(window.单位名称编辑框, "远禾集团大连公司");
  // Grid row 1 is customer 2, while the edit belongs to customer 1. A save that went by the
  // current row would overwrite the wrong customer.
  click_row(window.客户表格, 1);
  EXPECT_EQ(window.单位名称编辑框->text_utf8(), "远禾集团大连公司") << "the typed name stays";
  EXPECT_EQ(window.单位地址编辑框->text_utf8(), "大连市, 中山区");
  click(window.保存客户按钮);

  const Rows rows = stored();
  EXPECT_EQ(rows[0][1], "远禾集团大连公司");
  // Compares the whole row, so a stray write to any column of customer 2 shows.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "青禾原", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(grid_rows(window.客户表格), (Rows{{"1", "远禾集团大连公司"}, {"2", "青禾原"}}));
  // The saved customer is the current and shown one.
  EXPECT_EQ(window.客户表格->selected_row(), 0);
  EXPECT_EQ(window.shown_customer_id(), 1);
  expect_mode(window, false);
}

TEST_F(CustomersWindowTest, ANewCustomerIsInsertedOnceThenEditedAndDeletedAsShown) {
  CustomersWindow window(station);
  show(window);
  // Fills the boxes with 青禾原 first, so the empty boxes after 新建 prove that they were cleared.
  click_row(window.客户表格, 1);
  click(window.新建客户按钮);
  EXPECT_EQ(boxes(window), std::vector<std::string>(10, ""));
  expect_mode(window, true);
  type_text(window.单位名称编辑框, "锦穗集团");
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window.单位地址编辑框) << "Enter moves on";
  type_text("哈尔滨, 香坊");
  click_row(window.客户表格, 0);
  EXPECT_EQ(window.单位名称编辑框->text_utf8(), "锦穗集团");
  click(window.保存客户按钮);

  EXPECT_EQ(query("SELECT ID, 单位名称, 地址 FROM 客户 ORDER BY ID"),
            (Rows{{"1", "远禾集团", "大连市, 中山区"}, {"2", "青禾原", ""}, {"3", "锦穗集团", "哈尔滨, 香坊"}}));
  EXPECT_EQ(grid_rows(window.客户表格).back(), (std::vector<std::string>{"3", "锦穗集团"}));
  EXPECT_EQ(window.客户表格->selected_row(), 2);
  EXPECT_EQ(window.shown_customer_id(), 3);

  EXPECT_FALSE(window.保存客户按钮->isVisible()) << "no second insert";

  click(window.编辑客户按钮);
  window.单位传真编辑框->clear();
  type_text(window.单位传真编辑框, "0451-9");
  click(window.保存客户按钮);
  // 青禾原 drops out of this result whether its 传真 is NULL or empty.
  EXPECT_EQ(query("SELECT ID, 传真 FROM 客户 WHERE 传真 <> ''"), (Rows{{"1", "0411-2"}, {"3", "0451-9"}}));

  // Answered with Cancel first, which must leave all three rows, then with OK below.
  dialogs.expect_message("你确定要删除 锦穗集团 吗?").title("删除确认").buttons(ui::Buttons::OkCancel).icon(ui::Icon::Warning).answer(ui::kCancel);
  click(window.删除客户按钮);
  EXPECT_EQ(query("SELECT count(*) FROM 客户"), (Rows{{"3"}}));
  dialogs.expect_message("你确定要删除 锦穗集团 吗?").title("删除确认").answer(ui::kOk);
  click(window.删除客户按钮);
  EXPECT_EQ(query("SELECT ID FROM 客户 ORDER BY ID"), (Rows{{"1"}, {"2"}}));
  EXPECT_EQ(grid_rows(window.客户表格), (Rows{{"1", "远禾集团"}, {"2", "青禾原"}}));
  // The last row is current now, and shown.
  EXPECT_EQ(window.客户表格->selected_row(), 1);
  EXPECT_EQ(window.单位名称编辑框->text_utf8(), "青禾原");
}

TEST_F(CustomersWindowTest, DeleteAsksFirstThenWantsACustomer) {
  CustomersWindow window(station);
  show(window);
  // No grid row was clicked, so the name between the two spaces is empty. The confirmation still
  // comes first, and only its OK leads to the request to choose a customer.
  dialogs.expect_message("你确定要删除  吗?").title("删除确认").icon(ui::Icon::Warning).answer(ui::kOk);
  dialogs.expect_message("请选择一个客户").title("").icon(ui::Icon::None);
  click(window.删除客户按钮);
  dialogs.expect_message("请选择一个客户").icon(ui::Icon::None);
  click(window.编辑客户按钮);
  EXPECT_EQ(query("SELECT count(*) FROM 客户"), (Rows{{"2"}}));
  expect_mode(window, false);
}

TEST_F(CustomersWindowTest, AFailedReadEmptiesTheBoxesAndLeavesNothingToEdit) {
  CustomersWindow window(station);
  show(window);
  click_row(window.客户表格, 0);
  // Matches the read of one customer by key but not the list query, which has no WHERE, so the
  // grid stays filled.
  refuse("FROM 客户 WHERE");
  dialogs.expect_message("查询客户信息失败").title("").icon(ui::Icon::None);
  click_row(window.客户表格, 1);
  EXPECT_EQ(boxes(window), std::vector<std::string>(10, ""));
  // Row 1 is selected in the grid, yet editing is refused because its data never loaded.
  dialogs.expect_message("请选择一个客户");
  click(window.编辑客户按钮);
  expect_mode(window, false);
  refuse_nothing();
  click_row(window.客户表格, 0);
  EXPECT_EQ(boxes(window), first_customer);
}

TEST_F(CustomersWindowTest, FailedSavesStayInEditModeAndWriteNothing) {
  CustomersWindow window(station);
  show(window);
  const Rows before = stored();

  click(window.新建客户按钮);
  type_text(window.单位名称编辑框, "锦穗集团");
  // The INSERT itself goes through and only the commit fails, so the unchanged table below shows
  // that the row was rolled back.
  refuse("COMMIT");
  dialogs.expect_message("新建客户失败").icon(ui::Icon::None);
  click(window.保存客户按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  expect_mode(window, true);
  EXPECT_EQ(window.单位名称编辑框->text_utf8(), "锦穗集团");
  // No row for the unsaved customer may stay in the grid.
  EXPECT_EQ(window.客户表格->rowCount(), 2);
  click(window.取消客户按钮);

  click_row(window.客户表格, 1);
  click(window.编辑客户按钮);
  type_text(window.单位地址编辑框, "密山");
  // Here the statement itself fails, before any commit.
  refuse("UPDATE 客户");
  dialogs.expect_message("更新客户信息失败");
  click(window.保存客户按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  expect_mode(window, true);

  click(window.取消客户按钮);
  refuse("DELETE");
  // The refusal bites only after the OK, so the confirmation comes before the failure message.
  dialogs.expect_message("你确定要删除 青禾原 吗?").answer(ui::kOk);
  dialogs.expect_message("删除客户失败");
  click(window.删除客户按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(window.客户表格->rowCount(), 2);
}

}  // namespace
