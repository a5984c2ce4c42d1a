/*
 * Gives Qt's widgets a common behaviour for focus reports, keys, colours and access by index.
 * Focus events of the gated controls run through a FocusGate, which decides whether got_focus or
 * lost_focus is emitted; the gates share one map from window to current holder, so a control can
 * report a loss that Qt never told it about. Key presses pass a control's key-down handler in
 * event() before Qt or the control itself acts on them. Texts enter and leave the list-like
 * controls as UTF-8 strings, colours as Windows values. A bad index mostly gives an empty text, 0,
 * -1 or no action.
 */
#include "platform/ui/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QStyleOptionFocusRect>
#include <QStyleOptionButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

#include "platform/text/text.h"
#include "platform/ui/colour.h"
#include "platform/ui/dialogs.h"

namespace ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Popup counts along with window activation: a drop-down list or context menu takes the focus for
// a moment, and the control underneath has not been left.
bool activation_reason(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Counts as gbk_length does, so "车A1" is 2 + 1 + 1 = 4 bytes although it holds three characters.
std::size_t gbk_bytes(const QString& s) { return text::gbk_length(s.toStdString()); }

// Enter without a command modifier on a focused button: the button is
// clicked, once per press (a held key does not repeat it).
bool clicked_by_enter(QAbstractButton& button, QKeyEvent& event) {
  // The keypad's Enter carries KeypadModifier, so that one is masked out; with Shift, Ctrl or Alt
  // the key is left to the caller's normal handling.
  if (!is_enter(event) || (event.modifiers() & ~Qt::KeypadModifier)) return false;
  // Accepted before the repeat test, so the repeats of a held key are used up too and do not
  // travel on to the parent widget.
  event.accept();
  if (!event.isAutoRepeat()) button.click();
  return true;
}

// Enter on a tool button of the roll-up menu clicks it, as Space does.
class EnterClicks : public QObject {
 public:
  using QObject::QObject;

 protected:
  // True keeps the event from the button, so Enter has no second effect there. The filter works on
  // any QAbstractButton it is installed on and lets everything else through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
        if (clicked_by_enter(*button, *static_cast<QKeyEvent*>(event))) return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// The roll-up menu's one filter.
QObject* enter_clicks(QObject* menu) {
  // The object name is the key by which later calls find the filter again. add_group asks for it
  // once per button, and without the lookup each call would leave one more filter object on the
  // menu.
  static const char* const kName = "station_enter_clicks";
  if (QObject* found = menu->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) return found;
  // The menu is the parent and so deletes the filter.
  auto* filter = new EnterClicks(menu);
  filter->setObjectName(QString::fromLatin1(kName));
  return filter;
}

// Runs the key-down handler of a control; true when it swallowed the key.
bool swallowed_by(const KeyDownHandler& handler, QEvent* event) {
  // The handler answers true to let the key go on and false to swallow it. A control with no
  // handler set swallows nothing.
  if (event->type() != QEvent::KeyPress || !handler) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (handler(*key)) return false;
  key->accept();
  return true;
}

}  // namespace

// Qt gives the main Return key and the keypad's Enter different key codes; both count.
bool is_enter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The focus chain is a ring, so the walk ends when it comes back to the start; null means that no
// other widget of the window can take Tab at the moment.
QWidget* next_tab_stop(const QWidget* from) {
  if (!from) return nullptr;
  const QWidget* window = from->window();
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
    if (w->window() != window) continue;
    // A widget with a focus proxy is passed over because the focus would land on the proxy, which
    // has its own place in the chain. Disabled and hidden widgets cannot take the focus.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy()) return w;
  }
  return nullptr;
}

// Queued, so the key event now being handled finishes first and the Tab does not run nested inside
// it.
void send_tab() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        // Looked up when the queued call runs, not when send_tab was called: if the focus has
        // moved in between, the Tab goes to the new holder. It passes that control's key-down
        // handler like a typed key.
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::sendEvent(target, &press);
        // The press has normally moved the focus, so the release goes to the widget that has it
        // now, as with a real key.
        if (QWidget* now = QApplication::focusWidget()) {
          QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
          QCoreApplication::sendEvent(now, &release);
        }
      },
      Qt::QueuedConnection);
}

namespace {

// Per window, the gate of the control that has reported getting the
// window's focus and not yet losing it.
std::unordered_map<const QWidget*, FocusGate*>& focus_holders() {
  // Holds plain pointers and owns neither side. A gate takes its own entry out when it loses the
  // focus or is destroyed, which keeps dead gates out of the map.
  static std::unordered_map<const QWidget*, FocusGate*> holders;
  return holders;
}

}  // namespace

// Without this, the next control to get the focus in the window would find a destroyed gate as the
// previous holder and call into it.
FocusGate::~FocusGate() { leave_window(); }

// Needed before the first focus event: with no owner, report_in cannot tell the window and skips
// the hand-over between controls. report_lost runs when another control's focus-in shows that this
// one was left.
void FocusGate::attach(QWidget* owner, std::function<void()> report_lost) {
  owner_ = owner;
  report_lost_ = std::move(report_lost);
}

// Does nothing when no entry is held, so it can be called repeatedly. window_ serves purely as a
// map key here and is not dereferenced.
void FocusGate::leave_window() {
  if (!window_) return;
  auto& holders = focus_holders();
  const auto found = holders.find(window_);
  // The entry goes only if it is still this gate's; another control may have taken the window's
  // place.
  if (found != holders.end() && found->second == this) holders.erase(found);
  window_ = nullptr;
}

// True tells the caller to emit got_focus. in_ means an entry was reported and its loss was not;
// away_ means that, meanwhile, the activation or a popup has taken the focus.
bool FocusGate::report_in(const QFocusEvent& event) {
  // A dialog sends its focus widget a focus-in when it is shown and the
  // activation sends another: one entry, reported once.
  if (in_ && !away_) return false;
  // Coming back after a dialog or another application had the activation
  // is not a focus move; a first focus in a newly shown window is.
  if (in_ && away_ && activation_reason(event.reason())) {
    away_ = false;
    return false;
  }
  // Reached on a first entry, and also when an away control gets the focus back for another
  // reason, such as a click or Tab; that is treated as a new entry.
  in_ = false;
  away_ = false;
  leave_window();
  if (owner_) {
    const QWidget* window = owner_->window();
    auto& holders = focus_holders();
    const auto found = holders.find(window);
    FocusGate* previous = found == holders.end() ? nullptr : found->second;
    // Example: A has the focus, a message box opens and A is marked away without a report. If the
    // focus then goes to B, A gets no further focus-out, so B finds A here and has it report its
    // loss before B reports its own entry.
    if (previous && previous != this) {
      // The map and A's flags are settled before the callback, because its handler may move the
      // focus and so enter report_in again; it must not find A still listed as holder.
      holders.erase(found);
      previous->window_ = nullptr;
      if (previous->in_) {
        previous->in_ = false;
        previous->away_ = false;
        if (previous->report_lost_) previous->report_lost_();
      }
      // Its handler may have moved the focus on.
      if (!owner_->hasFocus()) return false;
    }
    // Looked up afresh: the handler above may have changed the map, so the earlier iterator can no
    // longer be used.
    focus_holders()[window] = this;
    window_ = window;
  }
  in_ = true;
  return true;
}

// True tells the caller to emit lost_focus. A focus-out with no reported entry gives false, so a
// loss is not reported without a got_focus before it.
bool FocusGate::report_out(const QFocusEvent& event) {
  if (!in_) return false;
  if (activation_reason(event.reason())) {
    // in_ stays set: the control is still the window's holder, and either its return or another
    // control's entry settles the matter.
    away_ = true;
    return false;
  }
  in_ = false;
  away_ = false;
  leave_window();
  return true;
}

// Widgets draw their text from different palette roles: labels from WindowText, entry fields from
// Text, buttons from ButtonText. Setting all three lets one function serve them all.
void set_text_colour(QWidget& widget, long long windows_colour) {
  const QColor colour = from_windows_colour(windows_colour);
  QPalette palette = widget.palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::All, role, colour);
    // The disabled state gets the same colour, so a disabled control is not greyed.
    palette.setColor(QPalette::Disabled, role, colour);
  }
  widget.setPalette(palette);
}

// Entry fields and lists fill with Base, plain widgets with Window. A label or frame shows the
// colour only with autoFillBackground on, which their own set_back_colour switches on.
void set_back_colour(QWidget& widget, long long windows_colour) {
  const QColor colour = from_windows_colour(windows_colour);
  QPalette palette = widget.palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
    palette.setColor(QPalette::All, role, colour);
    palette.setColor(QPalette::Disabled, role, colour);
  }
  widget.setPalette(palette);
}

// ---- edit box -----------------------------------------------------------------

// Cuts what the user inserts so that the text stays within the byte limit,
// as a Windows edit box with a text limit does: the inserted characters
// that do not fit are dropped, the rest of the text is kept. A change that
// does not lengthen the text always passes (a text the program set longer
// than the limit can still be shortened).
class EditBox::ByteLimit : public QValidator {
 public:
  // The box is the parent and deletes the validator, so box_ is valid for the validator's life.
  explicit ByteLimit(EditBox* box) : QValidator(box), box_(box) {}

  // Every path answers Acceptable. The limit works by rewriting input and pos, which QLineEdit
  // then takes over as its text and caret; answering Invalid would throw away a whole paste
  // instead of its surplus.
  State validate(QString& input, int& pos) const override {
    // Text set by the program passes whole, and a limit of 0 means none.
    if (box_->setting_text_ || box_->max_bytes_ <= 0) return Acceptable;
    const std::size_t max = static_cast<std::size_t>(box_->max_bytes_);
    if (gbk_bytes(input) <= max) return Acceptable;
    // The text before this edit: accepted_text_ is updated by textChanged, which comes after
    // validation.
    const QString& before = box_->accepted_text_;
    if (gbk_bytes(input) <= gbk_bytes(before)) return Acceptable;

    pos = std::clamp(pos, 0, static_cast<int>(input.size()));
    int start = 0;
    while (start < pos && start < before.size() && input[start] == before[start]) ++start;
    // Two different characters can share their first surrogate. Stepping back keeps the pair
    // together, so it is kept or dropped as one character.
    if (start > 0 && input[start - 1].isHighSurrogate()) --start;
    const QString head = input.left(start);
    QString inserted = input.mid(start, pos - start);
    const QString tail = input.mid(pos);
    while (!inserted.isEmpty() && gbk_bytes(head) + gbk_bytes(inserted) + gbk_bytes(tail) > max) {
      // A character outside the basic plane takes two QString units; dropping one would leave half
      // a character.
      const int n = inserted.size() >= 2 && inserted.back().isLowSurrogate() ? 2 : 1;
      inserted.chop(n);
    }
    input = head + inserted + tail;
    pos = static_cast<int>(head.size() + inserted.size());
    return Acceptable;
  }

 private:
  EditBox* box_;
};

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
  // Follows every change, typed or set, so that validate has the previous text to compare with.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { accepted_text_ = t; });
}

void EditBox::set_max_bytes(int bytes) {
  // Zero and negative values both mean no limit. Text already in the box is not cut when a limit
  // is set.
  max_bytes_ = bytes > 0 ? bytes : 0;
  // The validator is made once and stays when the limit is lifted; with max_bytes_ at 0 it lets
  // everything pass.
  if (max_bytes_ > 0 && !limit_) {
    limit_ = new ByteLimit(this);
    setValidator(limit_);
  }
}

void EditBox::set_password_entry(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }

// QLineEdit::setText is not virtual: a call through a QLineEdit pointer goes past this one, and
// the byte limit then applies to the program's text as well.
void EditBox::setText(const QString& text) {
  setting_text_ = true;
  QLineEdit::setText(text);
  setting_text_ = false;
  // Set here too, since textChanged does not arrive while the box's signals are blocked.
  accepted_text_ = QLineEdit::text();
}

// Handled in event() because Qt turns Tab into a focus move there, before keyPressEvent would see
// it. The handler comes first and can therefore also stop the change from Enter to Tab.
bool EditBox::event(QEvent* event) {
  if (swallowed_by(key_down_, event)) return true;
  if (enter_to_tab_ && event->type() == QEvent::KeyPress && is_enter(*static_cast<QKeyEvent*>(event))) {
    send_tab();
    // QLineEdit does not see this Enter, so returnPressed is not emitted in this mode.
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void EditBox::focusInEvent(QFocusEvent* event) {
  // Qt's own handling, such as selecting the text on Tab, is done before got_focus, so a handler
  // can still change the selection. The other gated controls keep the same order.
  QLineEdit::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (gate_.report_out(*event)) emit lost_focus();
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit double_clicked();
}

// ---- several-line edit box -------------------------------------------------------

MultiLineEditBox::MultiLineEditBox(QWidget* parent) : QPlainTextEdit(parent) {
  // Tab leaves the box instead of putting a tab character into the text.
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void MultiLineEditBox::set_read_only(bool on) {
  // Comes first because setReadOnly sets the interaction flags itself; the other way round it
  // would overwrite those below. Switching read-only off restores the editing flags, so that case
  // needs no line.
  setReadOnly(on);
  // Read-only still lets the keyboard move through the text and select it.
  if (on) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MultiLineEditBox::setText(const QString& text) {
  // The text document takes a CR LF (and a lone CR) as one line break.
  setPlainText(text);
  // setPlainText leaves the caret at the start; moving it shows the end of a long text.
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
}

void MultiLineEditBox::append_text(const QString& text) {
  // A cursor of its own: where the user has put the caret does not matter.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  // Scrolls to the newest text even when the user had scrolled up.
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->maximum());
}

// ---- label, buttons, boxes -----------------------------------------------------

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void Label::set_back_colour(long long windows_colour) {
  // A QLabel does not paint its background by default, and the palette colour alone would not
  // show.
  setAutoFillBackground(true);
  // The ui:: is needed: the plain name would find this member function instead of the free one.
  ui::set_back_colour(*this, windows_colour);
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  // Lets Tab and a click give the label the focus, without which keyPressEvent would not be
  // reached.
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Counts as a click only when the button is let go over the label, so the user can drag off it
  // to cancel.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (is_enter(*event) || event->key() == Qt::Key_Space) {
    event->accept();
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // Shows where Enter or Space will act; QLabel paints no such frame for a plain text.
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = contentsRect();
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
  // In a dialog, Qt makes push buttons auto-default, and Enter in another field could then click
  // one. With that off, Enter acts on the focused button alone, through keyPressEvent.
  setAutoDefault(false);
  setDefault(false);
}

bool Button::event(QEvent* event) {
  if (swallowed_by(key_down_, event)) return true;
  return QPushButton::event(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
  // With auto-default off, QPushButton ignores Enter and clicks on Space only.
  if (clicked_by_enter(*this, *event)) return;
  QPushButton::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void Button::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  if (gate_.report_out(*event)) emit lost_focus();
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

OptionBox::OptionBox(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

GroupBox::GroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

ShapeBox::ShapeBox(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::Box); }

void ShapeBox::set_back_colour(long long windows_colour) {
  setAutoFillBackground(true);
  ui::set_back_colour(*this, windows_colour);
}

// A double click brings two releases, so over the shape it emits clicked, double_clicked and
// clicked again.
void ShapeBox::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ShapeBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QFrame::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit double_clicked();
}

// ---- lists ---------------------------------------------------------------------

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit item_chosen(row(item)); });
}

int ListBox::add_item(const std::string& text, long long value) {
  auto* item = new QListWidgetItem(q(text));
  // The value travels with the item, so it stays right when rows before it are removed.
  item->setData(Qt::UserRole, QVariant::fromValue(value));
  addItem(item);
  return count() - 1;
}

std::string ListBox::item_text(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->text().toStdString() : std::string();
}

// A missing item gives 0, which the caller cannot tell from a stored 0.
long long ListBox::item_value(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void ListBox::set_item_text(int index, const std::string& text) {
  if (QListWidgetItem* it = item(index)) it->setText(q(text));
}

// Asks the selection and not the current row: after clearSelection an item can still be current
// without being selected.
int ListBox::selected_index() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

void ListBox::set_selected_index(int index) {
  // Any index outside the list, such as -1, means no selection.
  if (index < 0 || index >= count()) {
    clearSelection();
    return;
  }
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// Exact and case-sensitive; of several equal texts the first is found, and -1 means none.
int ListBox::find_item(const std::string& text) const {
  const QString t = q(text);
  for (int i = 0; i < count(); ++i) {
    if (item(i)->text() == t) return i;
  }
  return -1;
}

bool ListBox::event(QEvent* event) {
  if (swallowed_by(key_down_, event)) return true;
  if (event->type() == QEvent::KeyPress && is_enter(*static_cast<QKeyEvent*>(event))) {
    // Enter chooses the selected item as a double click does. The key still goes on to QListWidget
    // afterwards.
    const int index = selected_index();
    if (index >= 0) emit item_chosen(index);
  }
  return QListWidget::event(event);
}

void ListBox::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  if (gate_.report_out(*event)) emit lost_focus();
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
}

int ComboBox::add_item(const std::string& text, long long value) {
  addItem(q(text), QVariant::fromValue(value));
  return count() - 1;
}

std::string ComboBox::item_text(int index) const {
  if (index < 0 || index >= count()) return {};
  return itemText(index).toStdString();
}

long long ComboBox::item_value(int index) const {
  if (index < 0 || index >= count()) return 0;
  return itemData(index).toLongLong();
}

int ComboBox::find_item(const std::string& text) const {
  // Case must be asked for: Qt's MatchExactly compares variants and the flag keeps this the same
  // test as the lists' find_item.
  return findText(q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

bool ComboBox::event(QEvent* event) {
  if (swallowed_by(key_down_, event)) return true;
  return QComboBox::event(event);
}

void ComboBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void ComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the drop-down list sends a focus-out with the popup reason; the gate notes it as away,
  // so lost_focus waits until the user really leaves.
  if (gate_.report_out(*event)) emit lost_focus();
}

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control, not from cell to cell.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setHighlightSections(false);
  // Qt can signal a selection change that leaves the same row selected; reported_row_ filters
  // these out. An emptied selection is reported as -1. Row numbers are compared, so new contents
  // in the same row are not reported.
  connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
    const int row = selected_row();
    if (row == reported_row_) return;
    reported_row_ = row;
    emit row_changed(row);
  });
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit row_double_clicked(row); });
}

void Grid::set_columns(const std::vector<Column>& columns) {
  setColumnCount(static_cast<int>(columns.size()));
  QStringList captions;
  for (const Column& c : columns) captions << q(c.caption);
  setHorizontalHeaderLabels(captions);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    // A width of 0 or less hides the column, but it keeps its index: cell and set_cell still reach
    // it, so it can carry data that is not shown.
    if (columns[static_cast<std::size_t>(i)].width <= 0) {
      setColumnHidden(i, true);
    } else {
      // Needed when the grid is set up again, as a column hidden earlier would otherwise stay
      // hidden.
      setColumnHidden(i, false);
      setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
    }
  }
}

// Every column gets an item, empty where cells is too short; surplus cells are dropped. The
// colour, alignment and check functions need an item to work on. Columns must be set first, since
// with none the row stores no text.
int Grid::add_row(const std::vector<std::string>& cells) {
  const int r = rowCount();
  insertRow(r);
  for (int c = 0; c < columnCount(); ++c) {
    const std::string text = c < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(c)] : std::string();
    setItem(r, c, new QTableWidgetItem(q(text)));
  }
  return r;
}

std::string Grid::cell(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it ? it->text().toStdString() : std::string();
}

void Grid::set_cell(int row, int column, const std::string& text) {
  // Tested before an item is made, because the table takes ownership only of items it can place.
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  if (QTableWidgetItem* it = item(row, column)) {
    it->setText(q(text));
  } else {
    setItem(row, column, new QTableWidgetItem(q(text)));
  }
}

// Gives -1 when nothing is selected, the same value row_changed then reports.
int Grid::selected_row() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void Grid::select_row(int row) {
  if (row < 0 || row >= rowCount()) {
    // The current cell stays where it was, but selected_row gives -1.
    clearSelection();
    return;
  }
  // The current cell is where the arrow keys start from, so it moves along with the selection.
  setCurrentCell(row, 0);
  selectRow(row);
}

void Grid::set_cell_text_colour(int row, int column, long long windows_colour) {
  if (QTableWidgetItem* it = item(row, column)) {
    it->setForeground(from_windows_colour(windows_colour));
    // Kept beside the brush so that cell_text_colour can give the Windows value back directly. The
    // mask matches from_windows_colour: 0x010000FF is shown as red and stored as 0x0000FF.
    it->setData(Qt::UserRole + 1, QVariant::fromValue(windows_colour & 0xFFFFFF));
  }
}

// A cell whose colour was never set gives 0, the same as black.
long long Grid::cell_text_colour(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it ? it->data(Qt::UserRole + 1).toLongLong() : 0;
}

void Grid::set_cell_alignment(int row, int column, Qt::Alignment alignment) {
  if (QTableWidgetItem* it = item(row, column)) it->setTextAlignment(alignment);
}

void Grid::set_check_cell(int row, int column, bool ticked) {
  QTableWidgetItem* it = item(row, column);
  if (!it) return;
  // Without ItemIsUserCheckable Qt's delegate toggles nothing itself.
  it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
  // Storing a state, even unticked, is what makes this a check cell: is_check_cell looks for that
  // value. A user's click arrives as cell_clicked, and the tick changes through set_ticked.
  it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool Grid::is_check_cell(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it && it->data(Qt::CheckStateRole).isValid();
}

bool Grid::is_ticked(int row, int column) const {
  return is_check_cell(row, column) && item(row, column)->checkState() == Qt::Checked;
}

// Ordinary cells are left alone, so a click handler can call this for any column without turning
// text cells into check cells.
void Grid::set_ticked(int row, int column, bool ticked) {
  if (is_check_cell(row, column)) item(row, column)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void Grid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // As a left click there would: the row under the pointer becomes the
    // current one.
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on the empty area leaves the current row as it was.
    if (at.isValid()) setCurrentCell(at.row(), at.column());
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // Remembered for the release, which counts as a click only on the same cell.
    pressed_ = indexAt(event->position().toPoint());
    release_of_double_ = false;
  }
  QTableWidget::mousePressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    // Emitted over the empty area too. The position is on the screen, as a popup menu needs it.
    emit right_released(event->globalPosition().toPoint());
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex at = indexAt(event->position().toPoint());
  // A double click comes as press, release, double click, release. The first release gives
  // cell_clicked; the second is held back by release_of_double_, so a check cell toggled on a
  // click does not toggle twice.
  const bool click = at.isValid() && at == pressed_ && !release_of_double_;
  // Cleared before the signal, because a handler may open a dialog and let further mouse events
  // in.
  pressed_ = QModelIndex();
  release_of_double_ = false;
  if (click) emit cell_clicked(at.row(), at.column());
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Set before the base call: when the double click falls on another cell than the press before
  // it, Qt's view passes it to mousePressEvent, which clears the flag, and the release then counts
  // as a click.
  if (event->button() == Qt::LeftButton) release_of_double_ = true;
  QTableWidget::mouseDoubleClickEvent(event);
}

bool Grid::event(QEvent* event) {
  if (swallowed_by(key_down_, event)) return true;
  return QTableWidget::event(event);
}

void Grid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void Grid::focusOutEvent(QFocusEvent* event) {
  QTableWidget::focusOutEvent(event);
  if (gate_.report_out(*event)) emit lost_focus();
}

TabBox::TabBox(QWidget* parent) : QTabWidget(parent) {
  // Adding the first page also changes the current index, so page_shown comes with 0 during that
  // add_page, before the caller has the page to fill.
  connect(this, &QTabWidget::currentChanged, this, &TabBox::page_shown);
}

QWidget* TabBox::add_page(const QString& caption) {
  // Made without a parent; addTab puts it under the tab widget, which then owns it.
  auto* page = new QWidget;
  addTab(page, caption);
  return page;
}

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
  gate_.attach(this, [this] { emit lost_focus(); });
  setCalendarPopup(true);
  // M and d write no leading zero: 2024年3月5日.
  setDisplayFormat(QStringLiteral("yyyy年M月d日"));
}

void DateBox::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  if (gate_.report_in(*event)) emit got_focus();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
  QDateEdit::focusOutEvent(event);
  if (gate_.report_out(*event)) emit lost_focus();
}

// Only the address is kept, so the Dialogs object must outlive the picker.
ColourPicker::ColourPicker(Dialogs& dialogs, QWidget* parent) : ColourPicker(parent) { dialogs_ = &dialogs; }

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { choose(); });
}

// Sets and repaints without a signal; colour_chosen is left to the user's choice in choose.
void ColourPicker::set_colour(long long windows_colour) {
  colour_ = windows_colour;
  update();
}

void ColourPicker::choose() {
  if (!dialogs_) return;
  const std::optional<QColor> chosen = dialogs_->choose_colour(from_windows_colour(colour_), window());
  // A cancelled dialog keeps the old colour and emits nothing.
  if (!chosen) return;
  colour_ = to_windows_colour(*chosen);
  update();
  emit colour_chosen(colour_);
}

void ColourPicker::keyPressEvent(QKeyEvent* event) {
  if (clicked_by_enter(*this, *event)) return;
  QPushButton::keyPressEvent(event);
}

void ColourPicker::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect swatch = rect().adjusted(5, 5, -5, -5);
  painter.fillRect(swatch, from_windows_colour(colour_));
  painter.setPen(palette().color(QPalette::WindowText));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size. On a 40 x 30
  // button the swatch is 30 x 20, and drawing 29 x 19 puts the frame exactly on its edge.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// ---- roll-up menu -------------------------------------------------------------------

RollUpMenu::RollUpMenu(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Takes up the spare height below the groups and must stay the last entry; add_group counts on
  // it.
  layout->addStretch(1);
}

int RollUpMenu::add_group(const QString& caption, const QStringList& items) {
  // The constructor has set a QVBoxLayout, which makes the cast valid.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  const int index = static_cast<int>(groups_.size());
  Group group;
  group.caption = new QToolButton(this);
  group.caption->setText(caption);
  group.caption->setToolButtonStyle(Qt::ToolButtonTextOnly);
  group.caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  group.caption->setMinimumHeight(28);
  // The index is captured by value and equals the group's place in groups_. Groups are added at
  // the end, so it stays right.
  connect(group.caption, &QToolButton::clicked, this, [this, index] { open_group(index); });
  group.caption->installEventFilter(enter_clicks(this));

  group.items_panel = new QWidget(this);
  auto* items_layout = new QVBoxLayout(group.items_panel);
  items_layout->setContentsMargins(0, 4, 0, 4);
  items_layout->setSpacing(2);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QToolButton(group.items_panel);
    button->setText(items[i]);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(32);
    connect(button, &QToolButton::clicked, this, [this, index, i] { emit item_clicked(index, i); });
    button->installEventFilter(enter_clicks(this));
    items_layout->addWidget(button);
    group.items.push_back(button);
  }
  // Before the stretch that keeps the groups at the top.
  const int at = layout->count() - 1;
  // With one group present the layout holds caption, panel and stretch, so at is 2: the new
  // caption goes to 2, its panel to 3, and the stretch moves to 4.
  layout->insertWidget(at, group.caption);
  layout->insertWidget(at + 1, group.items_panel);
  groups_.push_back(group);
  // Applies the open group again, which hides the new panel. The very first group is opened, as
  // open_ is still negative then.
  open_group(open_ < 0 ? 0 : open_);
  return index;
}

int RollUpMenu::item_count(int group) const {
  if (group < 0 || group >= group_count()) return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(group)].items.size());
}

void RollUpMenu::open_group(int group) {
  if (group < 0 || group >= group_count()) return;
  open_ = group;
  // Shows one panel and hides the others; clicking the caption of the open group leaves it open.
  for (int g = 0; g < group_count(); ++g) groups_[static_cast<std::size_t>(g)].items_panel->setVisible(g == group);
}

QToolButton* RollUpMenu::group_button(int group) const {
  if (group < 0 || group >= group_count()) return nullptr;
  return groups_[static_cast<std::size_t>(group)].caption;
}

QToolButton* RollUpMenu::item_button(int group, int item) const {
  // item_count gives 0 for a bad group, so this one test covers both indexes.
  if (item < 0 || item >= item_count(group)) return nullptr;
  return groups_[static_cast<std::size_t>(group)].items[static_cast<std::size_t>(item)];
}

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent) {}

QAction* PopupMenu::add_item(const std::string& name, const std::string& caption) {
  QAction* action = addAction(q(caption));
  // The object name is the key that item looks for, apart from the caption the user sees. Of two
  // equal names the first added is found.
  action->setObjectName(q(name));
  return action;
}

QAction* PopupMenu::item(const std::string& name) const {
  for (QAction* action : actions())
    if (action->objectName() == q(name)) return action;
  return nullptr;
}

// ---- check list box -------------------------------------------------------------

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int CheckListBox::add_item(const std::string& text, long long value, bool ticked) {
  // Not user-checkable: the list itself toggles on a click anywhere on the
  // item, not only on its small box.
  auto* item = new QListWidgetItem(q(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setData(Qt::UserRole, QVariant::fromValue(value));
  // The box is drawn because a state is stored, even without the checkable flag. The first state
  // is set without tick_changed.
  item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  addItem(item);
  return count() - 1;
}

std::string CheckListBox::item_text(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->text().toStdString() : std::string();
}

long long CheckListBox::item_value(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

bool CheckListBox::is_ticked(int index) const {
  const QListWidgetItem* it = item(index);
  return it && it->checkState() == Qt::Checked;
}

void CheckListBox::set_ticked(int index, bool ticked) {
  QListWidgetItem* it = item(index);
  // No signal when nothing changes, so a handler that sets the same state again does not loop. A
  // real change is signalled whether the user or the program made it.
  if (!it || is_ticked(index) == ticked) return;
  it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  emit tick_changed(index, ticked);
}

// In rising order, as the items stand in the list.
std::vector<int> CheckListBox::ticked_indexes() const {
  std::vector<int> out;
  for (int i = 0; i < count(); ++i)
    if (is_ticked(i)) out.push_back(i);
  return out;
}

int CheckListBox::find_item(const std::string& text) const {
  const QString t = q(text);
  for (int i = 0; i < count(); ++i)
    if (item(i)->text() == t) return i;
  return -1;
}

void CheckListBox::mousePressEvent(QMouseEvent* event) {
  // The base class first makes the clicked item current and selected, so a tick_changed handler
  // already sees it as such.
  QListWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (QListWidgetItem* it = itemAt(event->position().toPoint())) {
    const int index = row(it);
    set_ticked(index, !is_ticked(index));
  }
}

void CheckListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    // Works on the current row, where the arrow keys have gone. The key is not passed on, so Qt
    // does not also use the space for selecting or searching.
    if (currentRow() >= 0) set_ticked(currentRow(), !is_ticked(currentRow()));
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace ui
