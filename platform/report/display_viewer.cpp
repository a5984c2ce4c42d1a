/*
 * Shows a report's rows in a table, with its header and footer painted as continuous pages above
 * and below. The viewer owns one DisplayData; the table model points at it and the two canvases
 * refer to the documents inside it, so new contents reach them without rewiring. start() fills it
 * between the two halves of a model reset, and shown() then applies the columns, picks the current
 * row and lays out the three parts. Column visibility lives in the report: a change is written
 * there first, then update_columns() carries it to the grid and moves the group labels.
 */
#include "platform/report/display_viewer.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace report {

class DisplayModel : public QAbstractTableModel {
 public:
  explicit DisplayModel(QObject* parent) : QAbstractTableModel(parent) {}

  // Both halves of a reset at once, for data that is already in place; null leaves the model
  // empty.
  void reset(const DisplayData* data) {
    begin_reset();
    end_reset(data);
  }
  // While the rows change the grid has none to ask for.
  void begin_reset() {
    beginResetModel();
    data_ = nullptr;
  }
  void end_reset(const DisplayData* data) {
    data_ = data;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() || !data_ ? 0 : static_cast<int>(data_->rows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() || !data_ ? 0 : static_cast<int>(data_->titles.size());
  }

  // The rows changed in place (labels placed anew).
  void refresh_all() {
    // Without rows or columns there is no first and last cell to name in the signal.
    if (!data_ || data_->rows.empty() || data_->titles.empty()) return;
    emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!data_ || !index.isValid()) return {};
    // The row is not range-checked here, so the row count may change only together with a model
    // reset.
    const DisplayRow& row = data_->rows[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return data_->cell(index.row(), index.column());
      case Qt::TextAlignmentRole: {
        const int code = data_->cell_align(index.row(), index.column());
        Qt::Alignment a;
        // Centre wins over right, and left is what remains: a code with both the centre and right
        // bits set comes out centred.
        a |= (code & align::kCenter) ? Qt::AlignHCenter : (code & align::kRight) ? Qt::AlignRight : Qt::AlignLeft;
        // A record row is one line; a total or label may sit at the bottom
        // or top of its cell as its box says.
        a |= row.kind == DisplayRow::Record ? Qt::AlignVCenter
             : (code & align::kTop)         ? Qt::AlignTop
             : (code & align::kBottom)      ? Qt::AlignBottom
                                            : Qt::AlignVCenter;
        return static_cast<int>(a);
      }
      case Qt::FontRole:
        if (row.kind != DisplayRow::Record) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      case Qt::BackgroundRole:
        if (row.kind != DisplayRow::Record) return QColor(0xEE, 0xEE, 0xEE);
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (!data_ || role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
      return section >= 0 && section < static_cast<int>(data_->titles.size()) ? data_->titles[section] : QString();
    // Row numbers count from 1 and include the group rows, so they are not record numbers.
    return section + 1;
  }

 private:
  // Not owned; null between begin_reset() and end_reset(), when both counts are 0.
  const DisplayData* data_ = nullptr;
};

// One continuous page (the report header or footer) painted at screen size.
class DocumentCanvas : public QWidget {
 public:
  DocumentCanvas(const Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {}

  // Sizes the widget to the first page's content. At 96 dpi a millimetre is about 3.78 pixels, so
  // a rightmost edge at 100 mm gives 378 + 4 = 382 pixels, and a height of 20 mm gives 76. An item
  // with a negative width counts from its x alone.
  void refit(double height_mm) {
    const double px_per_mm = logicalDpiX() / 25.4;
    double right = 0;
    if (!doc_.pages.empty())
      for (const Item& it : doc_.pages.front().items) right = std::max(right, it.x + std::max(0.0, it.w));
    setFixedSize(static_cast<int>(std::ceil(right * px_per_mm)) + 4,
                 static_cast<int>(std::ceil(height_mm * px_per_mm)));
    // New content may have the same size as the old, and then the resize alone would not repaint.
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The scale must stay the one refit() uses, or the content no longer matches the widget's
    // size.
    paint_page(p, doc_, 0, logicalDpiX() / 25.4);
  }

 private:
  // Refers to a member of the viewer's data_, so the canvas must be deleted before data_ goes.
  const Document& doc_;
};

DisplayViewer::DisplayViewer(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  header_area_ = new QScrollArea(this);
  header_area_->setObjectName("header");
  header_area_->setBackgroundRole(QPalette::Base);
  header_area_->setFrameShape(QFrame::NoFrame);
  header_ = new DocumentCanvas(data_.header, header_area_);
  // The scroll area takes ownership of the canvas, so deleting the area deletes header_ too.
  header_area_->setWidget(header_);
  layout->addWidget(header_area_);

  grid_ = new QTableView(this);
  grid_->setObjectName("grid");
  model_ = new DisplayModel(this);
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  layout->addWidget(grid_, 1);
  connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { header_area_->horizontalScrollBar()->setValue(value); });
  // The press has already made the clicked cell current, so current_record() speaks of the clicked
  // row; group rows raise no signal.
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && current_record() >= 0) emit row_activated();
  });

  footer_ = new DocumentCanvas(data_.footer, this);
  footer_->setObjectName("footer");
  layout->addWidget(footer_);
  lay_out();
}

DisplayViewer::~DisplayViewer() {
  // The children look at data_, which goes before QWidget deletes them.
  model_->reset(nullptr);
  // The model remains a child of the viewer and is deleted later by QObject, holding no data by
  // then.
  delete grid_;
  delete header_area_;
  delete footer_;
}

void DisplayViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The header's height limit depends on the viewer's height, so it is worked out again.
  lay_out();
}

// Empties the viewer but does not run the report: the rows come with the next start().
void DisplayViewer::attach(Report* report) {
  report_ = report;
  data_ = DisplayData();
  show_data();
}

void DisplayViewer::start() {
  // The rows shown go first, so a long query never holds two tables.
  model_->begin_reset();
  data_ = DisplayData();
  // While the report runs, the model answers that it has no rows. Without a report the viewer ends
  // up empty.
  data_ = report_ ? report_->make_display() : DisplayData();
  model_->end_reset(&data_);
  shown();
}

void DisplayViewer::refresh() { start(); }

void DisplayViewer::show_data() {
  model_->reset(&data_);
  shown();
}

// The reset has cleared the current cell. The first record becomes current, passing over group
// rows before it; with no record at all current_row() stays -1.
void DisplayViewer::shown() {
  update_columns();
  for (int r = 0; r < static_cast<int>(data_.rows.size()); ++r)
    if (data_.rows[static_cast<std::size_t>(r)].kind == DisplayRow::Record) {
      grid_->setCurrentIndex(model_->index(r, 0));
      break;
    }
  lay_out();
}

void DisplayViewer::lay_out() {
  // The canvases are sized first, because the header's pixel height is read below.
  header_->refit(data_.header_height_mm);
  footer_->refit(data_.footer_height_mm);
  const bool has_header = data_.header_height_mm > 0;
  const bool has_grid = !data_.titles.empty();
  header_area_->setVisible(has_header);
  footer_->setVisible(data_.footer_height_mm > 0);
  // With neither columns nor a header the empty grid stays, so that the viewer is not blank.
  grid_->setVisible(has_grid || !has_header);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  if (has_grid) {
    // The header keeps its own height and scrolls sideways with the grid
    // (the grid's scroll bar serves both).
    header_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int needed = header_->height() + 2;
    header_area_->setMinimumHeight(0);
    header_area_->setMaximumHeight(QWIDGETSIZE_MAX);
    // The header gets what it needs up to half the viewer, but that limit never falls below 60. In
    // a viewer 400 high, a need of 152 gives 152 and a need of 302 gives 200; in one 100 high the
    // limit is 60.
    header_area_->setFixedHeight(std::min(needed, std::max(60, height() / 2)));
    layout->setStretchFactor(header_area_, 0);
  } else {
    // Without a grid the header takes the whole viewer.
    header_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lifts the fixed height an earlier layout with a grid may have left; otherwise the header
    // could not grow.
    header_area_->setMinimumHeight(0);
    header_area_->setMaximumHeight(QWIDGETSIZE_MAX);
    layout->setStretchFactor(header_area_, 1);
  }
}

// Grid column c takes its settings from the report's detail column c; a grid column beyond that
// list stays visible and keeps its width. Widths are set anew on each call, so one dragged by hand
// is lost.
void DisplayViewer::update_columns() {
  if (!report_) return;
  const double px_per_cm = logicalDpiX() / 2.54;
  const auto& columns = report_->detail().columns;
  std::vector<bool> hidden;
  for (int c = 0; c < model_->columnCount({}); ++c) {
    const Column* col = c < static_cast<int>(columns.size()) ? &columns[static_cast<std::size_t>(c)] : nullptr;
    hidden.push_back(col && !col->visible);
    grid_->setColumnHidden(c, hidden.back());
    // Widths are in centimetres: at 96 dpi 2.5 cm becomes 94 pixels, while 0.3 cm would be 11 and
    // is raised to 20.
    if (col) grid_->setColumnWidth(c, std::max(20, static_cast<int>(std::lround(col->width * px_per_cm))));
  }
  // The group rows' labels move with what is shown.
  place_labels(data_, hidden);
  // place_labels() has changed the rows behind the model's back, so the grid must be told to read
  // them again.
  model_->refresh_all();
}

bool DisplayViewer::hide_column(std::string_view name) {
  if (!report_) return false;
  Column* c = report_->detail().column(name);
  if (!c) return false;
  // Set on the report's own column, so the choice belongs to the report and not to this viewer.
  c->visible = false;
  update_columns();
  return true;
}

int DisplayViewer::current_row() const { return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1; }

void DisplayViewer::set_current_row(int row) {
  // A row out of range is ignored. The current column is kept; with no current cell its number is
  // -1, which becomes 0.
  if (row >= 0 && row < row_count()) grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->currentIndex().column())));
}

int DisplayViewer::current_record() const {
  const int row = current_row();
  if (row < 0 || row >= row_count()) return -1;
  const DisplayRow& r = data_.rows[static_cast<std::size_t>(row)];
  return r.kind == DisplayRow::Record ? r.record : -1;
}

std::string DisplayViewer::column0_text() const {
  const int row = current_row();
  // This also covers a current row of -1, so cell() is not asked for a row that does not exist.
  if (current_record() < 0) return {};
  return data_.cell(row, 0).toStdString();
}

int DisplayViewer::row_count() const { return static_cast<int>(data_.rows.size()); }

// Hidden columns are left out, so the entries line up with visible_titles(): with the second of
// three columns hidden, both return two texts. A row out of range gives an empty list.
std::vector<std::string> DisplayViewer::row_texts(int row) const {
  std::vector<std::string> out;
  if (row < 0 || row >= row_count()) return out;
  for (int c = 0; c < static_cast<int>(data_.titles.size()); ++c)
    if (!grid_->isColumnHidden(c)) out.push_back(data_.cell(row, c).toStdString());
  return out;
}

std::vector<std::string> DisplayViewer::visible_titles() const {
  std::vector<std::string> out;
  for (std::size_t c = 0; c < data_.titles.size(); ++c)
    if (!grid_->isColumnHidden(static_cast<int>(c))) out.push_back(data_.titles[c].toStdString());
  return out;
}

bool DisplayViewer::call(std::string_view method) {
  if (method == "ShowColumnVisibleDlg") {
    // The dialog's result is dropped: true means the name was known, even if the dialog was
    // cancelled.
    show_column_visible_dialog();
    return true;
  }
  return false;
}

int DisplayViewer::show_column_visible_dialog() {
  if (!report_) return QDialog::Rejected;
  QDialog dialog(this);
  dialog.setObjectName("ShowColumnVisibleDlg");
  dialog.setWindowTitle("显示列设置");
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("列表_列");
  auto& columns = report_->detail().columns;
  for (const Column& c : columns) {
    auto* item = new QListWidgetItem(QString::fromStdString(c.title.empty() ? c.name : c.title), list);
    // The name travels with the item, since the text shown may be a title and the columns are
    // looked up by name afterwards.
    item->setData(Qt::UserRole, QString::fromStdString(c.name));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("确定", &dialog);
  ok->setObjectName("按钮_确定");
  auto* cancel = new QPushButton("取消", &dialog);
  cancel->setObjectName("按钮_取消");
  // Without auto-default buttons, Enter in the list does not close the dialog.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.resize(280, 360);

  // Without a runner of its own the viewer runs the dialog the way its
  // report runs its dialogs, so a window that routed the report's dialogs
  // need not route the viewer's too.
  const int result = dialog_runner_ ? dialog_runner_(dialog) : report_->run_dialog(dialog);
  // The report is checked again because attach() may have been called while the dialog was open.
  if (result == QDialog::Accepted && report_) {
    // The list was made from the columns as they were; match by name.
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      // A name the report no longer has is skipped.
      if (Column* c = report_->detail().column(item->data(Qt::UserRole).toString().toStdString()))
        c->visible = item->checkState() == Qt::Checked;
    }
    update_columns();
  }
  return result;
}

void DisplayViewer::set_display_option(int value) {
  // This governs later selections; what is selected now stays as it is.
  grid_->setSelectionBehavior(value == 1 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

}  // namespace report
