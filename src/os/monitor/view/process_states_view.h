#pragma once
// The picture of the process-states window: the READY slots, the CPU areas with their
// pictures, the waiting area, the bin, the key and every process shape, painted from the
// window's model. Presses, moves and releases on a shape drive the model's drag and drop.

#include <QWidget>
#include <cstdint>

namespace pentavore {

class ReadyQueueForm;

class ProcessStatesView : public QWidget {
 public:
  ProcessStatesView(ReadyQueueForm& Window, QWidget& Box);
  ~ProcessStatesView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointF PixelOf(int X, int Y) const;
  QRectF PixelsOf(int Left, int Top, int Width, int Height) const;
  QPoint TwipsOf(const QPointF& Pixel) const;
  void PaintAreas(QPainter& Painter) const;
  void PaintPictures(QPainter& Painter) const;
  void PaintShapes(QPainter& Painter) const;
  void ShowPointer();

  ReadyQueueForm* Window_;
  int PictureSubscription_ = 0;
  int FormSubscription_ = 0;
  bool Dragging_ = false;
  QPoint DragAt_;          // where the dragged shape's grab point is now, in twips
  int16_t FocusPid_ = -1;  // the shape last pressed, which hears F1
};

// Adds the picture to a window when it shows a process-states form.
void AttachProcessStates(QWidget& Window);

}  // namespace pentavore
