#pragma once
// Balloon help for one control: a tip with an optional bold title and icon, its own
// colours and its own timing, shown when the mouse rests on the control. Properties set
// before Create take effect at Create; the text, title, icon and colours also change a
// tip that is already there. The view shows what Live() says.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pentavore {

class Control;
class Form;

enum class TooltipIcon : int32_t { None = 0, Information = 1, Warning = 2, Error = 3 };

// What the tip on the screen looks like.
struct TooltipLook {
  bool Balloon = false;
  bool Centered = false;  // centred below the control rather than beside the mouse
  TooltipIcon Icon = TooltipIcon::None;
  std::string Title;
  std::string Text;
  std::optional<uint32_t> ForeColour, BackColour;  // 0x00BBGGRR; none is the desktop's
  int32_t VisibleTime = 5000;
  int32_t DelayTime = 500;
};

class CTooltip {
 public:
  CTooltip() = default;
  ~CTooltip() { Destroy(); }
  CTooltip(const CTooltip&) = delete;
  CTooltip& operator=(const CTooltip&) = delete;

  // Take effect at the next Create.
  int32_t style = 0;  // 1 a balloon, anything else a plain rectangle
  bool Centered = false;
  int32_t VisibleTime = 5000;  // milliseconds the tip stays
  int32_t DelayTime = 500;     // milliseconds the mouse rests before it shows

  const std::string& TipText() const { return TipText_; }
  void SetTipText(std::string vData);
  const std::string& Title() const { return Title_; }
  void SetTitle(std::string vData);
  int32_t Icon() const { return Icon_; }
  void SetIcon(int32_t vData);
  // 0 means the desktop's colour when the tip is made; set later, 0 is black.
  uint32_t ForeColor() const { return ForeColor_; }
  void SetForeColor(uint32_t vData);
  uint32_t BackColor() const { return BackColor_; }
  void SetBackColor(uint32_t vData);

  // Makes the tip for the control (replacing one made before); the control must outlive it.
  void Create(Control& Parent);
  void Destroy();
  bool Created() const { return Live_.has_value(); }
  // The tip as shown; only while it is created.
  const TooltipLook& Live() const { return *Live_; }
  Control* Parent() const { return Parent_; }

 private:
  void Changed();
  void ShowTitle();
  std::string TipText_, Title_;
  int32_t Icon_ = 0;
  uint32_t ForeColor_ = 0, BackColor_ = 0;
  Control* Parent_ = nullptr;
  std::optional<TooltipLook> Live_;
};

namespace SupportModule {
// One help balloon for each list view of the window, in the order of its controls, each
// a balloon with the information icon and the title "Help", not yet created. Returns how
// many were made.
int16_t CreateHelpTooltips(Form& Window, std::vector<std::unique_ptr<CTooltip>>& Tooltips);
}  // namespace SupportModule

}  // namespace pentavore
