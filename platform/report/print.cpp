// Printing and previewing: a real printer through Qt (CUPS), or a PDF file.
#include "platform/report/detail/document.h"
#include "platform/report/detail/runner.h"
#include "platform/report/print_service.h"
#include "platform/report/print_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace report {

namespace {

// The five names match kPapers in report.cpp and have to stay in step with it, or pages would be
// laid out for one sheet and printed on another. Any other name uses the setup's own size, given
// in cm: 21.0 by 29.7 becomes 210 by 297 mm. Sizes are portrait; the orientation turns the sheet.
QPageLayout page_layout(const PageSetup& setup) {
  // Named sizes go to the printer by name, so its driver picks the paper;
  // the layout itself always covers the whole sheet (our margins are ours).
  QPageSize size;
  if (setup.size == "A3") size = QPageSize(QPageSize::A3);
  else if (setup.size == "A4") size = QPageSize(QPageSize::A4);
  else if (setup.size == "A5") size = QPageSize(QPageSize::A5);
  else if (setup.size == "B5") size = QPageSize(QPageSize::B5);
  else if (setup.size == "Letter") size = QPageSize(QPageSize::Letter);
  else size = QPageSize(QSizeF(setup.width * 10.0, setup.height * 10.0), QPageSize::Millimeter, QString(),
                        QPageSize::ExactMatch);
  return QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

}  // namespace

// A runner replaces exec() altogether, and what it returns counts as the dialog's result;
// ready_printer() compares it with QDialog::Accepted.
int Report::run_dialog(QDialog& dialog) {
  if (dialog_runner_) return dialog_runner_(dialog);
  return dialog.exec();
}

// With a message hook set no window opens. Otherwise the box goes through run_dialog(), so a
// dialog runner gets to handle it too.
void Report::tell(const std::string& text) {
  if (message_hook_) {
    message_hook_(text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok,
                  dialog_parent_.data());
  run_dialog(box);
}

namespace {

// Qt falls back to a PDF writer without a file when there is no such printer:
// that is no print.
bool has_printer(const QPrinter& printer, const std::string& printer_name, std::string* why) {
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) return true;
  if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
    *why = printer_name.empty() ? "打印失败：没有可用的打印机" : "打印失败：找不到打印机 " + printer_name;
    return false;
  }
  return true;
}

// The printer a print goes to: the output file, the named printer or the
// default one. False, with the reason, when there is no such printer.
bool choose_printer(QPrinter& printer, const std::string& output_file, const std::string& printer_name,
                    std::string* why) {
  if (!output_file.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(output_file));
    return true;
  }
  if (!printer_name.empty()) printer.setPrinterName(QString::fromStdString(printer_name));
  return has_printer(printer, printer_name, why);
}

// The queue a Qt printer name stands for (a name may carry "/instance").
std::string queue_of(const QPrinter& printer) {
  return printer.printerName().section(QLatin1Char('/'), 0, 0).toStdString();
}

// Why the queue cannot take a print now; "" when it can.
std::string queue_failure(const PrintQueueState& queue, const std::string& asked) {
  switch (queue.service) {
    case PrintQueueState::Service::Down:
      return "打印失败：打印服务没有运行";
    case PrintQueueState::Service::Silent:
      return "打印失败：打印服务没有响应";
    case PrintQueueState::Service::Answers:
      break;
  }
  if (!queue.exists) return asked.empty() ? "打印失败：没有可用的打印机" : "打印失败：找不到打印机 " + asked;
  if (!queue.accepting) return "打印失败：打印机 " + queue.name + " 不接受打印任务";
  return {};
}

// A file name made of the document's name: no folder, nothing a file system
// refuses.
QString file_name_of(const std::string& name) {
  QString file = QString::fromStdString(name).trimmed();
  for (QChar& c : file)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) c = QLatin1Char('_');
  if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")) file = QStringLiteral("report");
  return file;
}

// Where a print to a file is proposed: the user's folder, or the temporary
// one when that cannot be written.
QString proposed_pdf_file(const std::string& document_name) {
  QString folder = QDir::homePath();
  const QFileInfo home(folder);
  if (!home.isDir() || !home.isWritable()) folder = QDir::tempPath();
  return QDir(folder).filePath(file_name_of(document_name) + QStringLiteral(".pdf"));
}

}  // namespace

std::string Report::document_name() const {
  if (!document_name_.empty()) return document_name_;
  if (!template_path_.empty()) return QFileInfo(QString::fromStdString(template_path_)).completeBaseName().toStdString();
  return "report";
}

// Runs the report and paints each page as the runner hands it over, then swaps the page's items
// away to release their memory, so a long report is not held whole. With tell_failures false the
// return value is the sole sign of failure.
bool Report::paint_pages(QPrinter& printer, bool tell_failures) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (tell_failures)
      tell(printer.outputFormat() == QPrinter::PdfFormat
               ? "打印失败：无法写入文件 " + printer.outputFileName().toStdString()
               : "打印失败：打印机 " + printer.printerName().toStdString() + " 不能打印");
    return false;
  }
  // Printer resolution is in dots per inch: 600 dpi gives 23.62 px per mm.
  const double px_per_mm = printer.resolution() / 25.4;
  bool ok = true;
  int painted = 0;
  run_before_run();
  Document document;
  Runner(*this).run_pages(document, [&](Document& doc, int page) {
    // After a failed page break ok stays false: the remaining pages are not painted, but the run
    // continues to its end and still empties them.
    if (ok) {
      // A painter begun on a printer already stands on the first page, so the break comes before
      // each later page.
      if (painted > 0 && !printer.newPage()) ok = false;
      if (ok) paint_page(painter, doc, page, px_per_mm);
      ++painted;
    }
    // Painted: its content is no longer needed.
    std::vector<Item>().swap(doc.pages[static_cast<std::size_t>(page)].items);
  });
  // Ending the painter finishes the job, so a failure here counts as a failed print even when the
  // pages were painted.
  if (!painter.end()) ok = false;
  if (!ok && tell_failures) tell("打印失败");
  return ok;
}

bool Report::paint_document(QPrinter& printer, const Document& document) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    tell(printer.outputFormat() == QPrinter::PdfFormat
             ? "打印失败：无法写入文件 " + printer.outputFileName().toStdString()
             : "打印失败：打印机 " + printer.printerName().toStdString() + " 不能打印");
    return false;
  }
  const double px_per_mm = printer.resolution() / 25.4;
  for (int i = 0; i < static_cast<int>(document.pages.size()); ++i) {
    if (i > 0 && !printer.newPage()) {
      painter.end();
      tell("打印失败");
      return false;
    }
    paint_page(painter, document, i, px_per_mm);
  }
  if (!painter.end()) {
    tell("打印失败");
    return false;
  }
  return true;
}

bool Report::print_with(const PageSetup& setup, bool show_dialog, const std::function<bool(QPrinter&)>& paint) {
  // The service is asked first, with a bound on the wait: Qt's printer and
  // its dialog ask it again without one.
  std::optional<PrintServiceAside> aside;
  PrintQueueState before;
  if (print_output_file_.empty()) {
    before = ask_print_queue(printer_name_);
    if (before.service != PrintQueueState::Service::Answers) {
      // The dialog can still print to a file; without it there is no print.
      if (!show_dialog) {
        tell(queue_failure(before, printer_name_));
        return false;
      }
      aside.emplace();
    } else if (!show_dialog) {
      const std::string why = queue_failure(before, printer_name_);
      if (!why.empty()) {
        tell(why);
        return false;
      }
    }
  }

  QPrinter printer(QPrinter::HighResolution);
  std::string why;
  // With the dialog a missing printer is no failure yet: it offers a file.
  if (!choose_printer(printer, print_output_file_, printer_name_, &why) && !show_dialog) {
    tell(why);
    return false;
  }
  printer.setFullPage(true);
  printer.setPageLayout(page_layout(setup));
  printer.setDocName(QString::fromStdString(document_name()));
  if (show_dialog) {
    QPrintDialog dialog(&printer, dialog_parent_.data());
    dialog.setObjectName("打印对话框");
    // Qt proposes a folder, or a name made of a path; a file the clerk can
    // write is proposed instead.
    if (printer.outputFileName().isEmpty())
      if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(proposed_pdf_file(document_name()));
    if (run_dialog(dialog) != QDialog::Accepted) return false;
    if (!has_printer(printer, printer_name_, &why)) {
      tell(why);
      return false;
    }
  }

  const bool native = printer.outputFormat() == QPrinter::NativeFormat;
  if (native && (show_dialog || queue_of(printer) != before.name)) {
    // Chosen in the dialog, or Qt's own default: the queue as it is now.
    const std::string queue = queue_of(printer);
    why = queue_failure(ask_print_queue(queue), queue);
    if (!why.empty()) {
      tell(why);
      return false;
    }
  }
  if (!paint(printer)) return false;
  // Qt hands the job to the service when its painter ends and reports
  // success whatever the service answered.
  if (native) {
    const std::string refusal = last_print_refusal();
    if (!refusal.empty()) {
      tell("打印失败：打印机 " + queue_of(printer) + " 没有接受打印任务（" + refusal + "）");
      return false;
    }
  }
  return true;
}

bool Report::print_document(const Document& document, bool show_dialog) {
  if (!print_with(document.setup, show_dialog, [&](QPrinter& printer) { return paint_document(printer, document); }))
    return false;
  fire_print_finished();
  return true;
}

bool Report::print(bool show_dialog) {
  if (!print_with(page_, show_dialog, [&](QPrinter& printer) { return paint_pages(printer, true); })) return false;
  fire_print_finished();
  return true;
}

// Takes the path given here, not print_output_file_, and neither shows messages nor raises
// print-finished.
bool Report::export_pdf(const std::string& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setFullPage(true);
  printer.setPageLayout(page_layout(page_));
  return paint_pages(printer, false);
}

bool Report::print_preview(bool modal) {
  // One preview per report: a new one replaces the old. Nothing here clears preview_ once its
  // dialog is deleted, so the code counts on it turning null by itself, as a QPointer does.
  if (preview_) delete preview_.data();
  // Not modal itself: without a parent it would be blocked by the modal
  // report window it was opened from, so it belongs to that window.
  QWidget* parent = dialog_parent_ ? dialog_parent_.data() : QApplication::activeModalWidget();
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("打印预览");
  dialog->setWindowTitle("打印预览");
  dialog->resize(900, 700);
  auto* layout = new QVBoxLayout(dialog);
  auto* viewer = new PrintViewer(dialog);
  viewer->setObjectName("打印显示器");
  // The viewer keeps a plain pointer to this report; ~Report() deletes the preview, so that
  // pointer does not outlive it.
  viewer->attach(this);
  layout->addWidget(viewer, 1);
  auto* buttons = new QHBoxLayout;
  auto* print_button = new QPushButton("打印", dialog);
  print_button->setObjectName("按钮_打印");
  // Push buttons in a dialog are auto-default, so without this the Enter key could press one of
  // them.
  print_button->setAutoDefault(false);
  auto* close_button = new QPushButton("关闭", dialog);
  close_button->setObjectName("按钮_关闭");
  close_button->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(print_button);
  buttons->addWidget(close_button);
  layout->addLayout(buttons);
  QObject::connect(print_button, &QPushButton::clicked, dialog, [viewer] { viewer->print(true); });
  QObject::connect(close_button, &QPushButton::clicked, dialog, &QDialog::reject);
  // The report runs here, before the dialog is shown, so the window opens with its pages ready.
  viewer->start();
  preview_ = dialog;
  if (modal) {
    run_dialog(*dialog);
    delete dialog;
    return true;
  }
  // Set for the non-modal case alone: in the modal one the dialog is deleted above, and closing
  // must not have deleted it already.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return true;
}

}  // namespace report
