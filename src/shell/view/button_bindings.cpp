// Buttons, check boxes and option buttons.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

void ShowCaption(QAbstractButton& button, const std::string& caption) {
  const QString text = ToQtCaption(caption);
  if (button.text() != text) button.setText(text);
}

// A push button whose caption wraps onto further lines when it is wider than the
// button, as the captions of the core's buttons are laid out to do.
class WrappingButton : public QPushButton {
 public:
  explicit WrappingButton(QWidget& parent) : QPushButton(&parent), Caption_(new QLabel(this)) {
    setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(Caption_);
    Caption_->setTextFormat(Qt::PlainText);
    Caption_->setWordWrap(true);
    Caption_->setAlignment(Qt::AlignCenter);
    Caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void ShowCaption(const std::string& caption) {
    const QString text = ToQt(caption);
    if (Caption_->text() != text) Caption_->setText(text);
  }

 private:
  QLabel* Caption_;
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
  Button& Button_;
};

// A check box may show a greyed state (2) that only the core sets; a click always
// moves between ticked and unticked.
class CheckBoxBinding : public ControlBinding {
 public:
  CheckBoxBinding(CheckBox& box, QWidget& parent, BindingHost& host)
      : ControlBinding(box, new QCheckBox(&parent), host), Box_(box) {
    connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, this,
            [this] { Act([this] { Box_.SetValue(Box_.Ticked() ? 0 : 1); }); });
  }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<QCheckBox*>(Widget());
    ShowCaption(widget, Box_.Caption());
    const Qt::CheckState state = Box_.Value() == 1   ? Qt::Checked
                                 : Box_.Value() == 2 ? Qt::PartiallyChecked
                                                     : Qt::Unchecked;
    widget.setTristate(state == Qt::PartiallyChecked);
    widget.setCheckState(state);
  }
  CheckBox& Box_;
};

// The core keeps option buttons exclusive within their container, so the widgets are
// not grouped by Qt: each shows exactly the value of its control. A click selects, as
// it does in a group; it never clears.
class OptionWidget : public QRadioButton {
 public:
  explicit OptionWidget(QWidget& parent) : QRadioButton(&parent) { setAutoExclusive(false); }

 protected:
  void nextCheckState() override { setChecked(true); }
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
    auto& widget = *static_cast<QRadioButton*>(Widget());
    ShowCaption(widget, Option_.Caption());
    widget.setChecked(Option_.Value());
  }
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
