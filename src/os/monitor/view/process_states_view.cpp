/*
 * Paints the process-states model into a widget that fills its box, and turns presses, moves,
 * releases and F1 into calls on that model. The model works in twips, so PixelOf scales what is
 * drawn and TwipsOf scales pointer positions back. A press starts a drag only if the model agrees;
 * moves then update DragAt_, and a release inside the widget hands the drop to the model. Window_
 * turns null when the form reports its end, so each event handler tests it before use.
 */
#include "os/monitor/view/process_states_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "os/monitor/ready_queue_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

namespace Picture = ProcessStatesPicture;

constexpr uint32_t kPane = 0xFFFFFF, kOutline = 0x000000, kSlotOutline = 0x808080, kChip = 0x404040,
                   kChipLit = 0x00C000, kWaitingDot = 0xFF8000, kBin = 0x606060;

}  // namespace

ProcessStatesView::ProcessStatesView(ReadyQueueForm& Window, QWidget& Box) : QWidget(&Box), Window_(&Window) {
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  // Without click focus the widget would not receive the F1 key press after a shape is pressed.
  setFocusPolicy(Qt::ClickFocus);
  // Move events then come only while a button is held, which is all a drag needs.
  setMouseTracking(false);
  // update() only schedules a repaint, so several changes in a row can end in one paint.
  PictureSubscription_ = Window.StatePicture.Subscribe([this](Control&, Change) { update(); });
  FormSubscription_ = Window.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Window_ = nullptr;
  });
}

ProcessStatesView::~ProcessStatesView() {
  // A form that went first leaves nothing to unsubscribe from. Otherwise both subscriptions must
  // end here, as their callbacks use this widget.
  if (!Window_) return;
  Window_->StatePicture.Unsubscribe(PictureSubscription_);
  Window_->Unsubscribe(FormSubscription_);
}

// The model is in twips of the whole picture; the picture fills this widget.
QPointF ProcessStatesView::PixelOf(int X, int Y) const {
  // The cast makes the division fractional: an X of half kWidth lands exactly in the middle of the
  // widget at any size.
  return QPointF(X * static_cast<double>(width()) / Picture::kWidth, Y * static_cast<double>(height()) / Picture::kHeight);
}

QRectF ProcessStatesView::PixelsOf(int Left, int Top, int Width, int Height) const {
  // Both corners are scaled, not the size, so areas that touch in twips also touch in pixels.
  return QRectF(PixelOf(Left, Top), PixelOf(Left + Width, Top + Height));
}

QPoint ProcessStatesView::TwipsOf(const QPointF& Pixel) const {
  // A widget without size would divide by zero below; it answers the point 0, 0.
  if (width() <= 0 || height() <= 0) return {};
  return QPoint(static_cast<int>(std::lround(Pixel.x() * Picture::kWidth / width())),
                static_cast<int>(std::lround(Pixel.y() * Picture::kHeight / height())));
}

void ProcessStatesView::PaintAreas(QPainter& Painter) const {
  const auto box = [this](const Picture::Area& area) { return PixelsOf(area.Left, area.Top, area.Width, area.Height); };
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(ColourOf(kOutline), 1));
  Painter.drawRect(box(Picture::kReadyStateShape));
  Painter.setPen(QPen(ColourOf(kSlotOutline), 1, Qt::DashLine));
  for (int slot = 0; slot < Picture::kSlotCount; ++slot) Painter.drawRect(box(Picture::Slot(slot)));
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    const bool active = Window_->CPUShapeActive(cpuNo);
    Painter.setPen(QPen(ColourOf(active ? Picture::kActiveBorder : Picture::kInactiveBorder), 2));
    Painter.setBrush(ColourOf(active ? Picture::kActiveFill : Picture::kInactiveFill));
    Painter.drawRect(box(Picture::kRunningStateShape[static_cast<size_t>(cpuNo)]));
  }
  Painter.setPen(QPen(ColourOf(kOutline), 1));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawEllipse(box(Picture::kWaitingStateShape));
  Painter.setBrush(ColourOf(kBin));
  Painter.drawRect(box(Picture::kBinShape));
  // The two samples of the key reuse the fill and border colours of the CPU areas above, so both
  // change together.
  Painter.setBrush(ColourOf(Picture::kActiveFill));
  Painter.setPen(QPen(ColourOf(Picture::kActiveBorder), 2));
  Painter.drawRect(box(Picture::kActiveCPUShape));
  Painter.setBrush(ColourOf(Picture::kInactiveFill));
  Painter.setPen(QPen(ColourOf(Picture::kInactiveBorder), 2));
  Painter.drawRect(box(Picture::kInactiveCPUShape));
  QFont font = Painter.font();
  for (const Picture::Caption& caption : Picture::kCaptions) {
    font.setPointSizeF(8 * DesignFontScale(font));
    font.setBold(caption.Bold);
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    // The length is passed along with the data, so the caption text needs no terminating zero.
    Painter.drawText(PixelsOf(caption.Left, caption.Top, caption.Width, caption.Height), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromLatin1(caption.Text.data(), static_cast<int>(caption.Text.size())));
  }
}

// A CPU's picture is a chip whose lit pin walks round with the frame; the waiting picture
// is a row of dots that fill one by one.
void ProcessStatesView::PaintPictures(QPainter& Painter) const {
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    if (!Window_->CPUMovieVisible(cpuNo)) continue;
    const Picture::Point at = Picture::kCPUMovieImage[static_cast<size_t>(cpuNo)];
    Painter.setPen(QPen(ColourOf(kOutline), 1));
    Painter.setBrush(ColourOf(kChip));
    Painter.drawRect(PixelsOf(at.X + 150, at.Y + 120, Picture::kMovieWidth - 300, Picture::kMovieHeight - 240));
    // A picture number below 1 counts as 1, so a visible chip has its first pin lit even before
    // the movie has advanced.
    const int frame = std::max<int>(1, Window_->CPUMoviePicture(cpuNo));
    for (int pin = 1; pin <= Picture::kCPUMovieFrames; ++pin) {
      Painter.setBrush(ColourOf(pin == frame ? kChipLit : kChip));
      // Pins are 90 twips wide at steps of 130, which leaves gaps of 40: pin 3 starts at 150 + 2 *
      // 130 = 410 from the picture's left. Each pin is drawn twice, above and below the chip, and
      // both light together.
      Painter.drawRect(PixelsOf(at.X + 150 + (pin - 1) * 130, at.Y, 90, 100));
      Painter.drawRect(PixelsOf(at.X + 150 + (pin - 1) * 130, at.Y + Picture::kMovieHeight - 100, 90, 100));
    }
  }
  if (!Window_->WaitingMovieVisible()) return;
  const Picture::Area area = Picture::kWaitingMovieImage;
  const int frame = std::max<int>(1, Window_->WaitingMovieFrame());
  Painter.setPen(QPen(ColourOf(kOutline), 1));
  for (int dot = 1; dot <= Picture::kWaitingMovieFrames; ++dot) {
    // Dots up to the frame are filled: frame 2 fills dots 1 and 2 and leaves the rest hollow.
    Painter.setBrush(dot <= frame ? QBrush(ColourOf(kWaitingDot)) : QBrush(Qt::NoBrush));
    Painter.drawEllipse(PixelsOf(area.Left + (dot - 1) * 160, area.Top + 240, 130, 130));
  }
}

void ProcessStatesView::PaintShapes(QPainter& Painter) const {
  // Pairs sort by DrawOrder first and by pid when that is equal, so the shape with the highest
  // DrawOrder is painted last and lies on top.
  std::vector<std::pair<int64_t, int16_t>> order;
  const auto& shapes = Window_->ProcessShapes();
  for (int16_t pid = 0; pid < static_cast<int16_t>(shapes.size()); ++pid)
    if (const ProcessShape* shape = Window_->ShapeOf(pid); shape && shape->Visible)
      order.emplace_back(shape->DrawOrder, pid);
  std::sort(order.begin(), order.end());
  QFont font = Painter.font();
  font.setPointSizeF(8 * DesignFontScale(font));
  font.setBold(true);
  Painter.setFont(font);
  for (const auto& [drawOrder, pid] : order) {
    const ProcessShape& shape = *Window_->ShapeOf(pid);
    const QRectF place = PixelsOf(shape.Left, shape.Top, Picture::kShapeWidth, Picture::kShapeHeight);
    Painter.setPen(QPen(ColourOf(kOutline), 1));
    Painter.setBrush(ColourOf(shape.Colour));
    Painter.drawRect(place);
    Painter.drawText(place, Qt::AlignCenter, ToQt(shape.Caption));
  }
  // The dragged outline comes after all the shapes so that none covers it.
  if (!Dragging_) return;
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(ColourOf(kOutline), 2, Qt::DotLine));
  // Taking off the grab offset keeps the outline under the pointer where the shape was gripped:
  // with DragAt_ at 1000 and DragStartX at 100, its left edge is at 900.
  Painter.drawRect(PixelsOf(DragAt_.x() - Window_->DragStartX, DragAt_.y() - Window_->DragStartY, Picture::kShapeWidth,
                            Picture::kShapeHeight));
}

void ProcessStatesView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), ColourOf(kPane));
  // The pane is already filled here, so a widget that outlives its form shows a blank ground.
  if (!Window_) return;
  PaintAreas(painter);
  PaintPictures(painter);
  // Shapes go last because they lie on the slots and CPU areas.
  PaintShapes(painter);
}

void ProcessStatesView::ShowPointer() {
  if (Dragging_ && Window_ && Window_->Pointer() == DragPointer::NoDrop)
    setCursor(Qt::ForbiddenCursor);
  else
    unsetCursor();
}

void ProcessStatesView::mousePressEvent(QMouseEvent* event) {
  if (!Window_) return;
  const QPoint at = TwipsOf(event->position());
  // Drops a drag whose release never arrived, before this press is judged.
  Dragging_ = false;
  const int16_t pid = Window_->ShapeAt(at.x(), at.y());
  const ProcessShape* shape = Window_->ShapeOf(pid);
  // A press beside the shapes ends here and leaves FocusPid_ alone, so F1 still goes to the shape
  // pressed before.
  if (!shape) return;
  FocusPid_ = pid;
  // The model gets the grab point relative to the shape's top left corner, not to the picture.
  Window_->ProcessShapeMouseDown(pid, at.x() - shape->Left, at.y() - shape->Top);
  // Window_ is tested again because it turns null if the form goes during the call above.
  if (!Window_ || !Window_->Dragging()) return;
  Dragging_ = true;
  DragAt_ = at;
  ShowPointer();
  update();
}

void ProcessStatesView::mouseMoveEvent(QMouseEvent* event) {
  if (!Dragging_ || !Window_) return;
  DragAt_ = TwipsOf(event->position());
  // Comes before ShowPointer, which reads the model's pointer for the cursor.
  Window_->PictureDragOver(DragAt_.x(), DragAt_.y());
  ShowPointer();
  update();
}

// Let go outside the picture the drag simply ends; the next press starts afresh.
void ProcessStatesView::mouseReleaseEvent(QMouseEvent* event) {
  if (!Dragging_ || !Window_) return;
  // The view's own drag state is cleared before the drop runs, so a repaint during the drop draws
  // no outline.
  Dragging_ = false;
  unsetCursor();
  update();
  if (!rect().contains(event->position().toPoint())) return;
  const QPoint at = TwipsOf(event->position());
  // The form pointer and the point are copied into the action, so it does not read them through
  // this view.
  FormWindow::PerformIn(*this, [states = Window_, at] { states->PictureDragDrop(at.x(), at.y()); });
}

void ProcessStatesView::keyPressEvent(QKeyEvent* event) {
  // FocusPid_ is -1 until a shape has been pressed. Keys not used here go to QWidget, which lets
  // them travel on to the parent.
  if (!Window_ || FocusPid_ < 0 || event->key() != Qt::Key_F1) return QWidget::keyPressEvent(event);
  FormWindow::PerformIn(*this, [states = Window_, pid = FocusPid_] { states->ProcessShapeKeyDown(pid, 112); });
}

void AttachProcessStates(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window) return;
  auto* states = dynamic_cast<ReadyQueueForm*>(window->Model());
  if (!states) return;
  // The view is created as a child of the box, so Qt deletes it with the box. A window of another
  // kind, or one without this box, is left unchanged.
  if (QWidget* box = window->WidgetOf(states->StatePicture)) new ProcessStatesView(*states, *box);
}

}  // namespace pentavore
