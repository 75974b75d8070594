// Balloon help on the screen: resting the mouse on a list shows its tip with the bold
// title after the tip's delay; the tip's text is never read as markup; a destroyed tip
// shows no more.

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <memory>

#include "shell/c_tooltip.h"
#include "shell/form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class ListForm : public Form {
 public:
  ListForm() : Form("ListForm") {
    SetCaption("List");
    ScaleWidth = 4500;
    ScaleHeight = 3000;
    Add(Instructions).Move(0, 0, 4500, 3000);
    Instructions.AddItem("ADD R01, R02");
  }
  ListView Instructions{"Instructions", {{"INSTRUCTION", "Instruction", 3000}}};
};

class BalloonTipTests : public QObject {
  Q_OBJECT

 private slots:
  void RestingOnTheListShowsItsBalloon() {
    auto form = std::make_unique<ListForm>();
    auto* window = new FormWindow(*form);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CTooltip tip;
    tip.style = 1;
    tip.SetIcon(1);
    tip.SetTitle("Help");
    tip.SetTipText("Adds <R01> to R02");
    tip.DelayTime = 30;
    tip.Create(form->Instructions);
    QVERIFY(Refreshed(*window));

    QWidget* viewport = WidgetOf<QTreeWidget>(*window, form->Instructions)->viewport();
    QTest::mouseMove(viewport, QPoint(40, 20));
    QTest::mouseMove(viewport, QPoint(50, 25));
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains("<b>Help</b>"));
    QVERIFY(QToolTip::text().contains("Adds &lt;R01&gt; to R02"));

    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    tip.Destroy();
    QVERIFY(Refreshed(*window));
    QTest::mouseMove(viewport, QPoint(60, 30));
    QTest::qWait(100);
    QVERIFY(!QToolTip::isVisible());
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(BalloonTipTests)

}  // namespace pentavore

#include "balloon_tip_test.moc"
