#pragma once
// The graph pane of the resource-allocation graph window: the four ring templates with
// their arrows, labels and key, drawn from the window's graph model. A double-click on a
// label is the label's double-click.

#include <QWidget>

namespace pentavore {

class ResourceAllocGraphForm;
struct GraphRect;

class ResourceGraphView : public QWidget {
 public:
  ResourceGraphView(ResourceAllocGraphForm& Window, QWidget& Box);
  ~ResourceGraphView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QRectF PixelsOf(const GraphRect& Box) const;
  QPointF PointOf(int X, int Y) const;

  ResourceAllocGraphForm* Window_;
  int PictureSubscription_ = 0;
  int FormSubscription_ = 0;
};

// Adds the graph pane to a window when it shows the resource-allocation graph form.
void AttachResourceGraph(QWidget& Window);

}  // namespace pentavore
