#include "shell/view/control_binding.h"

#include <QWidget>

#include "shell/view/qt_conversions.h"

namespace pentavore {

ControlBinding::ControlBinding(Control& control, QWidget* widget, BindingHost& host)
    : Control_(control), Widget_(widget), Host_(host) {
  if (!widget) return;
  const QString index = control.Index() >= 0 ? QStringLiteral("(%1)").arg(control.Index()) : QString();
  widget->setObjectName(ToQt(control.Name()) + index);
}

ControlBinding::~ControlBinding() = default;

void ControlBinding::Refresh() {
  const Changes changes = Pending_;
  Pending_ = 0;
  if (!Widget_) return;
  if (changes & ChangeBit(Change::Layout)) {
    Place();
    ShowLayout();
  }
  ShowState();
  ShowContent(changes);
}

void ControlBinding::Act(const std::function<void()>& action) {
  if (Host_.Refreshing() || !Host_.FormAlive()) return;
  action();
  if (Host_.FormAlive()) Host_.Noted(*this, kContentChanges);
}

void ControlBinding::Place() {
  Widget_->setGeometry(PixelsOf(Control_.Left), PixelsOf(Control_.Top), PixelsOf(Control_.Width),
                       PixelsOf(Control_.Height));
  if (!Control_.HasFont() || Control_.FontSize <= 0) return;
  QFont font = Widget_->font();
  const double size = Control_.FontSize * kFontScale;
  if (font.pointSizeF() == size) return;
  font.setPointSizeF(size);
  Widget_->setFont(font);
}

void ControlBinding::ShowState() {
  Widget_->setEnabled(Control_.Enabled());
  Widget_->setVisible(Control_.Visible());
  const QString tip = ToQt(Control_.ToolTipText);
  if (Widget_->toolTip() != tip) Widget_->setToolTip(tip);
}

std::unique_ptr<ControlBinding> BindControl(Control& control, QWidget& parent, BindingHost& host) {
  switch (control.Kind()) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
      return BindButton(control, parent, host);
    case ControlKind::TextBox:
    case ControlKind::Label:
    case ControlKind::RichText:
    case ControlKind::StatusBar:
      return BindText(control, parent, host);
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
      return BindList(control, parent, host);
    case ControlKind::Slider:
    case ControlKind::ProgressBar:
      return BindRange(control, parent, host);
    case ControlKind::Frame:
    case ControlKind::PictureBox:
      return BindContainer(control, parent, host);
    case ControlKind::TabStrip:
      return BindTabStrip(static_cast<TabStrip&>(control), parent, host);
    case ControlKind::ListView:
      return BindListView(static_cast<ListView&>(control), parent, host);
    case ControlKind::Timer:
      return nullptr;
  }
  return nullptr;
}

}  // namespace pentavore
