// The Qt host's services for windows as a whole: printing a listing, pictures of windows,
// restoring a minimised window, keys sent to the application's own window, modal windows.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "shell/force_fore.h"
#include "shell/form.h"
#include "shell/image_save.h"
#include "shell/print_module.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_platform.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Drives QtPlatform through one small form, PaintedForm, whose red panel gives the picture test
// known pixels and whose key list gives the key test something to read. Qt Test runs init before
// each test function and cleanup after it, so every test starts with a fresh host and a registered
// window already on the screen. Dialogs and ShowModal block in an event loop of their own and are
// ended by a zero timer, which has to be armed before the call. The print test instead replaces
// the host's AskForPrinter hook, so nobody has to answer.
class PaintedForm : public Form {
 public:
  PaintedForm() : Form("PaintedForm") {
    SetCaption("Painted");
    ScaleWidth = 3000;
    ScaleHeight = 1500;
    // The panel covers the left half, 1500 of 3000 units, so a pixel near the left edge is red and
    // one near the right edge is not.
    Add(Panel).Move(0, 0, 1500, 1500);
    // Form colours keep red in the low byte, while captured pixels keep it in the high byte:
    // 0x000000FF here is read back as 0xFF0000.
    Panel.SetBackColour(0x000000FF);  // red
  }
  void FormKeyDown(int KeyCode) override { Keys.push_back(KeyCode); }
  Label Panel{"Panel", ""};
  std::vector<int> Keys;
};

// Closes the next modal dialog once it is up, as a person pressing Cancel.
void CancelNextDialog() {
  // The timer fires inside the dialog's own event loop, the first loop to run after this function
  // returns. It rejects one dialog only, so each blocking call needs a fresh one.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

class HostServicesTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QtPlatform> Host;
  std::unique_ptr<PaintedForm> Painted;
  QPointer<FormWindow> Window;

 private slots:
  void init() {
    Host = std::make_unique<QtPlatform>();
    Painted = std::make_unique<PaintedForm>();
    Window = new FormWindow(*Painted);
    Host->RegisterWindow(*Painted, *Window);
    Painted->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Window));
  }

  void cleanup() {
    // The form goes before the host it was registered with. Deletions put off with deleteLater are
    // then carried out here, not during the next test.
    Painted.reset();
    Host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void PrintsAListingPageByPage() {
    // A folder of this run's own: runs side by side never read each other's file.
    QTemporaryDir folder;
    const QString path = folder.filePath("listing.pdf");
    Host->AskForPrinter = [path](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      return true;
    };
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "line " + std::to_string(i) + "\r\n";
    QVERIFY(Host->ShowPrintDialog());
    const std::string failure =
        Host->PrintDocument(PrintModule::MakeListing(text, "Console", true, Host->Today()));
    QCOMPARE(QString::fromStdString(failure), QString());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(pdf.readAll());
    // The page tree's own object is /Type /Pages, and [^s] keeps it out of the count. What remains
    // is one match for each page, two for the 70 lines.
    QCOMPARE(content.count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
  }

  void ACancelledPrintDialogAnswersNo() {
    CancelNextDialog();
    QVERIFY(!Host->ShowPrintDialog());
  }

  void CancelledDialogsGiveNothing() {
    CancelNextDialog();
    QVERIFY(!Host->ShowColourDialog(0x00FFFFFF).has_value());
    CancelNextDialog();
    QVERIFY(!Host->ShowFontDialog({"Courier New", 12, true, false}).has_value());
    CancelNextDialog();
    QVERIFY(!Host->ShowOpenDialog({"Load program", "Program files (*.sas)|*.sas|All files|*.*", ""}).has_value());
    CancelNextDialog();
    QVERIFY(!Host->ShowSaveDialog({"Save program", "Program files|*.sas", ""}).has_value());
  }

  // A face that is not installed comes back under the name it was asked by.
  void KeepingTheFontsFaceKeepsItsName() {
    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    const auto chosen = Host->ShowFontDialog({"No Such Face", 12, true, false});
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(chosen->Name), QString("No Such Face"));
  }

  void TheClipboardKeepsText() {
    Host->SetClipboardText("MOV #1, R01");
    QCOMPARE(QString::fromStdString(Host->GetClipboardText()), QString("MOV #1, R01"));
  }

  void CopiesWhatTheWindowShows() {
    QVERIFY(Refreshed(*Window));
    const WindowPicture picture = ImageSave::CaptureClientArea(*Host, *Painted);
    QCOMPARE(picture.Width, Window->width());
    QCOMPARE(picture.Height, Window->height());
    QCOMPARE(picture.Pixel(10, 10), 0xFF0000u);
    QVERIFY(picture.Pixel(picture.Width - 10, 10) != 0xFF0000u);

    const QString path = ScreenshotPath("painted_form.bmp");
    QVERIFY(ImageSave::SavePictureAsBitmap(picture, path.toStdString()));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(picture.Width, picture.Height));
    // QImage gives alpha in the top byte; the mask leaves only the colour.
    QCOMPARE(saved.pixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
  }

  void BringingAMinimisedWindowForwardRestoresIt() {
    Host->SetWindowState(*Painted, WindowState::Minimised);
    QCOMPARE(Host->GetWindowState(*Painted), WindowState::Minimised);
    ForceFore::ForceForegroundWindow(*Host, *Painted);
    QCOMPARE(Host->GetWindowState(*Painted), WindowState::Normal);
    QVERIFY(Window->isVisible());
    QVERIFY(Painted->Visible());
  }

  void KeysGoToTheApplicationsActiveWindow() {
    Host->BringToForeground(*Painted);
    QVERIFY(QTest::qWaitForWindowActive(Window));
    QVERIFY(Host->IsForegroundWindow(*Painted));
    Host->SendKey(120, true);
    // The key is not delivered inside SendKey: the list is still empty here and fills once
    // QTRY_COMPARE lets events run.
    QVERIFY(Painted->Keys.empty());
    QTRY_COMPARE(Painted->Keys, std::vector<int>{120});
  }

  void AModalWindowHoldsTheCallerUntilItIsHidden() {
    Painted->Hide();
    bool wasModal = false;
    // Runs inside ShowModal's event loop, where hiding the form is what lets that call return. Had
    // ShowModal returned at once, wasModal would still be false.
    QTimer::singleShot(0, [&] {
      wasModal = QApplication::activeModalWidget() == Window;
      Painted->Hide();
    });
    Host->ShowModal(*Painted);
    QVERIFY(wasModal);
    QVERIFY(!Window->isVisible());
    QVERIFY(!Window->isModal());
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(HostServicesTests)

}  // namespace pentavore

#include "host_services_test.moc"
