// 出库计划: browsing, entering, editing, deleting and saving plans, the amount,
// the validation and the three pick lists, checked in the data file and in
// the messages shown.
#include "outbound/windows/shipping_plans_window.h"
#include "outbound/tests/outbound_window_test.h"
#include "platform/text/text.h"

namespace {

using harness::Rows;
using outbound::ShippingPlansWindow;

// Puts two customers, two varieties and two plans into the data file before each test. The tests
// count on the plans having the IDs 1 and 2 and standing in grid rows 0 and 1, so a plan added
// here shifts the expected IDs, numbers and row counts below.
class PlansWindowTest : public outbound_test::OutboundWindowTest {
 protected:
  void SetUp() override {
    OutboundWindowTest::SetUp();
    execute("INSERT INTO 客户 (单位名称, 地址) VALUES ('远禾集团', '大连市, 中山区'), ('青禾原', NULL)");
    execute("INSERT INTO 品种表 (品种编号, 品名, 使用) VALUES ('01', '玉米', TRUE), ('02', '大豆', FALSE)");
    // Plan 1 has a 金额 of 100 although 30000 x 1.2345 is 37035, so a recalculation where the stored
    // amount should show cannot go unnoticed. Its 运输里程 and 运费公式 have no box in the form and serve
    // to show that an edit leaves them alone.
    execute("INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 运输里程, "
            "运价率, 运费公式, 品种, 数量, 单价, 金额, 质量, 备注, 完成数量) VALUES "
            "('JH0001', '销售计划', #2024-3-1#, 'HT-1', '测试粮库', '远禾集团', '五常', '大连', 120, 0.5, '[里程]', "
            "'玉米', 30000, 1.2345, 100, '二等', '首批', 1500.5), "
            "('JH0002', '调拨计划', #2023-12-28#, '', '测试粮库', '青禾原', '', '', NULL, NULL, NULL, "
            "'大豆', 500, 4, 2000, '', '', 0)");
  }

  // Reads every column, so comparing a copy from before with one from after finds a change
  // anywhere in the table. Ordered by ID: index 0 is plan 1, and column 1 of a row is 计划号.
  Rows stored() { return query("SELECT * FROM 出库计划 ORDER BY ID"); }

  // The form as the clerk reads it, 计划号 first.
  static std::vector<std::string> form(const ShippingPlansWindow& w) {
    // Tests pick texts out of this list by position, so the order must hold: 0 is the number, 2
    // the date, 5 the consignee, 11 the amount and 13 the remark.
    std::vector<std::string> texts;
    for (const ui::EditBox* box : {w.计划号_编辑框, w.计划类型_编辑框, w.计划日期_编辑框, w.合同_编辑框, w.发货单位_编辑框,
                                   w.收货单位_编辑框, w.发货地址_编辑框, w.收货地址_编辑框, w.品名_编辑框,
                                   w.计划数量_编辑框, w.单价_编辑框, w.金额_编辑框, w.质量_编辑框, w.备注_编辑框}) {
      texts.push_back(box->text_utf8());
    }
    return texts;
  }

  // The boxes that open for editing. 计划号 is left out because it stays read-only in both states,
  // which expect_fields checks separately.
  static std::vector<ui::EditBox*> plan_fields(const ShippingPlansWindow& w) {
    return {w.计划类型_编辑框, w.合同_编辑框,   w.计划日期_编辑框, w.发货单位_编辑框, w.收货单位_编辑框,
            w.发货地址_编辑框, w.收货地址_编辑框, w.品名_编辑框,     w.计划数量_编辑框, w.单价_编辑框,
            w.金额_编辑框,     w.质量_编辑框,   w.备注_编辑框};
  }

  static void expect_fields(const ShippingPlansWindow& w, bool editable) {
    for (const ui::EditBox* box : plan_fields(w)) {
      // The two checks are not plain opposites: each wants the read-only flag and the background
      // colour to agree, so a box that is locked but still white fails both.
      EXPECT_TRUE(editable ? editable_and_white(box) : read_only_and_default(box)) << box->objectName().toStdString();
    }
    EXPECT_TRUE(read_only_and_default(w.计划号_编辑框));
  }

  // Replaces the text of a box. Typing alone adds to what is there: "0000" typed after "1000"
  // makes 10000000.
  void put(ui::EditBox* box, const std::string& text) {
    box->clear();
    type_text(box, text);
  }

  // A new plan whose fields pass the validation.
  void enter_valid_plan(ShippingPlansWindow& w) {
    // This click also supplies the number, today's date and the shipper, and 金额 follows from
    // quantity and price as 1234.50. The two addresses stay empty. On return the plan is still
    // unsaved and the window is in kNew.
    click(w.新建计划_超级按钮);
    put(w.计划类型_编辑框, "销售计划");
    put(w.合同_编辑框, "HT-9");
    put(w.收货单位_编辑框, "锦穗集团");
    put(w.品名_编辑框, "玉米");
    put(w.计划数量_编辑框, "1000");
    put(w.单价_编辑框, "1.2345");
    put(w.质量_编辑框, "一等");
    // The apostrophe is there to show that it survives the save.
    put(w.备注_编辑框, "它's");
  }

  // A member, so it is in place before SetUp runs and lasts until the test ends. New plans are
  // therefore dated 2024-3-5 whatever the day of the run.
  text::ScopedTestClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 30))};
};

TEST_F(PlansWindowTest, OpensWithTheGridAndAnEmptyReadOnlyForm) {
  ShippingPlansWindow window(station);
  show(window);
  EXPECT_EQ(window.windowTitle().toStdString(), "出库计划");
  EXPECT_EQ(window.size(), QSize(779, 468));
  EXPECT_EQ(grid_captions(window.高级表格_出库计划),
            (std::vector<std::string>{"ID 25", "计划号 100", "类型 60", "合同号 100", "品名 80", "数量 100", "单价 60",
                                      "金额 100", "收货单位 260", "完成数量 100"}));
  EXPECT_EQ(grid_rows(window.高级表格_出库计划),
            (Rows{{"1", "JH0001", "销售计划", "HT-1", "玉米", "30000", "1.2345", "100", "远禾集团", "1500.5"},
                  {"2", "JH0002", "调拨计划", "", "大豆", "500", "4", "2000", "青禾原", "0"}}));
  // -1 means that no row is selected. The form stays empty until a row is clicked, although the
  // grid already has rows.
  EXPECT_EQ(window.高级表格_出库计划->selected_row(), -1);
  EXPECT_EQ(form(window), std::vector<std::string>(14, ""));
  expect_fields(window, false);
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kBrowsing);
  for (const char* name : {"新建计划_超级按钮", "删除计划_超级按钮", "编辑计划_超级按钮", "刷新计划_超级按钮",
                           "保存计划_超级按钮", "选择类型_超级按钮", "选择收货单位_超级按钮", "选择品名_超级按钮"}) {
    find<ui::Button>(&window, name);
  }
}

TEST_F(PlansWindowTest, ACursorMoveShowsThePlanWithItsStoredAmount) {
  ShippingPlansWindow window(station);
  show(window);
  click_row(window.高级表格_出库计划, 0);
  // 数量 x 单价 would be 37035.00; the stored 金额 shows.
  EXPECT_EQ(form(window), (std::vector<std::string>{"JH0001", "销售计划", "2024-3-1", "HT-1", "测试粮库", "远禾集团", "五常",
                                                     "大连", "玉米", "30000", "1.2345", "100", "二等", "首批"}));
  // The ID shown here must move along with the form, as editing and deleting depend on a plan
  // being shown.
  EXPECT_EQ(window.shown_plan_id(), 1);
  click_row(window.高级表格_出库计划, 1);
  EXPECT_EQ(form(window)[2], "2023-12-28");
  EXPECT_EQ(window.shown_plan_id(), 2);
  expect_fields(window, false);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PlansWindowTest, NewPlanProposesNumberDateAndTheShipperReadAfresh) {
  // Changed before the window opens, so the shipper expected below can only come from the table
  // and not from the usual test name.
  execute("UPDATE 系统参数 SET 单位名称 = '松岭粮库'");
  ShippingPlansWindow window(station);
  show(window);
  click(window.新建计划_超级按钮);
  // JH0003 follows the largest stored number, JH0002. Three boxes are filled and the other eleven
  // are empty.
  EXPECT_EQ(form(window), (std::vector<std::string>{"JH0003", "", "2024-3-5", "", "松岭粮库", "", "", "", "", "", "", "",
                                                     "", ""}));
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kNew);
  expect_fields(window, true);
  EXPECT_EQ(window.focusWidget(), window.计划类型_编辑框);
  // No box is named, so the text goes to whichever has the focus. The check above has to hold for
  // it to land in 计划类型.
  type_text("调拨计划");
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window.合同_编辑框) << "Enter goes on to the next box";
}

TEST_F(PlansWindowTest, TheFirstPlanIsJh0001AndASaveStoresTheFourteenColumns) {
  // Emptying the table starts the plan numbers again at JH0001 but not the IDs: the new plan gets
  // ID 3, after the two deleted ones.
  execute("DELETE FROM 出库计划");
  ShippingPlansWindow window(station);
  show(window);
  enter_valid_plan(window);
  EXPECT_EQ(window.计划号_编辑框->text_utf8(), "JH0001");
  // Comes after quantity and price, since typing either of those would replace the amount again.
  // 1234.555 is stored as 1234.56.
  put(window.金额_编辑框, "1234.555");  // typed over: stored in whole cents
  click(window.保存计划_超级按钮);

  EXPECT_EQ(query("SELECT ID, 计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品种, 数量, 单价, "
                  "金额, 质量, 备注, 完成数量 FROM 出库计划"),
            (Rows{{"3", "JH0001", "销售计划", "2024年3月5日", "HT-9", "测试粮库", "锦穗集团", "", "", "玉米", "1000",
                   "1.2345", "1234.56", "一等", "它's", "0"}}));
  EXPECT_EQ(grid_rows(window.高级表格_出库计划),
            (Rows{{"3", "JH0001", "销售计划", "HT-9", "玉米", "1000", "1.2345", "1234.56", "锦穗集团", "0"}}));
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kBrowsing);
  EXPECT_EQ(window.高级表格_出库计划->selected_row(), 0);
  EXPECT_EQ(window.shown_plan_id(), 3);
  // The box held 1234.555 when the save was clicked, so 1234.56 shows that the form was filled
  // again from the stored plan.
  EXPECT_EQ(form(window)[11], "1234.56") << "the form shows the plan as stored";
  expect_fields(window, false);

  // A second 保存 inserts nothing more; the next plan counts on.
  click(window.保存计划_超级按钮);
  // The first save put the window back to kBrowsing, and in that mode 保存 neither stores anything
  // nor shows a message.
  EXPECT_EQ(query("SELECT count(*) FROM 出库计划"), (Rows{{"1"}}));
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 1);
  click(window.新建计划_超级按钮);
  EXPECT_EQ(window.计划号_编辑框->text_utf8(), "JH0002");
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PlansWindowTest, TheAmountFollowsInBothTypingOrders) {
  ShippingPlansWindow window(station);
  show(window);
  click(window.新建计划_超级按钮);
  type_text(window.计划数量_编辑框, "1000");
  EXPECT_EQ(window.金额_编辑框->text_utf8(), "") << "no price yet";
  type_text(window.单价_编辑框, "1.2345");
  EXPECT_EQ(window.金额_编辑框->text_utf8(), "1234.50");

  // 金额 is cleared as well. Otherwise the 1234.50 of the first round would still be there and
  // satisfy the last check without any new calculation.
  window.计划数量_编辑框->clear();
  window.单价_编辑框->clear();
  window.金额_编辑框->clear();
  type_text(window.单价_编辑框, "1.2345");
  EXPECT_EQ(window.金额_编辑框->text_utf8(), "");
  type_text(window.计划数量_编辑框, "1000");
  EXPECT_EQ(window.金额_编辑框->text_utf8(), "1234.50");
  // Added to the "1000" already in the box, which makes 10000000 x 1.2345.
  type_text(window.计划数量_编辑框, "0000");
  EXPECT_EQ(window.金额_编辑框->text_utf8(), "12345000.00") << "no thousands separators";
}

TEST_F(PlansWindowTest, ValidationRefusesInItsOrderAndStoresNothing) {
  // `box` is the object name by which the case finds the edit box it spoils. Everything else comes
  // from enter_valid_plan, so a single field is wrong unless the case says otherwise.
  struct Case {
    const char* what;
    const char* box;
    const char* text;
    const char* message;  // none: the plan is saved
  };
  // The checks run in the order date, quantity, price, amount, variety, and the first that fails
  // gives the message. Emptying the quantity also turns the amount into 0.00, yet the quantity's
  // message is the one expected; the same goes for a price of 0.
  const std::vector<Case> cases = {
      {"a date that is no date", "计划日期_编辑框", "2024-2-30", "日期输入有错误"},
      {"text", "计划日期_编辑框", "abc", "日期输入有错误"},
      {"the value of a text that does not convert", "计划日期_编辑框", "100-1-1", "日期输入有错误"},
      {"the date before the quantity", "计划数量_编辑框", "0", "日期输入有错误"},
      {"no quantity", "计划数量_编辑框", "", "计划数量输入有误"},
      {"a quantity within 1e-7 of zero", "计划数量_编辑框", "0.00000001", "计划数量输入有误"},
      {"a quantity that is no number", "计划数量_编辑框", "12kg", "计划数量输入有误"},
      {"no price", "单价_编辑框", "0", "单价输入有误"},
      {"no amount", "金额_编辑框", "0.00", "金额数量输入有误"},
      {"no variety", "品名_编辑框", "", "必须输入品名"},
      {"a negative quantity passes", "计划数量_编辑框", "-5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShippingPlansWindow window(station);
    show(window);
    enter_valid_plan(window);
    // The date case with a zero quantity keeps a bad date too.
    if (std::string(c.what) == "the date before the quantity") put(window.计划日期_编辑框, "2024-2-30");
    put(find<ui::EditBox>(&window, c.box), c.text);
    // Taken after the typing and just before the save, so a difference can only come from the
    // save.
    const Rows before = stored();
    if (c.message) {
      dialogs.expect_message(c.message).title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
      click(window.保存计划_超级按钮);
      EXPECT_EQ(stored(), before);
      // After a refusal the window stays in kNew with its boxes open, so the clerk can correct the
      // entry and save again.
      EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kNew);
      EXPECT_TRUE(editable_and_white(window.备注_编辑框));
    } else {
      click(window.保存计划_超级按钮);
      // The amount followed the typing: -5 x 1.2345 = -6.1725, shown and stored with two decimals
      // as -6.17. The largest ID is the plan just inserted.
      EXPECT_EQ(query("SELECT 数量, 金额 FROM 出库计划 WHERE ID = (SELECT MAX(ID) FROM 出库计划)"),
                (Rows{{"-5", "-6.17"}}));
    }
    window.close();
  }
}

TEST_F(PlansWindowTest, TheCustomerPickFillsConsigneeAndAddress) {
  ShippingPlansWindow window(station);
  show(window);
  click(window.新建计划_超级按钮);
  std::vector<std::string> offered;
  QPoint at;
  QWidget* parent = nullptr;
  // Queued before the click, because the click does not return until the pop-up has closed. The
  // position and the parent must be read while it is up, so pick_from_list is not enough here. The
  // captured locals outlive the call, which runs during the click.
  when_pick_list_shown([&](shell::PickListPopup& popup) {
    offered = items(popup.列表框1);
    at = popup.pos();
    parent = popup.parentWidget();
    choose_item(popup.列表框1, "远禾集团");
  });
  click(window.选择收货单位_超级按钮);
  EXPECT_EQ(offered, (std::vector<std::string>{"远禾集团", "青禾原"}));
  // The pop-up's top left corner touches the lower left corner of the consignee box.
  EXPECT_EQ(at, window.收货单位_编辑框->mapToGlobal(QPoint(0, window.收货单位_编辑框->height())));
  EXPECT_EQ(parent, &window);
  EXPECT_EQ(window.收货单位_编辑框->text_utf8(), "远禾集团");
  // The comma belongs to the address and must not cut it short.
  EXPECT_EQ(window.收货地址_编辑框->text_utf8(), "大连市, 中山区");
  EXPECT_EQ(window.focusWidget(), window.收货单位_编辑框);

  // Nothing chosen: both boxes stay.
  pick_nothing(window);
  click(window.选择收货单位_超级按钮);
  EXPECT_EQ(window.收货单位_编辑框->text_utf8(), "远禾集团");
  EXPECT_EQ(window.收货地址_编辑框->text_utf8(), "大连市, 中山区");

  // A customer without an address empties it.
  pick_from_list("青禾原");
  // The NULL address has to clear the box, or the previous customer's address would stay beside
  // the new name.
  click(window.选择收货单位_超级按钮);
  EXPECT_EQ(window.收货单位_编辑框->text_utf8(), "青禾原");
  EXPECT_EQ(window.收货地址_编辑框->text_utf8(), "");
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PlansWindowTest, VarietyAndTypePicksOfferTheirListsAndNothingChosenEmptiesTheBox) {
  ShippingPlansWindow window(station);
  show(window);
  click(window.新建计划_超级按钮);
  std::vector<std::string> offered;
  pick_from_list("大豆", &offered);
  click(window.选择品名_超级按钮);
  // 大豆 is stored with 使用 FALSE and is offered all the same.
  EXPECT_EQ(offered, (std::vector<std::string>{"玉米", "大豆"})) << "the unused variety too";
  EXPECT_EQ(window.品名_编辑框->text_utf8(), "大豆");
  pick_nothing(window);
  click(window.选择品名_超级按钮);
  // Differs from the consignee pick, where closing the list without a choice keeps the old text.
  EXPECT_EQ(window.品名_编辑框->text_utf8(), "");

  pick_from_list("调拨计划", &offered);
  click(window.选择类型_超级按钮);
  EXPECT_EQ(offered, (std::vector<std::string>{"销售计划", "调拨计划"}));
  EXPECT_EQ(window.计划类型_编辑框->text_utf8(), "调拨计划");
  EXPECT_EQ(window.focusWidget(), window.计划类型_编辑框);
  pick_nothing(window);
  click(window.选择类型_超级按钮);
  EXPECT_EQ(window.计划类型_编辑框->text_utf8(), "");
}

TEST_F(PlansWindowTest, PicksDoNothingWhileBrowsing) {
  ShippingPlansWindow window(station);
  show(window);
  // Gives the form a plan first, so the consignee box has a text that a pick could wrongly
  // replace.
  click_row(window.高级表格_出库计划, 0);
  for (ui::Button* pick : {window.选择收货单位_超级按钮, window.选择品名_超级按钮, window.选择类型_超级按钮}) {
    bool shown = true;
    // `shown` is set to false here and becomes true if a pop-up appears. The action closes such a
    // pop-up, so a failure is reported and the test does not hang in the click.
    when_pick_list_shown([](shell::PickListPopup& popup) { popup.close(); }, &shown);
    click(pick);
    // With no pop-up the click may return before the queued action has run. Settling lets it run
    // now, so it cannot act on the next button's turn.
    settle();
    EXPECT_FALSE(shown) << pick->objectName().toStdString();
  }
  EXPECT_EQ(form(window)[5], "远禾集团");
}

TEST_F(PlansWindowTest, FailedPickQueriesLeaveTheBoxes) {
  ShippingPlansWindow window(station);
  show(window);
  click(window.新建计划_超级按钮);
  put(window.收货地址_编辑框, "旧地址");

  // The address after a pick: the consignee is taken, the address stays.
  refuse("SELECT 地址 FROM 客户");
  pick_from_list("远禾集团");
  dialogs.expect_message("查询客户失败").title("").icon(ui::Icon::None);
  click(window.选择收货单位_超级按钮);
  EXPECT_EQ(window.收货单位_编辑框->text_utf8(), "远禾集团");
  EXPECT_EQ(window.收货地址_编辑框->text_utf8(), "旧地址");

  // The lists themselves: no pop-up.
  refuse("FROM 客户");
  bool shown = true;
  when_pick_list_shown([](shell::PickListPopup& popup) { popup.close(); }, &shown);
  dialogs.expect_message("查询客户失败");
  click(window.选择收货单位_超级按钮);
  settle();
  EXPECT_FALSE(shown);
  // Takes the place of the customer refusal; one hook is in force at a time.
  refuse("FROM 品种表");
  when_pick_list_shown([](shell::PickListPopup& popup) { popup.close(); }, &shown);
  dialogs.expect_message("查询品名失败").icon(ui::Icon::None);
  put(window.品名_编辑框, "玉米");
  click(window.选择品名_超级按钮);
  settle();
  EXPECT_FALSE(shown);
  // A failed query is not the same as choosing nothing: the latter empties this box, the former
  // leaves it.
  EXPECT_EQ(window.品名_编辑框->text_utf8(), "玉米");
}

TEST_F(PlansWindowTest, AGridMoveDuringANewPlanLeavesTheFormAndTheSaveInserts) {
  ShippingPlansWindow window(station);
  show(window);
  enter_valid_plan(window);
  const std::vector<std::string> typed = form(window);
  // The grid's current row is now plan 2 while the form still holds the new plan. A save that went
  // by the grid would overwrite plan 2.
  click_row(window.高级表格_出库计划, 1);
  EXPECT_EQ(form(window), typed);
  const Rows before = stored();
  click(window.保存计划_超级按钮);
  const Rows after = stored();
  // An ASSERT, because the lines below index the third row.
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2][1], "JH0003");
  // After the save the selection leaves the clicked row 1 for the row of the new plan.
  EXPECT_EQ(window.高级表格_出库计划->selected_row(), 2);
}

TEST_F(PlansWindowTest, EditAndDeleteWantAPlan) {
  ShippingPlansWindow window(station);
  show(window);
  dialogs.expect_message("先选择一个计划").title("").icon(ui::Icon::Warning);
  click(window.编辑计划_超级按钮);
  dialogs.expect_message("先选择一个计划").icon(ui::Icon::Warning);
  click(window.删除计划_超级按钮);
  // A new plan has no stored plan behind it, so 编辑 is refused here as well, and the entry under
  // way stays in kNew.
  click(window.新建计划_超级按钮);
  dialogs.expect_message("先选择一个计划").icon(ui::Icon::Warning);
  click(window.编辑计划_超级按钮) ;
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kNew);
  EXPECT_EQ(query("SELECT count(*) FROM 出库计划"), (Rows{{"2"}}));
}

TEST_F(PlansWindowTest, AnEditSavesThePlanItBeganOn) {
  ShippingPlansWindow window(station);
  show(window);
  click_row(window.高级表格_出库计划, 0);
  click(window.编辑计划_超级按钮);
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kEditing);
  expect_fields(window, true);
  put(window.备注_编辑框, "改过");
  // Typing the price recalculates the amount from the quantity already in the form: 30000 x 2 =
  // 60000, in place of the stored 100.
  put(window.单价_编辑框, "2");
  // Moves the grid away from the plan being edited. The save must go to ID 1, where the edit
  // began, and not to the row now current.
  click_row(window.高级表格_出库计划, 1);
  EXPECT_EQ(window.备注_编辑框->text_utf8(), "改过");
  const Rows before = stored();
  click(window.保存计划_超级按钮);

  // 完成数量, 运输里程 and 运费公式 are not in the form, so the update must leave them as they were.
  EXPECT_EQ(query("SELECT 计划号, 单价, 金额, 备注, 完成数量, 运输里程, 运费公式 FROM 出库计划 WHERE ID = 1"),
            (Rows{{"JH0001", "2", "60000", "改过", "1500.5", "120", "[里程]"}}));
  EXPECT_EQ(stored()[1], before[1]);
  EXPECT_EQ(grid_rows(window.高级表格_出库计划)[0],
            (std::vector<std::string>{"1", "JH0001", "销售计划", "HT-1", "玉米", "30000", "2", "60000", "远禾集团", "1500.5"}));
  EXPECT_EQ(window.高级表格_出库计划->selected_row(), 0);
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kBrowsing);
  expect_fields(window, false);
}

TEST_F(PlansWindowTest, DeleteAsksNothingAndLeavesTheTickets) {
  // The ticket refers to the plan by its number. Deleting the plan neither removes the ticket nor
  // clears that number.
  execute("INSERT INTO 检斤出库单 (单号, 计划号, 检斤状态) VALUES ('CK00001', 'JH0001', 2)");
  ShippingPlansWindow window(station);
  show(window);
  click_row(window.高级表格_出库计划, 0);
  click(window.删除计划_超级按钮);
  EXPECT_EQ(query("SELECT ID FROM 出库计划"), (Rows{{"2"}}));
  EXPECT_EQ(query("SELECT 计划号 FROM 检斤出库单"), (Rows{{"JH0001"}}));
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 1);
  EXPECT_EQ(form(window)[0], "JH0002") << "the plan now current shows";
  // No row is clicked in between: the plan that moved up is already the shown one, so a second
  // click on 删除 deletes it too.
  click(window.删除计划_超级按钮);
  EXPECT_EQ(query("SELECT count(*) FROM 出库计划"), (Rows{{"0"}}));
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 0);
  EXPECT_EQ(form(window), std::vector<std::string>(14, ""));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PlansWindowTest, RefreshDiscardsWhatWasTyped) {
  ShippingPlansWindow window(station);
  show(window);
  click_row(window.高级表格_出库计划, 1);
  click(window.编辑计划_超级按钮);
  put(window.备注_编辑框, "不要了");
  click(window.刷新计划_超级按钮);
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kBrowsing);
  // Plan 2 has an empty remark in the file, so an empty box shows that the typed text is gone and
  // the plan was read again.
  EXPECT_EQ(form(window)[13], "");
  EXPECT_EQ(form(window)[0], "JH0002");
  expect_fields(window, false);
}

TEST_F(PlansWindowTest, AFailedNumberQueryRefusesTheNewPlan) {
  ShippingPlansWindow window(station);
  show(window);
  refuse("MAX(计划号)");
  dialogs.expect_message("查询计划号失败").title("").icon(ui::Icon::Critical);
  click(window.新建计划_超级按钮);
  // Without a number there is no new plan: the window stays in kBrowsing, and neither the date nor
  // the shipper is filled in.
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kBrowsing);
  EXPECT_EQ(form(window), std::vector<std::string>(14, ""));
  expect_fields(window, false);
}

TEST_F(PlansWindowTest, AFailedUnitNameQueryLeavesTheShipperEmpty) {
  ShippingPlansWindow window(station);
  show(window);
  refuse("系统参数");
  dialogs.expect_message("查询单位名称失败").icon(ui::Icon::Critical);
  click(window.新建计划_超级按钮);
  // Unlike a failed number query, this one does not stop the new plan. The shipper stays empty for
  // the clerk to type.
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kNew);
  EXPECT_EQ(window.发货单位_编辑框->text_utf8(), "");
  EXPECT_EQ(window.计划号_编辑框->text_utf8(), "JH0003");
}

TEST_F(PlansWindowTest, FailedSavesKeepTheFormAndTheFile) {
  ShippingPlansWindow window(station);
  show(window);
  const Rows before = stored();
  enter_valid_plan(window);
  // Fails at the last step, when the insert has already run inside the transaction. The table can
  // only be unchanged if the insert is rolled back.
  refuse("COMMIT");
  dialogs.expect_message("保存出库计划失败").title("").icon(ui::Icon::Critical);
  click(window.保存计划_超级按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kNew);
  EXPECT_EQ(window.备注_编辑框->text_utf8(), "它's");
  expect_fields(window, true);
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 2);

  // Needed before the row click, since a grid move does not change the form while a new plan is
  // being entered.
  click(window.刷新计划_超级按钮);
  click_row(window.高级表格_出库计划, 0);
  click(window.编辑计划_超级按钮);
  put(window.备注_编辑框, "改过");
  refuse("UPDATE 出库计划");
  dialogs.expect_message("修改出库计划失败").icon(ui::Icon::Critical);
  click(window.保存计划_超级按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  // The edit is still open after the failed update, so the typed text can be saved again.
  EXPECT_EQ(window.plan_edit_mode, ShippingPlansWindow::kEditing);

  // Ends the edit and keeps plan 1 current, which is why the message below names plan 1.
  click(window.刷新计划_超级按钮);
  refuse("DELETE");
  dialogs.expect_message("删除计划(1)失败").icon(ui::Icon::Critical);
  click(window.删除计划_超级按钮);
  refuse_nothing();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 2);
}

TEST_F(PlansWindowTest, FailedReadsNameThePlan) {
  // Matches the query that reads one plan for its grid row. The list read on opening gets through,
  // as the window opens without a message.
  refuse("完成数量 FROM 出库计划 WHERE");
  ShippingPlansWindow window(station);
  show(window);
  enter_valid_plan(window);
  dialogs.expect_message("查询出库记录（3）失败").icon(ui::Icon::Critical);
  click(window.保存计划_超级按钮);
  EXPECT_EQ(query("SELECT 计划号 FROM 出库计划 WHERE ID = 3"), (Rows{{"JH0003"}})) << "the plan is stored";
  // The plan is stored but its row could not be read, so the grid still has its two rows while the
  // table has three.
  EXPECT_EQ(window.高级表格_出库计划->rowCount(), 2);

  // Now the query that fills the form fails, and the one for the grid row works again.
  refuse("备注 FROM 出库计划 WHERE");
  dialogs.expect_message("查询出库计划（2)失败").icon(ui::Icon::Critical);
  click_row(window.高级表格_出库计划, 1);
  EXPECT_EQ(form(window), std::vector<std::string>(14, ""));
  // The form is emptied and no plan counts as shown, so 编辑 below asks for a plan even though a row
  // is selected.
  EXPECT_FALSE(window.shown_plan_id());
  dialogs.expect_message("先选择一个计划").icon(ui::Icon::Warning);
  click(window.编辑计划_超级按钮);

  refuse("FROM 出库计划");
  dialogs.expect_message("查询出库计划失败").icon(ui::Icon::Critical);
  // The list is read while the window is being made, so the message has to be expected before this
  // line, and no show is needed.
  ShippingPlansWindow another(station);
  EXPECT_EQ(another.高级表格_出库计划->rowCount(), 0);
}

}  // namespace
