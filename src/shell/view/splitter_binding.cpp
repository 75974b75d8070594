// Split panes: a QSplitter over the two pane containers. Dragging the bar tells the core
// where it was left; the core keeps it within its limits, lays the panes out, and the
// splitter shows the panes at the sizes the core gave them.

#include <QSplitter>
#include <cmath>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

class SplitterBinding : public ControlBinding {
 public:
  SplitterBinding(Splitter& splitter, QWidget& parent, BindingHost& host)
      : ControlBinding(splitter, new QSplitter(Qt::Vertical, &parent), host), Splitter_(splitter) {
    Bar().setChildrenCollapsible(false);
    Bar().setOpaqueResize(true);
    connect(&Bar(), &QSplitter::splitterMoved, this, [this] {
      const QList<int> sizes = Bar().sizes();
      if (sizes.size() < 2 || sizes[0] + sizes[1] <= 0) return;
      const int percent = static_cast<int>(std::lround(100.0 * sizes[0] / (sizes[0] + sizes[1])));
      Act([this, percent] { Splitter_.SetPosition(percent); });
    });
  }
  // The panes' widgets are made inside the splitter, which takes them as its panes.
  QWidget* ChildArea() const override { return Widget(); }

 private:
  QSplitter& Bar() const { return *static_cast<QSplitter*>(Widget()); }

  void ShowContent(Changes) override {
    Bar().setHandleWidth(std::max(1, PixelsOf(Splitter_.BarSize)));
    const Container* upper = Splitter_.UpperPane();
    const Container* lower = Splitter_.LowerPane();
    if (!upper || !lower) return;
    const QList<int> sizes{PixelsOf(upper->Height), PixelsOf(lower->Height)};
    if (Bar().sizes() != sizes) Bar().setSizes(sizes);
  }

  Splitter& Splitter_;
};

}  // namespace

std::unique_ptr<ControlBinding> BindSplitter(Splitter& splitter, QWidget& parent, BindingHost& host) {
  return std::make_unique<SplitterBinding>(splitter, parent, host);
}

}  // namespace pentavore
