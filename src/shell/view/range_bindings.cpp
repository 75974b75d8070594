// Sliders and progress bars.

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// A slider with the captions of its two ends beside it.
class SliderWidget : public QWidget {
 public:
  // The three parts are made without a parent; adding them to the layout makes them children of
  // this widget, which then deletes them.
  explicit SliderWidget(QWidget& parent, Qt::Orientation orientation)
      : QWidget(&parent), Slider(new QSlider(orientation)), MinCaption(new QLabel), MaxCaption(new QLabel) {
    auto* layout =
        new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(MinCaption);
    // The stretch of 1 gives the slider all the spare length, so the captions keep their natural
    // size.
    layout->addWidget(Slider, 1);
    layout->addWidget(MaxCaption);
    // The minimum sits at the top of a vertical slider, next to its caption.
    Slider->setInvertedAppearance(orientation == Qt::Vertical);
    setFocusProxy(Slider);
  }
  QSlider* Slider;
  QLabel* MinCaption;
  QLabel* MaxCaption;
};

// An empty caption hides its label, so the layout keeps no room for it.
void ShowEndCaption(QLabel& label, const std::string& caption) {
  const QString text = ToQt(caption);
  if (label.text() != text) label.setText(text);
  label.setVisible(!caption.empty());
}

class SliderBinding : public ControlBinding {
 public:
  SliderBinding(Slider& slider, QWidget& parent, BindingHost& host)
      : ControlBinding(slider, new SliderWidget(parent, OrientationOf(slider)), host), Slider_(slider) {
    // The value goes to the core when the person lets go, not on every step of a drag.
    Parts().Slider->setTracking(false);
    // The setters in ShowContent can raise this signal too, so those changes also pass through
    // Act.
    connect(Parts().Slider, &QSlider::valueChanged, this,
            [this](int value) { Act([this, value] { Slider_.SetValue(value); }); });
  }

 private:
  // Settled once, at construction: resizing the control later does not turn the slider. A square
  // control, say 600 by 600, comes out horizontal.
  static Qt::Orientation OrientationOf(const Slider& slider) {
    return slider.Height > slider.Width ? Qt::Vertical : Qt::Horizontal;
  }
  SliderWidget& Parts() const { return *static_cast<SliderWidget*>(Widget()); }
  void ShowContent(Changes) override {
    ShowEndCaption(*Parts().MinCaption, Slider_.MinCaption);
    ShowEndCaption(*Parts().MaxCaption, Slider_.MaxCaption);
    QSlider& slider = *Parts().Slider;
    // The range goes first because QSlider clamps a value to the range it has: with its initial 0
    // to 99, a value of 150 would become 99 even if Max is 200.
    slider.setRange(Slider_.Min, Slider_.Max);
    slider.setSingleStep(Slider_.SmallChange);
    slider.setPageStep(Slider_.LargeChange);
    slider.setValue(Slider_.Value());
  }
  Slider& Slider_;
};

// Display only: it connects no signals, so nothing goes back to the core.
class ProgressBarBinding : public ControlBinding {
 public:
  ProgressBarBinding(ProgressBar& bar, QWidget& parent, BindingHost& host)
      : ControlBinding(bar, new QProgressBar(&parent), host), Bar_(bar) {
    static_cast<QProgressBar*>(Widget())->setTextVisible(false);
  }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<QProgressBar*>(Widget());
    // QProgressBar ignores a value outside its range, so the range must be set before the value. A
    // range of 0 to 0 shows a busy indicator.
    widget.setRange(Bar_.Min, Bar_.Max);
    widget.setValue(Bar_.Value());
  }
  ProgressBar& Bar_;
};

}  // namespace

// Any kind but ProgressBar is cast to Slider unchecked, so callers must pass only these two.
std::unique_ptr<ControlBinding> BindRange(Control& control, QWidget& parent, BindingHost& host) {
  if (control.Kind() == ControlKind::ProgressBar)
    return std::make_unique<ProgressBarBinding>(static_cast<ProgressBar&>(control), parent, host);
  return std::make_unique<SliderBinding>(static_cast<Slider&>(control), parent, host);
}

}  // namespace pentavore
