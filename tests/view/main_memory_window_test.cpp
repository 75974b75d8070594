// The main memory window with processes swapped in and a block added by hand, drawn by the
// application as a person sees it.

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "memory/page_swapping.h"
#include "memory/view/memory_frames_view.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Checks that the memory form's state and its drawn picture agree, and that a mouse click travels
// back from the picture to the form. FillMemory lays out the frames through PageSwapping and the
// form's own add command; the test then reads the totals from the Qt line edits, finds a block by
// its position and clicks it. The click has to reach both the memory form and the page window of
// the process that owns the block.
class MainMemoryWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  Simulator& Sim() { return App->Sim(); }
  MemoryForm& Memory() { return *Sim().MemoryFrm; }

  // Two processes of two and three pages swapped in around a manual block of two frames.
  void FillMemory() {
    SimForm& cpu = *Sim().Cpu(0);
    NoOperatingSystem os(Memory(), 0);
    PageSwapping swapping(Sim(), os);
    cpu.CreateNewProgram("ALPHA", 0, 0, 10, 2);
    cpu.CreateNewProgram("BETA", 0, 100, 10, 3);
    for (ProcessRecord& record : Sim().ProcessTable) record.RecordKind = RecordKinds::SharedInstance;
    QVERIFY(swapping.SwapProcessIn(0));
    // Added between the two swaps, the block takes frames 2 and 3 after ALPHA's 0 and 1, so BETA
    // lies in 4 to 6.
    Memory().MemorySizeCombo.SetListIndex(1);
    Memory().AddCommandClick();
    QVERIFY(swapping.SwapProcessIn(1));
  }

 private slots:
  void init() {
    App = StartedApplication();
  }
  void cleanup() { App.reset(); }

  void ShowsTheFramesInUseAndBringsAPageForward() {
    FillMemory();
    Memory().Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(Memory()));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    QCOMPARE(window->windowTitle(), QString("Main Memory (RAM)"));
    // Seven frames are in use, 2 + 2 + 3, and 7 * 256 = 1792 bytes; the 768 bytes free are the
    // other three of ten.
    QCOMPARE(WidgetOf<QLineEdit>(*window, Memory().MemAllocatedTextBox)->text(), QString("1792"));
    QCOMPARE(WidgetOf<QLineEdit>(*window, Memory().MemFreeTextBox)->text(), QString("768"));

    QWidget* picture = window->WidgetOf(Memory().MemoryPicture);
    QVERIFY(picture);
    auto* frames = picture->findChild<MemoryFramesView*>();
    QVERIFY(frames);
    // BETA's page 1 lies in frame 5, the sixth band from the top.
    const QPoint band(frames->width() / 2, frames->height() * 11 / 20);
    // The point lies 11/20 of the way down, the middle of the sixth of ten bands, (5 + 0.5) / 10,
    // so rounding does not move it into a neighbour. The index found is kept for the checks after
    // the click.
    const int index = frames->BlockAt(band);
    QCOMPARE(Memory().AMemoryBlock[index].Caption, std::string("Size = 256 Bytes, Frame = 5, Pid = 1, Page = 1"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("main_memory_window.png")));

    QTest::mouseClick(frames, Qt::LeftButton, {}, band);
    QVERIFY(Memory().AMemoryBlock[index].Bold);
    QCOMPARE(Memory().MemoryBlockCombo.Text(), std::string("5"));
    MemoryPageForm& beta = *Sim().ProcessTable[1].DataMemoryWindow;
    QVERIFY(beta.Visible());
    QCOMPARE(beta.MemoryPageListView.Item(beta.MemoryPageListView.SelectedIndex()).Text(), std::string("PAGE 1"));
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("main_memory_window_highlighted.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(MainMemoryWindowTests)

}  // namespace pentavore

#include "main_memory_window_test.moc"
