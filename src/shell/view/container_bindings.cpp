// Frames and picture boxes: containers whose children the window places inside them.

#include <QGroupBox>

#include "shell/view/caption_fit.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

class FrameBinding : public ControlBinding {
 public:
  // The group box belongs to its Qt parent; Frame_ is the same control the base holds, kept with
  // its own type for the caption.
  FrameBinding(Frame& frame, QWidget& parent, BindingHost& host)
      : ControlBinding(frame, new QGroupBox(&parent), host), Frame_(frame) {}
  QWidget* ChildArea() const override { return Widget(); }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<QGroupBox*>(Widget());
    const QString title = ToQtCaption(Frame_.Caption());
    // Every refresh comes through here whatever changed, so an unchanged title is left alone.
    if (widget.title() != title) widget.setTitle(title);
  }
  // The title runs along the top edge, between the frame's corners.
  bool CaptionFits() const override {
    // The margin counts once at each end: a frame 200 pixels wide leaves 184 for its title.
    return LineFits(Widget()->font(), ToQt(Frame_.Caption()), Widget()->width() - 2 * kTitleMargin);
  }
  static constexpr int kTitleMargin = 8;
  Frame& Frame_;
};

class PictureBoxBinding : public ControlBinding {
 public:
  PictureBoxBinding(PictureBox& box, QWidget& parent, BindingHost& host)
      : ControlBinding(box, new QWidget(&parent), host) {}
  // A widget returned here makes FormWindow build the box's children inside it.
  QWidget* ChildArea() const override { return Widget(); }

 private:
  void ShowContent(Changes) override {}
};

}  // namespace

std::unique_ptr<ControlBinding> BindContainer(Control& control, QWidget& parent, BindingHost& host) {
  // Whatever is not a Frame is cast to PictureBox unchecked, so callers must pass only these two
  // kinds, as BindControl does.
  if (control.Kind() == ControlKind::Frame)
    return std::make_unique<FrameBinding>(static_cast<Frame&>(control), parent, host);
  return std::make_unique<PictureBoxBinding>(static_cast<PictureBox&>(control), parent, host);
}

}  // namespace pentavore
