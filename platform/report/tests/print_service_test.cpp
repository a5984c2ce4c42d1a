// Printing through a print service (CUPS, here a fake one on a local port):
// a print is taken by the service or the user is told why not, and a service
// that is down or hangs never holds the caller for long.
#include "platform/report/print_service.h"
#include "platform/report/print_viewer.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"
#include "testing/fake_print_service.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSignalSpy>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace report_test;
using fake_print::FakePrintService;

// A bound on any wait for the print service, far above what the engine
// allows itself: a hung service held the caller for two minutes.
constexpr qint64 kBlockedAtMostMs = 8000;

// The query text must match the one SetUp() gives to MemorySource, because rows are looked up by
// the exact SQL; any difference makes the fetch fail.
const char* const kTemplate = R"({"format": "station-report/1",
  "detail": {"query": "select * from 票据",
    "columns": [{"name": "检质证号", "width": 4}, {"name": "净重", "width": 3}]}})";

enum class Service { Answers, Stopped, Hangs };

// A test calls use() first, then adds queues to the new fake, then prints. The report, the events
// and the message list last for the whole test, so the tests that loop over cases clear messages_
// before each print.
class PrintService : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<MemorySource>();
    // The certificate number doubles as a marker: a later test searches the printed PDF for it to
    // prove that the row was rendered.
    source_->add("select * from 票据", table({"检质证号", "净重"}, {{T("J20240305001"), N(1200)}}));
    // Loaded from its file, so the report has the file's name.
    ASSERT_TRUE(report_.load(files_.write("日报表.grf", kTemplate))) << report_.load_error();
    report_.set_data_source(source_);
    report_.route_events(&events_);
    // Messages land in messages_ instead of in front of a user, so a test can compare both their
    // number and their exact text.
    report_.set_message_hook([this](const std::string& text) { messages_.push_back(text); });
  }

  // The service the report's prints go to from now on.
  void use(Service service) {
    // The old server setting goes before the service it points to. A plain assignment further down
    // would build the new UsePrintServer before destroying the old one, and their lifetimes would
    // overlap.
    server_.reset();
    // A fake is made even for Stopped, where its address is not used, so tests can call
    // service_->jobs() in every case without a null check.
    service_ = std::make_unique<FakePrintService>(service == Service::Hangs ? FakePrintService::Behaviour::Silent
                                                                           : FakePrintService::Behaviour::Answers);
    server_ = std::make_unique<fake_print::UsePrintServer>(
        service == Service::Stopped ? fake_print::stopped_service_address() : service_->address());
  }

  void TearDown() override {
    server_.reset();
    // service_ is null when a test never called use().
    if (service_) service_->stop();
  }

  Files files_;
  std::shared_ptr<MemorySource> source_;
  report::Report report_;
  report::EventControl events_;
  std::vector<std::string> messages_;
  std::unique_ptr<FakePrintService> service_;
  std::unique_ptr<fake_print::UsePrintServer> server_;
};

// Prints the same report twice, once directly and once through the viewer, and expects two jobs in
// that order, with one finished signal for each.
TEST_F(PrintService, TheQueueTakesTheJobUnderTheDocumentsName) {
  use(Service::Answers);
  service_->add_queue("station-test");
  QSignalSpy finished(&events_, &report::EventControl::print_finished);

  EXPECT_EQ(report_.document_name(), "日报表");
  EXPECT_TRUE(report_.print(false));

  report::PrintViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  // The name changes after the viewer has started, so its job must carry the name held at print
  // time.
  report_.set_document_name("J20240305001");
  EXPECT_TRUE(viewer.print(false));

  EXPECT_EQ(finished.count(), 2);
  EXPECT_TRUE(messages_.empty());
  const std::vector<fake_print::Job> jobs = service_->jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].queue, "station-test");
  EXPECT_EQ(jobs[0].name, "日报表") << "the job is the document, not the template's path";
  EXPECT_EQ(jobs[1].name, "J20240305001");
  // rfind with position 0 can match only at the very start, so this checks that the job's document
  // begins with the PDF signature.
  for (const fake_print::Job& job : jobs) EXPECT_EQ(job.document.rfind("%PDF", 0), 0u);

  // A new template is a new document.
  ASSERT_TRUE(report_.load(files_.write("出库单1.grf", kTemplate)));
  // The name was set by hand above, so this also shows that load() replaces such a name.
  EXPECT_EQ(report_.document_name(), "出库单1");
}

// Each fault is met through both ways of printing. Every attempt must return false in time and
// give exactly one message, with no finished signal and no job at the service.
TEST_F(PrintService, AFaultIsToldAndNothingIsPrintedNorClaimed) {
  struct Case {
    const char* what;
    Service service;
    // Runs after use(), on a fake that has no queues yet; an empty function therefore means a
    // service without printers.
    std::function<void(FakePrintService&)> queues;
    std::string printer;  // "" = the default one
    std::string message;
  };
  const Case cases[] = {
      {"the queue rejects jobs", Service::Answers, [](FakePrintService& s) { s.add_queue("station-test", false); },
       "", "打印失败：打印机 station-test 不接受打印任务"},
      {"the named queue rejects jobs", Service::Answers,
       [](FakePrintService& s) {
         // A second queue that does accept jobs is present, so the print must fail on the named
         // printer rather than move to the other one.
         s.add_queue("station-a");
         s.add_queue("station-b", false);
       },
       "station-b", "打印失败：打印机 station-b 不接受打印任务"},
      {"the queue refuses the job itself", Service::Answers,
       [](FakePrintService& s) {
         s.add_queue("station-test");
         // The queue itself still accepts jobs, so the refusal comes only when the job is sent,
         // and the message carries the service's own text in brackets.
         s.refuse_jobs("station-test", true);
       },
       "", "打印失败：打印机 station-test 没有接受打印任务（Destination \"station-test\" is not accepting jobs.）"},
      {"no printer at all", Service::Answers, [](FakePrintService&) {}, "", "打印失败：没有可用的打印机"},
      {"no such printer", Service::Answers, [](FakePrintService& s) { s.add_queue("station-test"); },
       "station-test-no-such-printer", "打印失败：找不到打印机 station-test-no-such-printer"},
      {"the service is stopped", Service::Stopped, [](FakePrintService&) {}, "", "打印失败：打印服务没有运行"},
      {"the service hangs", Service::Hangs, [](FakePrintService&) {}, "", "打印失败：打印服务没有响应"},
  };
  // One viewer serves all the cases, so a failed print must leave it able to print again.
  report::PrintViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  QSignalSpy finished(&events_, &report::EventControl::print_finished);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(c.service);
    c.queues(*service_);
    // Set in every case, also to the empty name; otherwise station-b would carry over into the
    // cases that want the default printer.
    report_.set_printer_name(c.printer);
    for (const bool from_viewer : {true, false}) {
      // Cleared for each attempt, or the second would be compared with two messages.
      messages_.clear();
      QElapsedTimer clock;
      clock.start();
      EXPECT_FALSE(from_viewer ? viewer.print(false) : report_.print(false));
      EXPECT_LT(clock.elapsed(), kBlockedAtMostMs);
      EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(service_->jobs().empty());
  }
}

// A dialog run by a test's dialog runner is shown as exec() shows it.
void show(QDialog& dialog) {
  // show() returns at once, unlike exec(), so pending events are handled here before the runner
  // reads or changes the dialog.
  dialog.show();
  QCoreApplication::processEvents();
}

// The printer choice of an open print dialog, and its proposed file.
QComboBox* printer_choice(QDialog& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("printers")); }
// findChild gives null when there is no such child, so callers test the pointer first.
QLineEdit* file_box(QDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("filename")); }

TEST_F(PrintService, WithoutAPrinterOrServiceTheDialogStillPrintsToAFile) {
  struct Case {
    const char* what;
    Service service;
  };
  const Case cases[] = {{"no printer", Service::Answers}, {"stopped", Service::Stopped}, {"hangs", Service::Hangs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(c.service);
    // Read after use(), so these are the settings in force for this case; they are compared again
    // once the print is over.
    const std::string server = cupsServer();
    const int port = ippPort();
    const std::string pdf = files_.path(std::string(c.what) + ".pdf");
    QElapsedTimer clock;
    // Stays -1 if the dialog never opens, which the check for at least 0 below catches.
    qint64 until_dialog = -1;
    int dialogs = 0;
    report_.set_dialog_runner([&](QDialog& dialog) {
      ++dialogs;
      // The clock starts right before print(), so this is how long the caller waited for the
      // dialog, without the time spent inside it.
      until_dialog = clock.elapsed();
      show(dialog);
      QComboBox* printers = printer_choice(dialog);
      QLineEdit* file = file_box(dialog);
      if (!printers || !file) {
        ADD_FAILURE() << "not the print dialog";
        // The runner returns an int, so a fatal ASSERT cannot be used here; rejecting the dialog
        // ends the print without touching a null pointer.
        return static_cast<int>(QDialog::Rejected);
      }
      // Only the file is offered, and a file that can be written.
      EXPECT_EQ(printers->currentIndex(), printers->count() - 1);
      // The expected text goes through the dialog's own translation, so the check does not depend
      // on the language.
      EXPECT_EQ(printers->currentText(), QPrintDialog::tr("Print to File (PDF)"));
      const QFileInfo proposed(file->text());
      EXPECT_EQ(proposed.fileName().toStdString(), "日报表.pdf");
      EXPECT_TRUE(QFileInfo(proposed.path()).isDir() && QFileInfo(proposed.path()).isWritable())
          << file->text().toStdString();
      // The proposed path is only checked, then replaced, so the output lands in the test's
      // temporary folder.
      file->setText(QString::fromStdString(pdf));
      dialog.accept();
      return dialog.result();
    });
    messages_.clear();
    clock.start();
    EXPECT_TRUE(report_.print(true));
    EXPECT_EQ(dialogs, 1);
    EXPECT_GE(until_dialog, 0);
    EXPECT_LT(until_dialog, kBlockedAtMostMs);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(pdf_page_count(pdf), 1);
    EXPECT_NE(find_line(pdf_lines(pdf), "J20240305001"), -1);
    // The prints after it speak to the service as before.
    EXPECT_EQ(cupsServer(), server);
    EXPECT_EQ(ippPort(), port);
  }
}

// The service works when the dialog opens and fails before it is accepted, so a check made only
// before the dialog would miss the fault.
TEST_F(PrintService, AFaultWhileTheDialogIsOpenIsTold) {
  struct Case {
    const char* what;
    std::function<void(FakePrintService&)> meanwhile;
    std::string message;
  };
  const Case cases[] = {
      {"the service stops", [](FakePrintService& s) { s.stop(); }, "打印失败：打印服务没有运行"},
      {"the queue is rejected", [](FakePrintService& s) { s.set_accepting("station-test", false); },
       "打印失败：打印机 station-test 不接受打印任务"},
  };
  QSignalSpy finished(&events_, &report::EventControl::print_finished);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh service, since the first one stops its own.
    use(Service::Answers);
    service_->add_queue("station-test");
    report_.set_dialog_runner([&](QDialog& dialog) {
      show(dialog);
      QComboBox* printers = printer_choice(dialog);
      // The printer must be the current choice before the fault, or the case would not test a
      // print to that queue.
      EXPECT_TRUE(printers && printers->currentText() == QStringLiteral("station-test"));
      c.meanwhile(*service_);
      dialog.accept();
      return dialog.result();
    });
    messages_.clear();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(report_.print(true));
    EXPECT_LT(clock.elapsed(), kBlockedAtMostMs);
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    EXPECT_TRUE(service_->jobs().empty());
  }
  EXPECT_EQ(finished.count(), 0);
}

TEST_F(PrintService, PrintersAreListedWithoutWaitingLong) {
  use(Service::Answers);
  service_->add_queue("station-b");
  service_->add_queue("station-a");
  // In the service's order (cupsd sorts them; this one does not).
  EXPECT_EQ(report::installed_printer_names(), (std::vector<std::string>{"station-b", "station-a"}));

  for (const Service service : {Service::Stopped, Service::Hangs}) {
    use(service);
    QElapsedTimer clock;
    clock.start();
    // A service that is stopped or silent gives an empty list, the same as one without printers.
    EXPECT_TRUE(report::installed_printer_names().empty());
    EXPECT_LT(clock.elapsed(), kBlockedAtMostMs);
  }
}

}  // namespace
