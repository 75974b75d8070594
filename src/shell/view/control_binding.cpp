/*
 * Carries a control's state to its widget and a person's actions back to the control. Refresh
 * takes the changes noted so far and runs placement, state, content and caption fitting in that
 * order, because the fit measures what the earlier steps have set. Act hands an action to the host
 * and then notes the content as changed, so that a later refresh shows what the core made of it.
 * BindControl picks the maker for a control's kind.
 */
#include "shell/view/control_binding.h"

#include <QWidget>

#include "shell/c_tooltip.h"
#include "shell/view/balloon_tip.h"
#include "shell/view/font_faces.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// Captions are never drawn smaller than this to make them fit.
constexpr double kSmallestFontSize = 5.5;
constexpr double kFontStep = 0.25;

// Without a colour the palette stays as it is, and an equal colour is not set again, since
// ShowState comes here at each refresh.
void ShowColour(QWidget& widget, QPalette::ColorRole role, const std::optional<uint32_t>& colour) {
  if (!colour) return;
  const QColor wanted = ColourOf(*colour);
  if (widget.palette().color(role) == wanted) return;
  QPalette palette = widget.palette();
  palette.setColor(role, wanted);
  widget.setPalette(palette);
}

bool IsField(ControlKind kind) {
  switch (kind) {
    case ControlKind::TextBox:
    case ControlKind::RichText:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::ListView:
    case ControlKind::WebBrowser:
    case ControlKind::TreeView:
      return true;
    default:
      return false;
  }
}

void SetFontSize(QWidget& widget, QFont font, double size) {
  font.setPointSizeF(size);
  if (widget.font() != font) widget.setFont(font);
}

}  // namespace

// The object name tells the members of a control array apart: index 2 of "Key" gives "Key(2)",
// while a negative index adds nothing.
ControlBinding::ControlBinding(Control& control, QWidget* widget, BindingHost& host)
    : Control_(control), Widget_(widget), Host_(host) {
  if (!widget) return;
  const QString index = control.Index() >= 0 ? QStringLiteral("(%1)").arg(control.Index()) : QString();
  widget->setObjectName(ToQt(control.Name()) + index);
}

ControlBinding::~ControlBinding() = default;

void ControlBinding::Refresh() {
  // Pending_ is emptied before the work, so a change noted during the refresh counts as new and is
  // kept for the next one.
  const Changes changes = Pending_;
  Pending_ = 0;
  if (!Widget_) return;
  if (changes & ChangeBit(Change::Layout)) {
    Place();
    ShowLayout();
  }
  ShowState();
  ShowContent(changes);
  // A new layout has just put the font back to full size, so it must be fitted again. Otherwise a
  // fit is needed only when text or items changed and the measured caption is unknown or differs
  // from the last one.
  if (changes & ChangeBit(Change::Layout))
    FitCaption();
  else if ((changes & (ChangeBit(Change::Text) | ChangeBit(Change::Items))) && (!Fitted_ || FittedCaption() != Fitted_))
    FitCaption();
}

void ControlBinding::Act(std::function<void()> action) {
  if (Host_.Refreshing() || !Host_.FormAlive()) return;
  Host_.Perform(std::move(action));
  // The action may have destroyed the form, so its life is tested again before anything is noted.
  if (Host_.FormAlive()) Host_.Noted(*this, kContentChanges);
}

void ControlBinding::Place() {
  Widget_->setGeometry(PixelsOf(Control_.Left), PixelsOf(Control_.Top), PixelsOf(Control_.Width),
                       PixelsOf(Control_.Height));
  // A control without a font or with no positive size keeps the font its widget already has.
  if (!Control_.HasFont() || Control_.FontSize <= 0) return;
  QFont font = Widget_->font();
  if (!Control_.FontName.empty()) SetFontFamily(font, ToQt(Control_.FontName));
  font.setBold(Control_.FontBold);
  font.setItalic(Control_.FontItalic);
  font.setUnderline(Control_.FontUnderline);
  font.setStrikeOut(Control_.FontStrikethrough);
  SetFontSize(*Widget_, font, Control_.FontSize * Host_.FontScale());
}

// From the window's size for the control down, a step at a time, until the caption fits.
void ControlBinding::FitCaption() {
  if (!Control_.HasFont() || Control_.FontSize <= 0) return;
  QWidget& widget = CaptionWidget();
  // Starting again from full size lets a caption that has become shorter grow back. A size of 8
  // goes down through 7.75 and 7.5 to 5.5 at the lowest; one that starts below 5.5 is not reduced.
  double size = Control_.FontSize * Host_.FontScale();
  SetFontSize(widget, widget.font(), size);
  while (!CaptionFits() && size - kFontStep >= kSmallestFontSize) {
    size -= kFontStep;
    SetFontSize(widget, widget.font(), size);
  }
  Fitted_ = FittedCaption();
}

void ControlBinding::ShowState() {
  Widget_->setEnabled(Control_.Enabled());
  Widget_->setVisible(Control_.Visible());
  // Boxes that hold text or rows colour their field; other controls their own face.
  const bool field = IsField(Control_.Kind());
  ShowColour(*Widget_, field ? QPalette::Text : QPalette::WindowText, Control_.ForeColour);
  ShowColour(*Widget_, field ? QPalette::Base : QPalette::Window, Control_.BackColour);
  // A plain widget does not paint its palette's background unless told to fill it.
  if (!field && Control_.BackColour) Widget_->setAutoFillBackground(true);
  const QString tip = ToQt(Control_.ToolTipText);
  if (Widget_->toolTip() != tip) Widget_->setToolTip(tip);
  ShowBalloon();
}

void ControlBinding::ShowBalloon() {
  const CTooltip* balloon = Control_.Tooltip;
  if (!balloon && !Balloon_) return;
  // The balloon is made when a control first has a tooltip and is kept from then on; later calls
  // without a created tooltip pass it nullopt.
  if (!Balloon_) Balloon_ = new BalloonTip(MouseWidget(), *this);
  Balloon_->Show(balloon && balloon->Created() ? std::optional<TooltipLook>(balloon->Live()) : std::nullopt);
}

std::unique_ptr<ControlBinding> BindControl(Control& control, QWidget& parent, BindingHost& host) {
  switch (control.Kind()) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
      return BindButton(control, parent, host);
    case ControlKind::TextBox:
    case ControlKind::Label:
    case ControlKind::StatusBar:
      return BindText(control, parent, host);
    case ControlKind::RichText:
      return BindRichText(static_cast<RichText&>(control), parent, host);
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
      return BindList(control, parent, host);
    case ControlKind::Slider:
    case ControlKind::ProgressBar:
      return BindRange(control, parent, host);
    case ControlKind::Frame:
    case ControlKind::PictureBox:
      return BindContainer(control, parent, host);
    case ControlKind::Splitter:
      return BindSplitter(static_cast<Splitter&>(control), parent, host);
    case ControlKind::TabStrip:
      return BindTabStrip(static_cast<TabStrip&>(control), parent, host);
    case ControlKind::ListView:
      return BindListView(static_cast<ListView&>(control), parent, host);
    case ControlKind::WebBrowser:
      return BindWebBrowser(static_cast<WebBrowser&>(control), parent, host);
    case ControlKind::TreeView:
      return BindTreeView(static_cast<TreeView&>(control), parent, host);
    // Null here tells FormWindow::Build to make neither a binding nor a subscription.
    case ControlKind::Timer:
      return nullptr;
  }
  return nullptr;
}

}  // namespace pentavore
