/*
 * Shows a document's pages in a scrolling widget, prints those same pages, and renders single ones
 * to images. start() takes the pages from the attached report and passes them to set_document(),
 * which stores them, fits them to the width and scrolls to the top. The page widget reads the
 * viewer's document by reference, so every change of the document must be followed by a fit. The
 * document holds at least one page throughout, blank if need be.
 */
#include "platform/report/print_viewer.h"

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace report {

// The pages one under another, scaled to the viewer's width.
class PagesView : public QWidget {
 public:
  explicit PagesView(const Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName("pages");
    // Qt no longer erases the background, so paintEvent() has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The scale is pixels per millimetre. With a viewport of 820 and a page of 210 x 297 mm it is
  // (820 - 24) / 210 = 3.79, a page is 1126 pixels high, and two pages need 2 * (1126 + 12) + 12 =
  // 2288.
  void fit(int viewport_width) {
    // Keeps the division below away from a zero page width.
    const double w = std::max(1.0, doc_.width_mm());
    scale_ = std::clamp((viewport_width - 2.0 * kGap) / w, 0.5, 8.0);
    const int pages = static_cast<int>(doc_.pages.size());
    const int page_h = static_cast<int>(std::ceil(doc_.height_mm() * scale_));
    setFixedSize(static_cast<int>(std::ceil(w * scale_)) + 2 * kGap, pages * (page_h + kGap) + kGap);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(128, 128, 128));
    const double page_w = doc_.width_mm() * scale_, page_h = doc_.height_mm() * scale_;
    for (int i = 0; i < static_cast<int>(doc_.pages.size()); ++i) {
      const QRectF r(kGap, kGap + i * (page_h + kGap), page_w, page_h);
      if (!r.intersects(event->rect())) continue;
      p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
      p.fillRect(r, Qt::white);
      p.save();
      // Content reaching past the page edge is cut off; restore() lifts the clip for the next
      // page.
      p.setClipRect(r);
      paint_page(p, doc_, i, scale_, r.topLeft());
      p.restore();
    }
  }

 private:
  static constexpr int kGap = 12;
  const Document& doc_;
  double scale_ = 2.0;
};

PrintViewer::PrintViewer(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("scroll");
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Always there, so fitting the pages to the width never toggles it.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pages_ = new PagesView(document_, scroll_);
  scroll_->setWidget(pages_);
  layout->addWidget(scroll_);
  document_.pages.emplace_back();
  pages_->fit(scroll_->viewport()->width());
  scroll_->viewport()->installEventFilter(this);
}

PrintViewer::~PrintViewer() {
  // The viewport outlives the scroll area's own part while it goes: its
  // last events must not reach a filter that asks the scroll area.
  scroll_->viewport()->removeEventFilter(this);
  delete scroll_;  // its pages look at document_, which goes first otherwise
}

void PrintViewer::attach(Report* report) {
  report_ = report;
  // The old pages stay on view, but the next print() runs the new report first.
  started_ = false;
}

void PrintViewer::set_document(Document document) {
  document_ = std::move(document);
  if (document_.pages.empty()) document_.pages.emplace_back();
  // Also set for pages handed in from outside, so print() prints those and does not run the report
  // over them.
  started_ = true;
  pages_->fit(scroll_->viewport()->width());
  scroll_->verticalScrollBar()->setValue(0);
}

void PrintViewer::start() {
  set_document(report_ ? report_->make_document() : Document());
}

bool PrintViewer::print(bool show_dialog) {
  if (!report_) return false;
  if (!started_) start();
  return report_->print_document(document_, show_dialog);
}

bool PrintViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
    pages_->fit(static_cast<QResizeEvent*>(event)->size().width());
  // The resize is only observed here; the viewport still gets it.
  return QWidget::eventFilter(watched, event);
}

// Sizes are rounded up so no edge is lost: 210 x 297 mm at 96 dpi gives 794 x 1123 pixels.
QImage PrintViewer::render_page(int page, double dpi) const {
  const double px_per_mm = dpi / 25.4;
  QImage image(static_cast<int>(std::ceil(document_.width_mm() * px_per_mm)),
               static_cast<int>(std::ceil(document_.height_mm() * px_per_mm)), QImage::Format_RGB32);
  // Qt keeps the resolution in dots per metre: 96 dpi becomes 3780.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  paint_page(p, document_, page, px_per_mm);
  return image;
}

}  // namespace report
