/*
 * Draws the resource-allocation graph from the form's DeadlockGraph and passes double-clicks back
 * in the model's twips. Each paint asks the graph for its lines, shapes and labels anew, so
 * nothing drawn is kept here, and a change of GraphPicture only has to schedule a repaint. Window_
 * turns null once the form reports its end; painting then stops after the ground, and
 * double-clicks are ignored.
 */
#include "os/monitor/view/resource_graph_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "os/monitor/resource_alloc_graph_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {

ResourceGraphView::ResourceGraphView(ResourceAllocGraphForm& Window, QWidget& Box) : QWidget(&Box), Window_(&Window) {
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  PictureSubscription_ = Window.GraphPicture.Subscribe([this](Control&, Change) { update(); });
  FormSubscription_ = Window.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Window_ = nullptr;
  });
}

ResourceGraphView::~ResourceGraphView() {
  // With the form still there, both callbacks must be removed, as they use this widget.
  if (!Window_) return;
  Window_->GraphPicture.Unsubscribe(PictureSubscription_);
  Window_->Unsubscribe(FormSubscription_);
}

// The model is in twips of the whole picture; the picture fills this widget.
QPointF ResourceGraphView::PointOf(int X, int Y) const {
  // The cast keeps the fraction: an X of half kWidth falls in the middle even when the widget is
  // narrower than kWidth.
  return QPointF(X * static_cast<double>(width()) / DeadlockGraph::kWidth,
                 Y * static_cast<double>(height()) / DeadlockGraph::kHeight);
}

QRectF ResourceGraphView::PixelsOf(const GraphRect& Box) const {
  return QRectF(PointOf(Box.Left, Box.Top), PointOf(Box.Left + Box.Width, Box.Top + Box.Height));
}

void ResourceGraphView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), ColourOf(GraphColours::Pane));
  if (!Window_) return;
  const DeadlockGraph& graph = Window_->Graph;
  const double scale = static_cast<double>(width()) / DeadlockGraph::kWidth * 15.0;  // pixels per 15 twips
  for (const GraphLine& line : graph.Lines()) {
    // At scale 1 a line of Width 3 gets a pen of 3 * 1 / 1.5 = 2 pixels. The floor of 1 keeps
    // arrows visible in a small window.
    painter.setPen(QPen(ColourOf(line.Colour), std::max(1.0, line.Width * scale / 1.5)));
    painter.drawLine(PointOf(line.X1, line.Y1), PointOf(line.X2, line.Y2));
  }
  std::vector<GraphShape> shapes = graph.Shapes();
  // The key's shapes join the copied list so that one loop paints both alike.
  for (const GraphShape& shape : graph.KeyShapes()) shapes.push_back(shape);
  for (const GraphShape& shape : shapes) {
    painter.setPen(QPen(ColourOf(shape.Outline), 1));
    painter.setBrush(ColourOf(shape.Fill));
    if (shape.Kind == GraphShapeKind::ProcessCircle)
      painter.drawEllipse(PixelsOf(shape.Box));
    else
      painter.drawRect(PixelsOf(shape.Box));
  }
  QFont font = painter.font();
  font.setPointSizeF(8 * DesignFontScale(font));
  std::vector<GraphLabel> labels = graph.Labels();
  for (const GraphLabel& label : graph.KeyLabels()) labels.push_back(label);
  for (const GraphLabel& label : labels) {
    // Captions of the graph are bold and the three of the key are plain. They are told apart by
    // their text, so a reworded key caption must change here too.
    font.setBold(label.Caption != "Key:" && label.Caption != "Process" && label.Caption != "Resource");
    painter.setFont(font);
    // The shape loop leaves its last outline colour in the pen, so the text needs its own.
    painter.setPen(Qt::black);
    painter.drawText(PixelsOf(label.Box), Qt::AlignCenter, ToQt(label.Caption));
  }
}

void ResourceGraphView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Without a size the scaling below would divide by zero.
  if (!Window_ || width() <= 0 || height() <= 0) return;
  const QPointF at = event->position();
  const int x = static_cast<int>(std::lround(at.x() * DeadlockGraph::kWidth / width()));
  const int y = static_cast<int>(std::lround(at.y() * DeadlockGraph::kHeight / height()));
  FormWindow::PerformIn(*this, [graph = Window_, x, y] { graph->GraphPictureDblClick(x, y); });
}

void AttachResourceGraph(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window) return;
  auto* graph = dynamic_cast<ResourceAllocGraphForm*>(window->Model());
  if (!graph) return;
  // Being a child of the box, the view is deleted with it.
  if (QWidget* box = window->WidgetOf(graph->GraphPicture)) new ResourceGraphView(*graph, *box);
}

}  // namespace pentavore
