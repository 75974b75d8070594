// Tab strips: a row of tabs over a framed body. The pages are containers of their own,
// laid over the body by the form; the strip is kept beneath its neighbours so that the
// page the core shows is drawn on top of it.

#include <QFontMetrics>
#include <QFrame>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

class TabStripWidget : public QWidget {
 public:
  explicit TabStripWidget(QWidget& parent) : QWidget(&parent), Bar(new QTabBar), Body(new QFrame) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Bar->setDrawBase(false);
    Bar->setExpanding(false);
    Body->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Bar);
    layout->addWidget(Body, 1);
    setFocusProxy(Bar);
  }
  QTabBar* Bar;
  QFrame* Body;
};

class TabStripBinding : public ControlBinding {
 public:
  TabStripBinding(TabStrip& strip, QWidget& parent, BindingHost& host)
      : ControlBinding(strip, new TabStripWidget(parent), host), Strip_(strip) {
    Widget()->lower();
    connect(Bar(), &QTabBar::currentChanged, this, [this](int index) {
      if (index >= 0) Act([this, index] { Strip_.SelectTab(index + 1); });
    });
  }

 private:
  QTabBar* Bar() const { return static_cast<TabStripWidget*>(Widget())->Bar; }

  // Every tab shows its whole caption side by side within the strip.
  QWidget& CaptionWidget() const override { return *Bar(); }
  // Measured from the captions: asking the bar for its size hint before it is shown would
  // keep it from laying out its tabs again when it is.
  bool CaptionFits() const override {
    const QTabBar& bar = *Bar();
    const QFontMetrics metrics(bar.font());
    const int space = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar) + kTabEdges;
    int needed = 0;
    for (int i = 0; i < bar.count(); ++i) needed += metrics.horizontalAdvance(bar.tabText(i)) + space;
    return needed <= Widget()->width();
  }
  static constexpr int kTabEdges = 4;

  void ShowContent(Changes) override {
    QTabBar& bar = *Bar();
    while (bar.count() > Strip_.TabCount()) bar.removeTab(bar.count() - 1);
    while (bar.count() < Strip_.TabCount()) bar.addTab(QString());
    for (int i = 0; i < Strip_.TabCount(); ++i) {
      const Tab& tab = Strip_.Tabs()[i];
      const QString caption = ToQtCaption(tab.Caption);
      if (bar.tabText(i) != caption) bar.setTabText(i, caption);
      bar.setTabToolTip(i, ToQt(tab.ToolTipText));
    }
    const int current = CurrentTab();
    if (current >= 1 && current <= bar.count()) bar.setCurrentIndex(current - 1);
  }

  // The tab drawn as current is the highlighted one (the tab of the page shown); a strip
  // without pages falls back to its selected tab.
  int CurrentTab() const {
    for (int i = 0; i < Strip_.TabCount(); ++i)
      if (Strip_.Tabs()[i].Highlighted) return i + 1;
    return Strip_.SelectedTab();
  }

  TabStrip& Strip_;
};

}  // namespace

std::unique_ptr<ControlBinding> BindTabStrip(TabStrip& strip, QWidget& parent, BindingHost& host) {
  return std::make_unique<TabStripBinding>(strip, parent, host);
}

}  // namespace pentavore
