// The window builder on a small form: a person's actions reach the form's handlers, the
// form's changes reach the widgets after one deferred refresh, and the window follows
// the form's caption, visibility, size and lifetime.

#include "shell/view/form_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shell/form.h"
#include "shell/window_services.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Puts a small form in a FormWindow and checks the traffic both ways. Input on a widget runs the
// form's handlers, which append a line to Events; changes made on the form wait for a refresh
// before the widgets show them, while caption, size and visibility pass to the window at once.
// Form coordinates are twips, 15 to a pixel. A test starts with a visible window and an empty
// event log, and the form's destruction must take the window with it.
class SampleForm : public Form {
 public:
  Frame OptionsFrame{"OptionsFrame", "OPTIONS"};
  Button GoCommand{"GoCommand", "GO"};
  CheckBox TraceCheck{"TraceCheck", "TRACE"};
  ComboBox SpeedCombo{"SpeedCombo", {"SLOW", "FAST"}};
  Frame PagesFrame{"PagesFrame", "PAGES"};
  TabStrip PageTabStrip{"PageTabStrip",
                        {{"First", "FIRST", "The first page"}, {"Second", "SECOND", "The second page"}}};
  // The two pages share one name and are told apart by their index.
  std::array<PictureBox, 2> Page{PictureBox{"Page", 0}, PictureBox{"Page", 1}};
  Label FirstPageLabel{"FirstPageLabel", "On the first page"};
  Label SecondPageLabel{"SecondPageLabel", "On the second page"};
  // Widths are in twips, and a width of 0 hides the column: 1200 gives 80 pixels, 0 gives no
  // column on the screen.
  ListView ItemsListView{"ItemsListView", {{"NAME", "Name", 1500}, {"VALUE", "Value", 1200}, {"HIDDEN", "Hidden", 0}}};

  // Every event the form received, in order.
  std::vector<std::string> Events;
  // As a QStringList the log can be compared in one QCOMPARE, which names the first entry that
  // differs.
  QStringList Received() const {
    QStringList received;
    for (const auto& event : Events) received.append(QString::fromStdString(event));
    return received;
  }

  SampleForm() : Form("SampleForm") {
    SetCaption("Sample");
    ScaleWidth = 8400;
    ScaleHeight = 5400;
    // Positions count from the parent's corner, not the form's: GoCommand at 120, 300 inside this
    // frame sits at pixel 8, 20 of the frame.
    Add(OptionsFrame).Move(120, 120, 3600, 2400);
    Add(GoCommand, &OptionsFrame).Move(120, 300, 1200, 375);
    Add(TraceCheck, &OptionsFrame).Move(1500, 300, 1500, 375);
    Add(SpeedCombo, &OptionsFrame).Move(120, 900, 1800, 375);
    Add(PagesFrame).Move(3900, 120, 4380, 2400);
    Add(PageTabStrip, &PagesFrame).Move(120, 240, 4140, 2040);
    PageTabStrip.Pages = &PagesFrame;
    // Both pages take the same rectangle, so one of them has to be hidden for the other to be
    // seen.
    for (auto& page : Page) Add(page, &PagesFrame).Move(180, 660, 4020, 1560);
    Add(FirstPageLabel, &Page[0]).Move(120, 120, 3000, 300);
    Add(SecondPageLabel, &Page[1]).Move(120, 120, 3000, 300);
    Add(ItemsListView).Move(120, 2640, 8160, 2640);
    ItemsListView.CheckBoxes = true;
    for (const char* name : {"R00", "R01", "R02"}) ItemsListView.AddItem(name);

    // The handlers capture this, so the form must stay at one address; the tests keep it behind a
    // unique_ptr.
    GoCommand.Click = [this] { Events.push_back("GoCommandClick"); };
    TraceCheck.Click = [this] { Events.push_back("TraceCheckClick"); };
    SpeedCombo.Click = [this] { Events.push_back("SpeedComboClick"); };
    PageTabStrip.Click = [this] {
      Events.push_back("PageTabStripClick");
      // The strip's click changes the selected tab, and this call makes the page visibility follow
      // it.
      SupportModule::SelectTabPage(PageTabStrip, PagesFrame, *this);
    };
    ItemsListView.Click = [this] { Events.push_back("ItemsListViewClick"); };
    ItemsListView.DblClick = [this] { Events.push_back("ItemsListViewDblClick"); };
    // The row number goes into the log so that a test can tell which row raised the event.
    ItemsListView.ItemClick = [this](int row) { Events.push_back("ItemsListViewItemClick " + std::to_string(row)); };
    ItemsListView.ItemCheck = [this](int row) { Events.push_back("ItemsListViewItemCheck " + std::to_string(row)); };
    ItemsListView.ColumnClick = [this](int column) {
      Events.push_back("ItemsListViewColumnClick " + std::to_string(column));
    };
    // The first selections come after the handlers are set, because they raise Click: SelectTab(1)
    // runs the handler above, which leaves the first page visible and the second hidden.
    SpeedCombo.SetListIndex(0);
    PageTabStrip.SelectTab(1);
    // Drops the events of the set-up, so a test sees just what it caused itself.
    Events.clear();
  }
};

using EventList = QStringList;

class FormWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SampleForm> Sample;
  // The test makes the window but does not delete it. The QPointer turns null when the window is
  // destroyed, which lets the tests check its lifetime.
  QPointer<FormWindow> Window;

  template <typename W>
  W* WidgetOf(const Control& control) const {
    // The namespace is spelled out because the member of the same name hides the free function;
    // Refreshed below needs it too.
    return pentavore::WidgetOf<W>(*Window, control);
  }
  // The caption a button shows.
  QString CaptionOf(const Button& button) const { return WidgetOf<QLabel>(button)->text(); }
  bool Refreshed() const { return pentavore::Refreshed(*Window); }

 private slots:
  void init() {
    Sample = std::make_unique<SampleForm>();
    // The window is built while the form is still hidden, and the form's Show then brings it up.
    Window = new FormWindow(*Sample);
    Sample->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Window));
  }

  void cleanup() {
    Sample.reset();
    // The window is deleted by a deferred event, which would otherwise wait for an event loop.
    // Sending it here ends the window before the next test builds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Window.isNull());
  }

  void PlacesControlsFromTheirTwips() {
    // 8400 / 15 = 560 and 5400 / 15 = 360.
    QCOMPARE(Window->size(), QSize(560, 360));
    QCOMPARE(Window->WidgetOf(Sample->GoCommand)->geometry(), QRect(8, 20, 80, 25));
    QCOMPARE(Window->WidgetOf(Sample->GoCommand)->parentWidget(), Window->WidgetOf(Sample->OptionsFrame));
    QCOMPARE(WidgetOf<QGroupBox>(Sample->OptionsFrame)->title(), QString("OPTIONS"));
    auto* list = WidgetOf<QTreeWidget>(Sample->ItemsListView);
    // The first column's twips are its text's: the rows' check boxes have room beside it.
    QVERIFY(list->columnWidth(0) >= 100 + list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list));
    QCOMPARE(list->columnWidth(1), 80);
    QVERIFY(list->isColumnHidden(2));
    QCOMPARE(list->topLevelItemCount(), 3);
    QVERIFY(Window->WidgetOf(Sample->Page[0])->isVisible());
    QVERIFY(!Window->WidgetOf(Sample->Page[1])->isVisible());
  }

  void ButtonsAndListsRaiseTheFormsEvents() {
    QTest::mouseClick(WidgetOf<QPushButton>(Sample->GoCommand), Qt::LeftButton);
    QTest::mouseClick(WidgetOf<QCheckBox>(Sample->TraceCheck), Qt::LeftButton);
    // The combo box starts on entry 0, so one step down selects entry 1, "FAST".
    QTest::keyClick(WidgetOf<QComboBox>(Sample->SpeedCombo), Qt::Key_Down);
    QCOMPARE(Sample->Received(), (EventList{"GoCommandClick", "TraceCheckClick", "SpeedComboClick"}));
    QCOMPARE(Sample->TraceCheck.Value(), 1);
    QCOMPARE(Sample->SpeedCombo.ListIndex(), 1);
  }

  void ClickingATabShowsItsPage() {
    QTabBar* bar = WidgetOf<QTabBar>(Sample->PageTabStrip);
    QCOMPARE(bar->tabToolTip(1), QString("The second page"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(Sample->Received(), (EventList{"PageTabStripClick"}));
    // The form counts tabs from 1 and Qt from 0, so the second tab is 2 here and 1 in the bar. The
    // selection is known at once; the pages wait for the refresh.
    QCOMPARE(Sample->PageTabStrip.SelectedTab(), 2);
    QVERIFY(Refreshed());
    QVERIFY(Window->WidgetOf(Sample->Page[1])->isVisible());
    QVERIFY(!Window->WidgetOf(Sample->Page[0])->isVisible());
    QCOMPARE(bar->currentIndex(), 1);
  }

  void ListViewRowsRaiseTheirEvents() {
    auto* list = WidgetOf<QTreeWidget>(Sample->ItemsListView);
    const QPoint row1 = list->visualItemRect(list->topLevelItem(1)).center();
    // Item rectangles are in viewport coordinates, and the mouse events have to go to the viewport
    // as well.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    QCOMPARE(Sample->ItemsListView.SelectedIndex(), 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1);
    QHeaderView* header = list->header();
    // Five pixels in from the left edge of section 1 lands inside its heading rather than on the
    // border between two columns.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    // A check state set from code raises the same event as a person's click on the box, and the
    // form's row has the new state without a refresh.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(Sample->ItemsListView.Item(0).Checked, true);
    // The single click gives ItemClick before Click, and the double click adds nothing but
    // DblClick.
    const EventList expected{"ItemsListViewItemClick 1", "ItemsListViewClick", "ItemsListViewDblClick",
                             "ItemsListViewColumnClick 1", "ItemsListViewItemCheck 0"};
    QCOMPARE(Sample->Received(), expected);
  }

  // The widgets show the core's changes only after the deferred refresh, and showing
  // them raises none of the form's events again.
  void CoreChangesShowAfterTheRefresh() {
    Sample->GoCommand.SetCaption("STOP & GO");
    Sample->GoCommand.Move(240, 600, 1500, 450);
    Sample->GoCommand.SetEnabled(false);
    Sample->TraceCheck.SetValue(1);
    Sample->SpeedCombo.SetListIndex(1);
    Sample->PageTabStrip.SelectTab(2);
    Sample->ItemsListView.SetCell(2, "VALUE", "42");
    // Red is the low byte of the form's colours, so 0x0000FF must come out as QColor(255, 0, 0).
    Sample->ItemsListView.SetItemStyle(2, 0x0000FF, true);
    Sample->ItemsListView.SetSelectedIndex(2);
    Sample->ItemsListView.SetColumnWidth("HIDDEN", 900);
    auto* button = WidgetOf<QPushButton>(Sample->GoCommand);
    // No event loop has run since the changes, so the widget still has its old caption.
    QCOMPARE(CaptionOf(Sample->GoCommand), QString("GO"));

    QVERIFY(Refreshed());
    // The ampersand has to be shown as a character, not taken as the mark of a shortcut key.
    QCOMPARE(CaptionOf(Sample->GoCommand), QString("STOP & GO"));
    QCOMPARE(button->geometry(), QRect(16, 40, 100, 30));
    QVERIFY(!button->isEnabled());
    QCOMPARE(WidgetOf<QCheckBox>(Sample->TraceCheck)->checkState(), Qt::Checked);
    QCOMPARE(WidgetOf<QComboBox>(Sample->SpeedCombo)->currentText(), QString("FAST"));
    QVERIFY(Window->WidgetOf(Sample->Page[1])->isVisible());
    auto* list = WidgetOf<QTreeWidget>(Sample->ItemsListView);
    QTreeWidgetItem* row = list->topLevelItem(2);
    QCOMPARE(row->text(1), QString("42"));
    QCOMPARE(row->foreground(1).color(), QColor(255, 0, 0));
    QVERIFY(row->font(0).bold());
    QCOMPARE(list->currentItem(), row);
    QVERIFY(!list->isColumnHidden(2));
    // 900 / 15 = 60; a width above zero also brings the hidden column back.
    QCOMPARE(list->columnWidth(2), 60);
    // These three come from the setters themselves, which raise Click as a person's action does. A
    // fourth entry would mean that the refresh had sent a change back to the form.
    QCOMPARE(Sample->Received(), (EventList{"TraceCheckClick", "SpeedComboClick", "PageTabStripClick"}));
  }

  void ManyChangesCostOneRefresh() {
    // Clears whatever the set-up left waiting, so that the count below covers this test's changes
    // alone.
    QVERIFY(Refreshed());
    const int before = Window->RefreshCount();
    for (int i = 0; i < 500; ++i) {
      Sample->ItemsListView.AddItem("X" + std::to_string(i));
      Sample->GoCommand.SetCaption(std::to_string(i));
      Sample->TraceCheck.SetValue(i % 2);
    }
    QVERIFY(Refreshed());
    // 1500 changes in one run of code share a single refresh, which shows the last state: 3 + 500
    // rows and the caption 499.
    QCOMPARE(Window->RefreshCount(), before + 1);
    QCOMPARE(WidgetOf<QTreeWidget>(Sample->ItemsListView)->topLevelItemCount(), 503);
    QCOMPARE(CaptionOf(Sample->GoCommand), QString("499"));

    // A hidden window keeps its changes until it is shown again.
    Sample->Hide();
    Sample->GoCommand.SetCaption("LATER");
    // Two spacings leave time for a refresh to happen if one had been scheduled for the hidden
    // window.
    QTest::qWait(2 * FormWindow::kRefreshSpacingMs);
    QCOMPARE(Window->RefreshCount(), before + 1);
    Sample->Show();
    // Show brings the widgets up to date before it returns, so nothing is waited for here.
    QCOMPARE(CaptionOf(Sample->GoCommand), QString("LATER"));
  }

  // A CPU running at full speed changes its controls far more often than a screen
  // can show; the window refreshes at most at the display rate.
  void RefreshesKeepToTheDisplayRate() {
    QVERIFY(Refreshed());
    const int before = Window->RefreshCount();
    int step = 0;
    QTimer run;
    // A timer with interval 0 fires on every pass of the event loop, and the growing number makes
    // each call a real change.
    connect(&run, &QTimer::timeout, [&] { Sample->ItemsListView.SetCell(0, "VALUE", std::to_string(++step)); });
    run.start(0);
    const int runMs = 10 * FormWindow::kRefreshSpacingMs;
    QTest::qWait(runMs);
    run.stop();
    QVERIFY(step > 0);
    // Ten spacings allow ten refreshes, and one more for a refresh right at the start: 11 at most,
    // however many steps were made.
    QVERIFY(Window->RefreshCount() - before <= runMs / FormWindow::kRefreshSpacingMs + 1);
  }

  void WindowFollowsTheForm() {
    Sample->SetCaption("Renamed");
    QCOMPARE(Window->windowTitle(), QString("Renamed"));

    Window->resize(600, 400);
    // The window's size reaches the form with the resize event, which may come later, hence the
    // retry: 600 * 15 = 9000.
    QTRY_COMPARE(Sample->ScaleWidth, 9000);
    QCOMPARE(Sample->ScaleHeight, 6000);
    Sample->Resize(7500, 4500);
    QCOMPARE(Window->size(), QSize(500, 300));

    // Closing hides the form and keeps both objects, so the same window can be shown again.
    Window->close();
    QVERIFY(!Sample->Visible());
    QVERIFY(!Window->isVisible());
    Sample->Show();
    QVERIFY(Window->isVisible());
  }

  // A handler may destroy the form whose widget raised it; the window then goes too,
  // and its widgets no longer reach the form.
  void WindowGoesWithItsForm() {
    // The button belongs to the window and goes with it, so it is held by a QPointer rather than a
    // plain pointer.
    QPointer<QPushButton> button = WidgetOf<QPushButton>(Sample->GoCommand);
    Sample->GoCommand.Click = [this] { Sample.reset(); };
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!Sample);
    // The window must outlast the click, for its button is still delivering the event when the
    // form is destroyed. It is hidden and has no model until the deferred delete runs.
    QVERIFY(!Window.isNull());
    QVERIFY(!Window->isVisible());
    QCOMPARE(Window->Model(), nullptr);
    // The second click finds no form behind the button; a connection left in place would call into
    // a destroyed object.
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Window.isNull());
  }

  void SavesItsPictureInTheFormatOfTheExtension() {
    // This change is left waiting on purpose: there is no Refreshed call in the test, and the last
    // comparison expects the cell on the widget once the pictures are saved.
    Sample->ItemsListView.SetCell(0, "VALUE", "1234");
    QTemporaryDir folder;
    for (const char* name : {"sample_form.png", "sample_form.bmp"}) {
      const QString path = folder.filePath(name);
      QVERIFY(SaveWidgetPicture(*Window, path));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray start = file.read(4);
      // A BMP file begins with the letters BM and a PNG file does not, so the two sides agree for
      // both names: true for the first format, false for the second.
      QCOMPARE(start.startsWith("BM"), QString(name).endsWith(".bmp"));
      QCOMPARE(QImage(path).size(), Window->size());
    }
    QCOMPARE(WidgetOf<QTreeWidget>(Sample->ItemsListView)->topLevelItem(0)->text(1), QString("1234"));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(FormWindowTests)

}  // namespace pentavore

#include "form_window_test.moc"
