// The control kinds of the station's windows: thin Qt subclasses that raise
// the events the windows are written against.
//
// Events:
// - got_focus / lost_focus: focus moves inside the program's windows (Tab,
//   mouse, the program setting the focus, a window shown for the first
//   time). A control that loses the focus because a message box, a dialog,
//   a pop-up or another application takes the activation of its window does
//   not report it, and does not report getting it back when that window
//   closes: handlers that open a dialog on got focus would run again.
// - key down: a handler that returns false swallows the key; true lets it
//   through. It sees every key press, Tab included.
// - Enter -> Tab: send_tab() queues one Tab press; it reaches the control
//   that has the focus after the current handler has returned, so a handler
//   can enable the next control first. EditBox::set_enter_to_tab does this
//   for an edit box and swallows the Enter.
//
// Buttons are never default buttons: Enter in another control clicks no
// button unless a handler says so. Enter on a focused button clicks it, as
// Space does (a key-down handler that swallows the Enter keeps it from
// clicking); so does Enter on a focused item of the roll-up menu.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

class QFocusEvent;
class QKeyEvent;

namespace ui {

class Dialogs;

// Enter (key code 13): the main keyboard's Return or the keypad's Enter.
bool is_enter(const QKeyEvent& event);

// The control that a Tab from `from` would give the focus: the next in its
// window's focus chain that takes the focus by Tab, is enabled and shown;
// null when there is none.
QWidget* next_tab_stop(const QWidget* from);

// One Tab key press, queued (see above).
void send_tab();

// False swallows the key.
using KeyDownHandler = std::function<bool(QKeyEvent& event)>;

// Which focus changes a control reports (see above). One per control.
//
// A control that moves the focus while its window is not active (a handler
// going on once its dialog has closed, before the window system has given
// the activation back) gets no focus-out: the box entered gets its focus-in
// only when the window is active again. The gate of that box then makes the
// box that still holds the window's focus report losing it first.
class FocusGate {
 public:
  FocusGate() = default;
  ~FocusGate();
  FocusGate(const FocusGate&) = delete;
  FocusGate& operator=(const FocusGate&) = delete;

  // The control and how it reports losing the focus; set once, by the
  // control's constructor.
  void attach(QWidget* owner, std::function<void()> report_lost);

  bool report_in(const QFocusEvent& event);
  bool report_out(const QFocusEvent& event);

 private:
  void leave_window();

  QWidget* owner_ = nullptr;
  std::function<void()> report_lost_;
  const QWidget* window_ = nullptr;  // the window whose focus it holds
  bool in_ = false;    // the control has reported getting the focus
  bool away_ = false;  // the focus left with the window's activation
};

// Text and background colours (Windows colour values) through the palette,
// for every colour group, so a disabled box shows its colour too.
void set_text_colour(QWidget& widget, long long windows_colour);
void set_back_colour(QWidget& widget, long long windows_colour);

// ---- edit box -----------------------------------------------------------------

class EditBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditBox(QWidget* parent = nullptr);

  // The most the user may type, in GBK bytes (a Chinese character counts 2);
  // 0: no limit. Typed, pasted and dropped text is cut to fit; text the
  // program sets with setText is taken whole.
  void set_max_bytes(int bytes);
  int max_bytes() const { return max_bytes_; }

  // Shows "*" for every character.
  void set_password_entry(bool on);

  // Enter moves the focus to the next tab stop (and is swallowed).
  void set_enter_to_tab(bool on) { enter_to_tab_ = on; }
  bool enter_to_tab() const { return enter_to_tab_; }

  void set_key_down_handler(KeyDownHandler handler) { key_down_ = std::move(handler); }

  // Text set by the program, never cut to the byte limit. Hides
  // QLineEdit::setText so that calls through an EditBox take this path.
  void setText(const QString& text);
  void set_text(const std::string& utf8) { setText(QString::fromStdString(utf8)); }
  std::string text_utf8() const { return text().toStdString(); }

  void set_text_colour(long long windows_colour) { ui::set_text_colour(*this, windows_colour); }
  void set_back_colour(long long windows_colour) { ui::set_back_colour(*this, windows_colour); }

  std::string tag;  // free use of the window

 signals:
  void got_focus();
  void lost_focus();
  void double_clicked();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  class ByteLimit;
  friend class ByteLimit;

  FocusGate gate_;
  KeyDownHandler key_down_;
  bool enter_to_tab_ = false;
  int max_bytes_ = 0;
  bool setting_text_ = false;
  QString accepted_text_;  // the text before the edit being validated
  ByteLimit* limit_ = nullptr;
};

// An edit box of several lines (a log, a note): plain text in the program's
// font, lines broken at the box's width, a scroll bar when they do not fit.
// Tab moves the focus on, as in the other boxes. Text set with CR LF line
// ends (as the station writes them) shows one line per CR LF; what the box
// gives back ends its lines with LF alone.
class MultiLineEditBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MultiLineEditBox(QWidget* parent = nullptr);

  // The user may read, select and copy the text but not change it; the box
  // keeps its colours (it is not greyed as a disabled box is).
  void set_read_only(bool on);
  bool read_only() const { return isReadOnly(); }

  // The whole text, replacing what the box held; the view shows its end.
  void setText(const QString& text);
  void set_text(const std::string& utf8) { setText(QString::fromStdString(utf8)); }
  std::string text_utf8() const { return toPlainText().toStdString(); }
  // Adds the text at the end, without starting a line of its own ("\n"
  // starts one), and brings the end into view: a log that grows (what a
  // device sends), without setting the whole text again.
  void append_text(const QString& text);

  void set_text_colour(long long windows_colour) { ui::set_text_colour(*this, windows_colour); }
  void set_back_colour(long long windows_colour) { ui::set_back_colour(*this, windows_colour); }
};

// ---- label, buttons, boxes -----------------------------------------------------

class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(const QString& text = {}, QWidget* parent = nullptr);
  void set_text_colour(long long windows_colour) { ui::set_text_colour(*this, windows_colour); }
  // Also makes the label paint its background.
  void set_back_colour(long long windows_colour);
};

// A link: underlined text that reports a click (left button, or Enter or
// Space while it has the focus; it is a tab stop).
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class Button : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(const QString& caption = {}, QWidget* parent = nullptr);
  explicit Button(QWidget* parent) : Button(QString(), parent) {}
  void set_key_down_handler(KeyDownHandler handler) { key_down_ = std::move(handler); }
  std::string tag;

 signals:
  void got_focus();
  void lost_focus();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FocusGate gate_;
  KeyDownHandler key_down_;
};

class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(const QString& caption = {}, QWidget* parent = nullptr);
};

// A radio button; option boxes with the same parent exclude each other.
class OptionBox : public QRadioButton {
  Q_OBJECT
 public:
  explicit OptionBox(const QString& caption = {}, QWidget* parent = nullptr);
};

class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(const QString& caption = {}, QWidget* parent = nullptr);
};

// A plain frame; reports clicks and double-clicks.
class ShapeBox : public QFrame {
  Q_OBJECT
 public:
  explicit ShapeBox(QWidget* parent = nullptr);
  void set_back_colour(long long windows_colour);

 signals:
  void clicked();
  void double_clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// ---- lists ---------------------------------------------------------------------

// A list of texts, each with an integer value. An item is chosen by a
// double-click or by Enter (the Enter is not swallowed).
class ListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBox(QWidget* parent = nullptr);

  int add_item(const std::string& text, long long value = 0);
  std::string item_text(int index) const;  // "" for a bad index
  long long item_value(int index) const;   // 0 for a bad index
  void set_item_text(int index, const std::string& text);
  // The selected item, -1 when none.
  int selected_index() const;
  void set_selected_index(int index);  // -1 clears the selection
  // The first item with exactly this text, -1 when none.
  int find_item(const std::string& text) const;

  void set_key_down_handler(KeyDownHandler handler) { key_down_ = std::move(handler); }

 signals:
  void item_chosen(int index);
  void got_focus();
  void lost_focus();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FocusGate gate_;
  KeyDownHandler key_down_;
};

class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);

  int add_item(const std::string& text, long long value = 0);
  std::string item_text(int index) const;
  long long item_value(int index) const;
  // The first item with exactly this text, -1 when none.
  int find_item(const std::string& text) const;
  std::string text_utf8() const { return currentText().toStdString(); }

  void set_key_down_handler(KeyDownHandler handler) { key_down_ = std::move(handler); }

 signals:
  void got_focus();
  void lost_focus();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FocusGate gate_;
  KeyDownHandler key_down_;
};

// A list with columns, one selected row at a time; cells are read-only.
class Grid : public QTableWidget {
  Q_OBJECT
 public:
  explicit Grid(QWidget* parent = nullptr);

  struct Column {
    std::string caption;
    int width;  // pixels; 0 hides the column
  };
  void set_columns(const std::vector<Column>& columns);

  int add_row(const std::vector<std::string>& cells);
  void remove_all_rows() { setRowCount(0); }
  std::string cell(int row, int column) const;  // "" outside the grid
  void set_cell(int row, int column, const std::string& text);
  int selected_row() const;  // -1 when none
  void select_row(int row);  // -1 clears the selection

  // A cell's text colour, a Windows colour value; 0 (black) unless set.
  // Cells outside the grid are left alone and read as 0.
  void set_cell_text_colour(int row, int column, long long windows_colour);
  long long cell_text_colour(int row, int column) const;
  void set_cell_alignment(int row, int column, Qt::Alignment alignment);

  // A cell that shows a check box. A click on it does not tick it: only
  // set_ticked does, so a window's cell_clicked handler decides, once per
  // click. Cells outside the grid, or without a check box, read unticked.
  void set_check_cell(int row, int column, bool ticked);
  bool is_check_cell(int row, int column) const;
  bool is_ticked(int row, int column) const;
  void set_ticked(int row, int column, bool ticked);

  void set_key_down_handler(KeyDownHandler handler) { key_down_ = std::move(handler); }

 signals:
  // The selected row changed (-1: none selected).
  void row_changed(int row);
  void row_double_clicked(int row);
  // A left click on a cell: pressed and released on it (the second click
  // of a double-click is not one).
  void cell_clicked(int row, int column);
  // The right button was released over the grid, at this screen position
  // (for a pop-up menu). Pressing it made the row under the pointer the
  // current row.
  void right_released(const QPoint& global_position);
  void got_focus();
  void lost_focus();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  FocusGate gate_;
  KeyDownHandler key_down_;
  int reported_row_ = -1;
  QPersistentModelIndex pressed_;  // where the left button went down
  bool release_of_double_ = false;  // the release that ends a double-click
};

// Pages with captions; page_shown tells the index of the page now shown.
class TabBox : public QTabWidget {
  Q_OBJECT
 public:
  explicit TabBox(QWidget* parent = nullptr);
  // A new empty page; controls are placed on it with absolute positions.
  QWidget* add_page(const QString& caption);

 signals:
  void page_shown(int index);
};

class DateBox : public QDateEdit {
  Q_OBJECT
 public:
  explicit DateBox(QWidget* parent = nullptr);

 signals:
  void got_focus();
  void lost_focus();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FocusGate gate_;
};

// Shows a colour; a click lets the user choose another one through the
// dialog seam, and colour_chosen reports it. One made by a control table
// gets its seam with set_dialogs; until then a click chooses nothing.
class ColourPicker : public QPushButton {
  Q_OBJECT
 public:
  ColourPicker(Dialogs& dialogs, QWidget* parent = nullptr);
  explicit ColourPicker(QWidget* parent);
  void set_dialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }
  void set_colour(long long windows_colour);
  long long colour() const { return colour_; }

 signals:
  void colour_chosen(long long windows_colour);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void choose();
  Dialogs* dialogs_ = nullptr;
  long long colour_ = 0;
};

// The roll-up menu: groups whose items show under the open group's caption;
// a click on an item reports its group and item, both counted from 0.
class RollUpMenu : public QWidget {
  Q_OBJECT
 public:
  explicit RollUpMenu(QWidget* parent = nullptr);

  // Returns the index of the new group.
  int add_group(const QString& caption, const QStringList& items);
  int group_count() const { return static_cast<int>(groups_.size()); }
  int item_count(int group) const;
  void open_group(int group);
  int open_group_index() const { return open_; }

  // The caption button of a group and the button of an item (null outside
  // the menu), for keyboard focus and for tests.
  QToolButton* group_button(int group) const;
  QToolButton* item_button(int group, int item) const;

 signals:
  void item_clicked(int group, int item);

 private:
  struct Group {
    QToolButton* caption;
    QWidget* items_panel;
    std::vector<QToolButton*> items;
  };
  std::vector<Group> groups_;
  int open_ = -1;
};

// A pop-up menu whose items are found by name (their object name), for
// tests and for windows that enable or hide one.
class PopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit PopupMenu(QWidget* parent = nullptr);
  QAction* add_item(const std::string& name, const std::string& caption);
  QAction* item(const std::string& name) const;  // null when none
};

// ---- check list box -------------------------------------------------------------

// A list of texts, each with an integer value and a tick. A click on an
// item, or Space on the current one, ticks or unticks it; tick_changed
// reports every change, the program's own too.
class CheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit CheckListBox(QWidget* parent = nullptr);

  int add_item(const std::string& text, long long value = 0, bool ticked = false);
  std::string item_text(int index) const;  // "" for a bad index
  long long item_value(int index) const;   // 0 for a bad index
  bool is_ticked(int index) const;         // false for a bad index
  void set_ticked(int index, bool ticked);
  // The ticked items, in list order.
  std::vector<int> ticked_indexes() const;
  // The first item with exactly this text, -1 when none.
  int find_item(const std::string& text) const;

 signals:
  void tick_changed(int index, bool ticked);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
