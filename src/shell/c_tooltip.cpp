/*
 * Holds a tip's settings apart from the look being shown, which exists only between Create and
 * Destroy. Create copies the settings into that look and links tip and control to each other;
 * setters store their value and, on a live tip, may update the look too. Changes reach the view
 * through the control's own State notification.
 */
#include "shell/c_tooltip.h"

#include "shell/controls.h"
#include "shell/form.h"

namespace pentavore {

void CTooltip::Create(Control& Parent) {
  Destroy();
  TooltipLook look;
  look.Balloon = style == 1;
  look.Centered = Centered;
  look.Text = TipText_;
  look.VisibleTime = VisibleTime;
  look.DelayTime = DelayTime;
  // Zero leaves the optional empty, so the desktop's colour applies.
  if (ForeColor_ != 0) look.ForeColour = ForeColor_;
  if (BackColor_ != 0) look.BackColour = BackColor_;
  Live_ = look;
  if (!Title_.empty() || Icon_ != 0) ShowTitle();
  Parent_ = &Parent;
  Parent.Tooltip = this;
  Changed();
}

void CTooltip::Destroy() {
  Live_.reset();
  if (!Parent_) return;
  Control& parent = *Parent_;
  Parent_ = nullptr;
  // Another tip may have been created on this control since; its link must stay.
  if (parent.Tooltip == this) parent.Tooltip = nullptr;
  parent.Changed(Change::State);
}

void CTooltip::Changed() {
  if (Parent_) Parent_->Changed(Change::State);
}

void CTooltip::ShowTitle() {
  Live_->Title = Title_;
  Live_->Icon = static_cast<TooltipIcon>(Icon_);
}

void CTooltip::SetTipText(std::string vData) {
  TipText_ = std::move(vData);
  if (!Live_) return;
  Live_->Text = TipText_;
  Changed();
}

// A title shows with its icon only: on a tip that is there, both must be given.
void CTooltip::SetTitle(std::string vData) {
  Title_ = std::move(vData);
  // An emptied title is stored, but the shown one stands until the next Create.
  if (!Live_ || Icon_ == 0 || Title_.empty()) return;
  ShowTitle();
  Changed();
}

void CTooltip::SetIcon(int32_t vData) {
  Icon_ = vData;
  if (!Live_ || Icon_ == 0 || Title_.empty()) return;
  ShowTitle();
  Changed();
}

void CTooltip::SetForeColor(uint32_t vData) {
  ForeColor_ = vData;
  if (!Live_) return;
  Live_->ForeColour = vData;
  Changed();
}

void CTooltip::SetBackColor(uint32_t vData) {
  BackColor_ = vData;
  if (!Live_) return;
  Live_->BackColour = vData;
  Changed();
}

namespace SupportModule {

int16_t CreateHelpTooltips(Form& Window, std::vector<std::unique_ptr<CTooltip>>& Tooltips) {
  int16_t made = 0;
  for (Control* control : Window.Controls()) {
    if (control->Kind() != ControlKind::ListView) continue;
    auto tip = std::make_unique<CTooltip>();
    tip->style = 1;
    // Nothing is live yet, so these setters only store; the tip appears once the caller runs
    // Create.
    tip->SetIcon(static_cast<int32_t>(TooltipIcon::Information));
    tip->SetTitle("Help");
    Tooltips.push_back(std::move(tip));
    ++made;
  }
  return made;
}

}  // namespace SupportModule
}  // namespace pentavore
