/*
 * Builds a tabbed settings window whose pages read and edit lists in the station's database. The
 * constructor makes the tabs, gives a tab its page object where there is one, and connects the
 * signals that lead to load_page last. A page therefore reads the database when it is shown, not
 * when it is built. Both pages here change the database first and their list box only after the
 * statement succeeded, so the two stay in step without a reload. The operators page has one edit
 * group for adding and modifying; the tags of two buttons remember which edit is under way and
 * whose row it concerns.
 */
#include "shell/settings_window.h"

#include "platform/text/text.h"
#include "platform/ui/colour.h"
#include "platform/ui/dialogs.h"
#include "shell/main_window.h"
#include "shell/station.h"

namespace shell {

namespace {

constexpr int kWidth = 691;
constexpr int kHeight = 471;
constexpr long long kGrey = 12632256;

// The position is the page index: the constructor uses one index for the caption and for choosing
// the page. "车 型" must stay at 1 (kVehicleTypesPage) and "检斤员" at 4 (kOperatorsPage).
const char* const kPageCaptions[] = {"电子秤", "车 型", "参数名", "品 种", "检斤员"};

// The new button belongs to parent, which deletes it; callers keep a plain pointer. left and top
// count from the parent's corner, so the same helper serves a tab page and the group box.
ui::Button* make_button(const char* caption, const char* name, QWidget& parent, int left, int top) {
  auto* button = new ui::Button(QString::fromUtf8(caption), &parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(left, top, 88, 30);
  return button;
}

}  // namespace

// A main width of 1024 and an own width of 691 give 333 / 2 = 166, so left is 246. A narrower main
// window of 600 gives -91 / 2 = -45, so left is 35.
ScreenPoint settings_window_position(int main_width, int own_width) {
  // Integer division cuts toward zero.
  return {(main_width - own_width) / 2 + 80, 70};
}

// ---- the frame ------------------------------------------------------------------------

SystemSettingsWindow::SystemSettingsWindow(Station& station, const SettingsPages& pages, QWidget* parent)
    : ui::Window(parent), station_(station) {
  setObjectName("SystemSettingsWindow");
  setWindowTitle(QString());
  set_design_size(kWidth, kHeight);
  // The window's own background only; boxes and lists keep theirs.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ui::from_windows_colour(kGrey));
  setPalette(palette);
  setAutoFillBackground(true);

  标签1 = new ui::Label("系统设置窗口", this);
  标签1->setObjectName("标签1");
  标签1->setGeometry(16, 6, 300, 28);
  QFont heading = 标签1->font();
  heading.setPixelSize(16);
  heading.setBold(true);
  标签1->setFont(heading);

  高级选择夹 = new ui::TabBox(this);
  高级选择夹->setObjectName("高级选择夹");
  // Leaves 8 pixels free at the left, the right and the bottom: 675 wide, and 425 high from top
  // 38, ending at 463 of 471.
  高级选择夹->setGeometry(8, 38, kWidth - 16, kHeight - 46);
  for (int index = 0; index < 5; ++index) {
    QWidget* tab = 高级选择夹->add_page(QString::fromUtf8(kPageCaptions[index]));
    std::unique_ptr<SettingsPage> built;
    // The shell's own pages are tested first, so a builder handed in for index 1 or 4 is ignored.
    // An entry holding an empty function counts as no builder, since calling it would throw.
    if (index == kVehicleTypesPage) {
      built = std::make_unique<VehicleTypesPage>(station_, *tab);
    } else if (index == kOperatorsPage) {
      built = std::make_unique<OperatorsPage>(station_, *tab);
    } else if (const auto found = pages.find(index); found != pages.end() && found->second) {
      built = found->second(*this, *tab);
    }
    // A tab without a page object stays empty and gets no entry, so page() returns null for it and
    // load_page does nothing.
    if (built) pages_[index] = std::move(built);
  }
  高级选择夹->setCurrentIndex(0);

  if (station_.main_window) {
    const ScreenPoint at = settings_window_position(station_.main_window->frameGeometry().width(),
                                                    frameGeometry().width());
    move(at.left, at.top);
  }

  // Connected once the pages exist: adding them must not load anything.
  connect(高级选择夹, &ui::TabBox::page_shown, this, [this](int index) { load_page(index); });
  // Showing the window loads whichever tab is current, so a window shown again rereads the
  // database even when the tab did not change.
  connect(this, &ui::Window::shown, this, [this] { load_page(高级选择夹->currentIndex()); });
}

// The page objects go before the base class deletes the tabs and their controls. The pages hold
// plain pointers to those controls and delete none of them.
SystemSettingsWindow::~SystemSettingsWindow() = default;

SettingsPage* SystemSettingsWindow::page(int index) const {
  const auto found = pages_.find(index);
  return found == pages_.end() ? nullptr : found->second.get();
}

void SystemSettingsWindow::load_page(int index) {
  if (SettingsPage* p = page(index)) p->load();
}

// ---- page "车 型" -------------------------------------------------------------------------

VehicleTypesPage::VehicleTypesPage(Station& station, QWidget& page) : station_(station), page_(page) {
  列表框1 = new ui::ListBox(&page);
  列表框1->setObjectName("列表框1");
  列表框1->setGeometry(24, 20, 240, 340);
  按钮_车种_增加 = make_button("增加", "按钮_车种_增加", page, 290, 20);
  按钮_车种_删除 = make_button("删除", "按钮_车种_删除", page, 290, 64);
  // The page is no QObject, so the list box serves as the context object: the connection ends when
  // the list box is deleted.
  QObject::connect(按钮_车种_增加, &QPushButton::clicked, 列表框1, [this] { add_vehicle_type(); });
  QObject::connect(按钮_车种_删除, &QPushButton::clicked, 列表框1, [this] { delete_vehicle_type(); });
}

void VehicleTypesPage::load() {
  // The loader runs at every showing; without clearing first, the rows would be listed again below
  // the old ones.
  列表框1->clear();
  db::Connection& database = station_.database;
  const int rows = database.query("select * from 车种表");
  for (; !database.is_eof(rows); database.move_next(rows)) {
    列表框1->add_item(database.field(rows, "车种").as_text());
  }
  database.close_recordset(rows);
}

void VehicleTypesPage::add_vehicle_type() {
  const std::string name = station_.dialogs().input_box("", "新车种名称？", "", false, page_.window());
  // A cancelled box (or one left empty) adds nothing.
  if (name.empty()) return;
  // The name is bound as a parameter, so quotes in it cannot break the statement. A refused insert
  // leaves the list as it was.
  if (station_.database.execute("insert into 车种表 values(?)", {name})) 列表框1->add_item(name);
}

void VehicleTypesPage::delete_vehicle_type() {
  const int selected = 列表框1->selected_index();
  if (selected < 0) return;
  if (station_.database.execute("delete from 车种表 where 车种=?", {列表框1->item_text(selected)})) {
    // takeItem only detaches the item and passes its ownership to the caller, hence the delete.
    delete 列表框1->takeItem(selected);
  }
}

// ---- page "检斤员" ------------------------------------------------------------------------

OperatorsPage::OperatorsPage(Station& station, QWidget& page) : station_(station), page_(page) {
  列表框_检斤员 = new ui::ListBox(&page);
  列表框_检斤员->setObjectName("列表框_检斤员");
  列表框_检斤员->setGeometry(24, 20, 220, 340);
  按钮_添加用户 = make_button("添加", "按钮_添加用户", page, 264, 20);
  按钮_删除用户 = make_button("删除", "按钮_删除用户", page, 264, 64);
  按钮_修改用户 = make_button("修改", "按钮_修改用户", page, 264, 108);

  分组框_检斤员 = new ui::GroupBox(QString(), &page);
  分组框_检斤员->setObjectName("分组框_检斤员");
  分组框_检斤员->setGeometry(376, 20, 268, 170);
  标签_检斤员姓名 = new ui::Label("检斤员姓名:", 分组框_检斤员);
  标签_检斤员姓名->setObjectName("标签_检斤员姓名");
  标签_检斤员姓名->setGeometry(14, 26, 80, 26);
  编辑框_检斤员姓名 = new ui::EditBox(分组框_检斤员);
  编辑框_检斤员姓名->setObjectName("编辑框_检斤员姓名");
  编辑框_检斤员姓名->setGeometry(100, 26, 150, 26);
  // This limit counts bytes, the password's below counts characters: a name in Chinese characters
  // is full well before eight of them.
  编辑框_检斤员姓名->set_max_bytes(kNameBytes);
  标签_设置密码 = new ui::Label("设置密码:", 分组框_检斤员);
  标签_设置密码->setObjectName("标签_设置密码");
  标签_设置密码->setGeometry(14, 66, 80, 26);
  编辑框_检斤员密码 = new ui::EditBox(分组框_检斤员);
  编辑框_检斤员密码->setObjectName("编辑框_检斤员密码");
  编辑框_检斤员密码->setGeometry(100, 66, 150, 26);
  编辑框_检斤员密码->set_password_entry(true);
  编辑框_检斤员密码->setMaxLength(kPasswordCharacters);
  按钮_确认 = make_button("确认", "按钮_确认", *分组框_检斤员, 30, 116);
  按钮_取消 = make_button("取消", "按钮_取消", *分组框_检斤员, 150, 116);
  分组框_检斤员->hide();

  QObject::connect(按钮_添加用户, &QPushButton::clicked, 列表框_检斤员, [this] { start_add(); });
  QObject::connect(按钮_修改用户, &QPushButton::clicked, 列表框_检斤员, [this] { start_modify(); });
  QObject::connect(按钮_删除用户, &QPushButton::clicked, 列表框_检斤员, [this] { delete_operator(); });
  QObject::connect(按钮_确认, &QPushButton::clicked, 列表框_检斤员, [this] { confirm(); });
  QObject::connect(按钮_取消, &QPushButton::clicked, 列表框_检斤员, [this] { cancel(); });
}

void OperatorsPage::load() {
  列表框_检斤员->clear();
  db::Connection& database = station_.database;
  const int rows = database.query("select 检斤员 from 检斤员");
  for (; !database.is_eof(rows); database.move_next(rows)) {
    列表框_检斤员->add_item(database.field(rows, "检斤员").as_text());
  }
  database.close_recordset(rows);
}

void OperatorsPage::message(const std::string& text) {
  station_.dialogs().message_box(text, "", ui::Buttons::Ok, ui::Icon::None, page_.window());
}

void OperatorsPage::start_add() {
  分组框_检斤员->show();
  编辑框_检斤员姓名->setFocus();
  // "t" makes confirm insert a new row. The boxes need no clearing here, because close_edit_group
  // empties them after each edit. The three buttons stay disabled until then, so no second edit or
  // deletion can start in between.
  按钮_确认->tag = "t";
  按钮_修改用户->setEnabled(false);
  按钮_添加用户->setEnabled(false);
  按钮_删除用户->setEnabled(false);
}

void OperatorsPage::start_modify() {
  const int selected = 列表框_检斤员->selected_index();
  if (selected < 0) return;
  // Keeps the name as it was before the edit. confirm needs it to find the row, as by then the
  // edit box may hold a new name and the list another selection.
  按钮_修改用户->tag = 列表框_检斤员->item_text(selected);
  db::Connection& database = station_.database;
  const int row = database.query("select 检斤员 from 检斤员 where 检斤员=?", {按钮_修改用户->tag});
  编辑框_检斤员姓名->set_text(database.field(row, "检斤员").as_text());
  编辑框_检斤员密码->clear();  // a stored password is never shown
  分组框_检斤员->show();
  按钮_确认->tag = "x";
  按钮_修改用户->setEnabled(false);
  按钮_添加用户->setEnabled(false);
  按钮_删除用户->setEnabled(false);
  database.close_recordset(row);
}

// Runs the insert or the update that the tag asks for. When the statement fails, it returns before
// close_edit_group, so the group stays open with the typed text for another try.
void OperatorsPage::confirm() {
  db::Connection& database = station_.database;
  const std::string name = 编辑框_检斤员姓名->text_utf8();
  const std::string password = 编辑框_检斤员密码->text_utf8();
  if (按钮_确认->tag == "t") {
    if (!database.execute("insert into 检斤员(检斤员, 密码) values(?, ?)",
                          {name, text::make_stored_password(password)})) {
      message("添加检斤员失败");
      return;
    }
    列表框_检斤员->add_item(name);
  } else if (按钮_确认->tag == "x") {
    const std::string old_name = 按钮_修改用户->tag;
    // An empty password box keeps the stored password.
    const bool updated =
        password.empty()
            ? database.execute("update 检斤员 set 检斤员=? where 检斤员=?", {name, old_name})
            : database.execute("update 检斤员 set 检斤员=?, 密码=? where 检斤员=?",
                               {name, text::make_stored_password(password), old_name});
    if (!updated) {
      message("更新检斤员失败");
      return;
    }
    // Looks the item up by its old name, not by the selection, which may have moved during the
    // edit. The renamed item keeps its place in the list.
    const int item = 列表框_检斤员->find_item(old_name);
    if (item >= 0) 列表框_检斤员->set_item_text(item, name);
  } else {
    return;
  }
  close_edit_group();
}

void OperatorsPage::cancel() { close_edit_group(); }

// The common end of a confirmed and a cancelled edit. Emptying the password box matters for the
// next edit, as start_add would otherwise show the group with the old text.
void OperatorsPage::close_edit_group() {
  编辑框_检斤员姓名->clear();
  编辑框_检斤员密码->clear();
  分组框_检斤员->hide();
  按钮_修改用户->setEnabled(true);
  按钮_添加用户->setEnabled(true);
  按钮_删除用户->setEnabled(true);
}

void OperatorsPage::delete_operator() {
  const int selected = 列表框_检斤员->selected_index();
  if (selected < 0) return;
  const std::string name = 列表框_检斤员->item_text(selected);
  db::Connection& database = station_.database;

  // Without any operator nobody could log in to this data file again.
  const int others = database.query("select count(*) as 数目 from 检斤员 where 检斤员<>?", {name});
  // Keeps a failed count apart from a count of zero; otherwise a query error would be reported as
  // an attempt to delete the last operator.
  const bool counted = others != 0 && !database.is_eof(others);
  // With operators A and B, deleting A counts 1 other and goes on; with A alone the count is 0 and
  // the deletion is refused.
  const long long remaining = counted ? database.field(others, 1).as_integer() : 0;
  // Closed before the checks below, so that none of the early returns leaves the recordset open.
  database.close_recordset(others);
  if (!counted) {
    message("删除检斤员失败");
    return;
  }
  if (remaining == 0) {
    message("不能删除最后一个检斤员");
    return;
  }

  if (!database.execute("delete from 检斤员 where 检斤员=?", {name})) {
    message("删除检斤员失败");
    return;
  }
  message("删除成功");
  delete 列表框_检斤员->takeItem(selected);
}

}  // namespace shell
