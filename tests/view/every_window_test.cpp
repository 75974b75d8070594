// Every window the application has built, as a person sees it: no caption, tab or column
// header is cut off by the control that holds it, and each window's picture is saved.

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/launcher_form.h"
#include "app/simulator.h"
#include "app/variables_list_form.h"
#include "app/view/application.h"
#include "os/monitor/pcb_form.h"
#include "os/monitor/profile_windows.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

std::vector<FormWindow*> EveryWindow() {
  std::vector<FormWindow*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<FormWindow*>(widget); window && window->Model()) windows.push_back(window);
  return windows;
}

// A control the core never placed (it has no size) is never meant to be seen.
bool Placed(const QWidget& window, const QWidget& widget) {
  for (const QWidget* up = &widget; up && up != &window; up = up->parentWidget())
    if (up->size().isEmpty()) return false;
  return true;
}

// Shows every control the core keeps hidden behind other tab pages, so that all of them
// are laid out and measured.
void ShowEverything(FormWindow& window) {
  for (Control* control : window.Model()->Controls())
    if (QWidget* widget = window.WidgetOf(*control); widget && Placed(window, *widget)) widget->setVisible(true);
  for (QLayout* layout : window.findChildren<QLayout*>()) layout->activate();
}

QString Where(const QWidget& window, const QWidget& widget) {
  QString path = widget.objectName();
  for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
    if (!up->objectName().isEmpty()) path = up->objectName() + "/" + path;
  return window.windowTitle() + ": " + path;
}

// What does not show whole in one window, one line each.
QStringList CutCaptions(QWidget& window) {
  QStringList cut;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || !Placed(window, *label)) continue;
    const bool fits = label->wordWrap() ? label->minimumSizeHint().width() <= label->width() &&
                                              label->heightForWidth(label->width()) <= label->height()
                                        : label->sizeHint().width() <= label->width();
    if (!fits) cut.append(Where(window, *label) + " \"" + label->text() + "\"");
  }
  for (QGroupBox* box : window.findChildren<QGroupBox*>())
    if (box->minimumSizeHint().width() > box->width()) cut.append(Where(window, *box) + " \"" + box->title() + "\"");
  for (QTabBar* bar : window.findChildren<QTabBar*>()) {
    const int last = bar->count() - 1;
    if (last >= 0 && bar->tabRect(last).right() >= bar->width())
      cut.append(Where(window, *bar->parentWidget()) + " tabs");
  }
  for (QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
    QHeaderView& header = *tree->header();
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int column = 0; column < header.count(); ++column) {
      const QString text = tree->headerItem()->text(column);
      if (header.isSectionHidden(column) || text.isEmpty()) continue;
      if (QFontMetrics(header.font()).horizontalAdvance(text) + margins > header.sectionSize(column))
        cut.append(Where(window, *tree) + " column \"" + text + "\"");
    }
  }
  return cut;
}

class EveryWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void NoCaptionIsCutOff() {
    auto app = std::make_unique<Application>();
    app->Quit = [] {};
    app->Start();
    // The windows that nothing in the application opens yet are made here.
    LauncherForm launcher(app->Sim());
    Form1 first;
    Form2 second;
    PCBForm pcb(app->Sim());
    for (Form* form : std::initializer_list<Form*>{&launcher, &first, &second, &pcb}) app->Sim().Announce(*form);
    app->Sim().ProfileFrms.Create(1);  // a profile window and its charts
    QStringList cut;
    for (FormWindow* window : EveryWindow()) {
      window->Model()->Show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QVERIFY(Refreshed(*window));
      QVERIFY(SaveWidgetPicture(*window, ScreenshotPath(QString::fromStdString("window_" + window->Model()->Name() + ".png"))));
      ShowEverything(*window);
      cut += CutCaptions(*window);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
  }

  // Code set in "Courier New" lines up in columns whatever face stands in for it here.
  void CodeFacesAreFixedPitch() {
    auto app = StartedApplication();
    QStringList proportional;
    int asked = 0;
    for (FormWindow* window : EveryWindow()) {
      window->Model()->Show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QVERIFY(Refreshed(*window));
      for (Control* control : window->Model()->Controls()) {
        QWidget* widget = control->FontName == "Courier New" ? window->WidgetOf(*control) : nullptr;
        if (!widget) continue;
        ++asked;
        const QFontMetricsF metrics(widget->font());
        if (metrics.horizontalAdvance(QLatin1Char('i')) != metrics.horizontalAdvance(QLatin1Char('W')))
          proportional.append(Where(*window, *widget) + " " + QFontInfo(widget->font()).family());
      }
    }
    QVERIFY(asked >= 3);
    QVERIFY2(proportional.isEmpty(), qPrintable(proportional.join('\n')));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(EveryWindowTests)

}  // namespace pentavore

#include "every_window_test.moc"
