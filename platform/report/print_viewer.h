// The print viewer: shows a report's pages as they will print, and prints
// them.
#pragma once

#include "platform/report/detail/document.h"

#include <QImage>
#include <QWidget>

class QScrollArea;

namespace report {

class PagesView;

class PrintViewer : public QWidget {
  Q_OBJECT
 public:
  explicit PrintViewer(QWidget* parent = nullptr);
  ~PrintViewer() override;

  // The report shown; it must outlive the viewer (or be detached with null).
  void attach(Report* report);
  Report* report() const { return report_; }

  // Runs the report, makes its pages and shows them.
  void start();
  // Prints the pages shown (makes them first when the viewer was not
  // started). True only when they reached the printer; print-finished is then
  // raised on the report's event control.
  bool print(bool show_dialog);

  const Document& document() const { return document_; }
  void set_document(Document document);
  int page_count() const { return static_cast<int>(document_.pages.size()); }
  // A page as an image at `dpi` dots per inch, on white.
  QImage render_page(int page, double dpi) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Report* report_ = nullptr;
  Document document_;
  bool started_ = false;
  QScrollArea* scroll_ = nullptr;
  PagesView* pages_ = nullptr;
};

}  // namespace report
