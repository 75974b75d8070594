#pragma once
// The frame picture of the main memory window: ten bands on a light yellow ground, frame 0
// at the top, and over them each block of frames as a button in its process's colour. A
// click on a block is the block button's click.

#include <QWidget>

namespace pentavore {

class MemoryForm;

class MemoryFramesView : public QWidget {
 public:
  MemoryFramesView(MemoryForm& Memory, QWidget& Box);
  ~MemoryFramesView() override;

  // The index of the block button under a point of the picture, 0 for none.
  int BlockAt(const QPoint& Point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect PixelsOf(int32_t Left, int32_t Top, int32_t Width, int32_t Height) const;
  QRect BlockRect(int Index) const;

  MemoryForm* Memory_;
  int PictureSubscription_ = 0;
  int FormSubscription_ = 0;
};

// Adds the frame picture to a window when it shows the main memory form.
void AttachMemoryFrames(QWidget& Window);

}  // namespace pentavore
