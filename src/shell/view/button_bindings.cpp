// Buttons, check boxes and option buttons.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "shell/view/caption_fit.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// A button of the core whose caption wraps onto further lines when it is wider than the
// button, as the core's captions are laid out to do: the caption is a label laid over
// the button, Left, Top, Right and Bottom from its edges.
template <typename Base>
class WrappingCaption : public Base {
 public:
  WrappingCaption(QWidget& parent, Qt::Alignment alignment, int left, int top, int right, int bottom)
      : Base(&parent), Caption_(new QLabel(this)), Margins_(left, top, right, bottom) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Margins_);
    layout->addWidget(Caption_);
    Caption_->setTextFormat(Qt::PlainText);
    Caption_->setWordWrap(true);
    Caption_->setAlignment(alignment);
    Caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void ShowCaption(const std::string& caption) {
    Raw_ = ToQt(caption);
    Show(CaptionLines(Raw_));
  }
  // The caption's own line breaks when they fit the face at this size; else its words
  // with single blanks, wrapped where they must be.
  bool CaptionFits() const {
    const int width = this->width() - Margins_.left() - Margins_.right();
    const int height = this->height() - Margins_.top() - Margins_.bottom();
    const QString lines = CaptionLines(Raw_);
    if (WrappedTextFits(this->font(), lines, width, height)) {
      Show(lines);
      return true;
    }
    const QString words = Raw_.simplified();
    Show(words);
    return WrappedTextFits(this->font(), words, width, height);
  }

 protected:
  // The whole face of the control answers a click, caption included.
  bool hitButton(const QPoint& position) const override { return this->rect().contains(position); }

 private:
  void Show(const QString& text) const {
    if (Caption_->text() != text) Caption_->setText(text);
  }

  QLabel* Caption_;
  QMargins Margins_;
  QString Raw_;
};

class WrappingButton : public WrappingCaption<QPushButton> {
 public:
  explicit WrappingButton(QWidget& parent) : WrappingCaption(parent, Qt::AlignCenter, 4, 2, 4, 2) {
    setAutoDefault(false);
  }
};

// Check boxes and option buttons keep their mark at the left and their caption beside it.
int MarkRoom(QWidget& parent, QStyle::PixelMetric mark, QStyle::PixelMetric spacing) {
  return parent.style()->pixelMetric(mark) + parent.style()->pixelMetric(spacing);
}

class WrappingCheckBox : public WrappingCaption<QCheckBox> {
 public:
  explicit WrappingCheckBox(QWidget& parent)
      : WrappingCaption(parent, Qt::AlignLeft | Qt::AlignVCenter,
                        MarkRoom(parent, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing), 0, 0, 0) {}
};

// The core keeps option buttons exclusive within their container, so the widgets are
// not grouped by Qt: each shows exactly the value of its control. A click selects, as
// it does in a group; it never clears.
class OptionWidget : public WrappingCaption<QRadioButton> {
 public:
  explicit OptionWidget(QWidget& parent)
      : WrappingCaption(
            parent, Qt::AlignLeft | Qt::AlignVCenter,
            MarkRoom(parent, QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_RadioButtonLabelSpacing), 0, 0, 0) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override { setChecked(true); }
};

class ButtonBinding : public ControlBinding {
 public:
  ButtonBinding(Button& button, QWidget& parent, BindingHost& host)
      : ControlBinding(button, new WrappingButton(parent), host), Button_(button) {
    connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, this,
            [this] { Act([this] { Button_.RaiseClick(); }); });
  }

 private:
  void ShowContent(Changes) override {
    auto* widget = static_cast<WrappingButton*>(Widget());
    widget->ShowCaption(Button_.Caption());
    widget->setDown(Button_.Pressed());
  }
  bool CaptionFits() const override { return static_cast<WrappingButton*>(Widget())->CaptionFits(); }
  Button& Button_;
};

// A check box may show a greyed state (2) that only the core sets; a click always
// moves between ticked and unticked.
class CheckBoxBinding : public ControlBinding {
 public:
  CheckBoxBinding(CheckBox& box, QWidget& parent, BindingHost& host)
      : ControlBinding(box, new WrappingCheckBox(parent), host), Box_(box) {
    connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, this,
            [this] { Act([this] { Box_.SetValue(Box_.Ticked() ? 0 : 1); }); });
  }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<WrappingCheckBox*>(Widget());
    widget.ShowCaption(Box_.Caption());
    const Qt::CheckState state = Box_.Value() == 1   ? Qt::Checked
                                 : Box_.Value() == 2 ? Qt::PartiallyChecked
                                                     : Qt::Unchecked;
    widget.setTristate(state == Qt::PartiallyChecked);
    widget.setCheckState(state);
  }
  bool CaptionFits() const override { return static_cast<WrappingCheckBox*>(Widget())->CaptionFits(); }
  CheckBox& Box_;
};

class OptionButtonBinding : public ControlBinding {
 public:
  OptionButtonBinding(OptionButton& option, QWidget& parent, BindingHost& host)
      : ControlBinding(option, new OptionWidget(parent), host), Option_(option) {
    auto* widget = static_cast<QRadioButton*>(Widget());
    connect(widget, &QRadioButton::clicked, this, [this] { Act([this] { Option_.SetValue(true); }); });
  }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<OptionWidget*>(Widget());
    widget.ShowCaption(Option_.Caption());
    widget.setChecked(Option_.Value());
  }
  bool CaptionFits() const override { return static_cast<OptionWidget*>(Widget())->CaptionFits(); }
  OptionButton& Option_;
};

}  // namespace

std::unique_ptr<ControlBinding> BindButton(Control& control, QWidget& parent, BindingHost& host) {
  switch (control.Kind()) {
    case ControlKind::CheckBox:
      return std::make_unique<CheckBoxBinding>(static_cast<CheckBox&>(control), parent, host);
    case ControlKind::OptionButton:
      return std::make_unique<OptionButtonBinding>(static_cast<OptionButton&>(control), parent, host);
    default:
      return std::make_unique<ButtonBinding>(static_cast<Button&>(control), parent, host);
  }
}

}  // namespace pentavore
