/*
 * Draws the main memory form's frame bands and blocks over its picture box and turns a left click
 * on a block into the form's own click call. No geometry is kept here: each paint and each hit
 * test reads the form's blocks through Memory_ and scales them to the widget's present size. A
 * change of the picture control asks for a repaint. Painting, hit testing and clicks test Memory_
 * first, because the scaling helpers use it unchecked.
 */
#include "memory/view/memory_frames_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "memory/memory_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {

// Zero margins let the view cover the whole box, which the scaling in PixelsOf counts on.
MemoryFramesView::MemoryFramesView(MemoryForm& Memory, QWidget& Box) : QWidget(&Box), Memory_(&Memory) {
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  PictureSubscription_ = Memory.MemoryPicture.Subscribe([this](Control&, Change) { update(); });
  // The form's controls are gone when it says so; from then on nothing of it is touched.
  FormSubscription_ = Memory.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Memory_ = nullptr;
  });
}

// Both callbacks capture this view, so they must not outlive it while the form still exists.
MemoryFramesView::~MemoryFramesView() {
  if (!Memory_) return;
  Memory_->MemoryPicture.Unsubscribe(PictureSubscription_);
  Memory_->Unsubscribe(FormSubscription_);
}

// The blocks are placed in twips of the picture; the picture fills this widget.
QRect MemoryFramesView::PixelsOf(int32_t Left, int32_t Top, int32_t Width, int32_t Height) const {
  // A picture of width or height 0 counts as 1, so the division stays defined.
  const double sx = static_cast<double>(width()) / std::max(1, Memory_->MemoryPicture.Width);
  const double sy = static_cast<double>(height()) / std::max(1, Memory_->MemoryPicture.Height);
  const int x = static_cast<int>(std::lround(Left * sx)), y = static_cast<int>(std::lround(Top * sy));
  // Both edges are rounded and the size is their difference, so adjoining blocks meet exactly. At
  // a scale of 0.1, Left 14 and Width 14 give edges 1 and 3, a width of 2; rounding the width
  // alone would give 1 and leave a gap.
  return QRect(x, y, static_cast<int>(std::lround((Left + Width) * sx)) - x,
               static_cast<int>(std::lround((Top + Height) * sy)) - y);
}

QRect MemoryFramesView::BlockRect(int Index) const {
  const MemoryBlockButton& button = Memory_->AMemoryBlock[Index];
  return PixelsOf(button.Left, button.Top, button.Width, button.Height);
}

int MemoryFramesView::BlockAt(const QPoint& Point) const {
  if (!Memory_) return 0;
  // Index 0 is never tested, which leaves 0 free to mean no block.
  for (int index = 1; index < static_cast<int>(Memory_->AMemoryBlock.size()); ++index)
    if (Memory_->BlockButtonSlots[index] && BlockRect(index).contains(Point)) return index;
  return 0;
}

void MemoryFramesView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColourOf(kMemoryPictureColour));
  if (!Memory_) return;
  painter.setPen(QColor(200, 200, 120));
  for (int32_t frame = 1; frame < kMainMemoryFrames; ++frame) {
    const int y = PixelsOf(0, frame * Memory_->FrameHeight, 0, 0).top();
    painter.drawLine(0, y, width(), y);
  }
  for (int index = 1; index < static_cast<int>(Memory_->AMemoryBlock.size()); ++index) {
    if (!Memory_->BlockButtonSlots[index]) continue;
    const MemoryBlockButton& button = Memory_->AMemoryBlock[index];
    // One pixel less each way keeps neighbours apart: a block 20 pixels wide paints 19.
    const QRect box = BlockRect(index).adjusted(0, 0, -1, -1);
    const QColor colour = ColourOf(button.BackColour);
    painter.fillRect(box, colour);
    // A raised edge, as a button's.
    painter.setPen(colour.lighter(160));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(colour.darker(200));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(button.FontSize * DesignFontScale(font));
    font.setBold(button.Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, ToQt(button.Caption));
  }
}

void MemoryFramesView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Memory_) return;
  if (const int index = BlockAt(event->position().toPoint()))
    FormWindow::PerformIn(*this, [memory = Memory_, index] { memory->AMemoryBlockClick(index); });
}

void AttachMemoryFrames(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window) return;
  auto* memory = dynamic_cast<MemoryForm*>(window->Model());
  if (!memory) return;
  // The box, as Qt parent, owns the view and deletes it.
  if (QWidget* box = window->WidgetOf(memory->MemoryPicture)) new MemoryFramesView(*memory, *box);
}

}  // namespace pentavore
