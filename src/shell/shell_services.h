#pragma once
// What every window gets from the application it lives in: the platform, the common
// message box and questions, the stay-on-top registry, pictures of windows, and the
// announcement of a new form so that the application can make its window. The
// Simulator is one; the framework's own windows need nothing more of it.

#include <cstdint>
#include <functional>
#include <string>

#include "shell/platform.h"
#include "shell/stay_on_top_table.h"

namespace pentavore {

class Form;

class ShellServices {
 public:
  explicit ShellServices(Platform& platform);
  virtual ~ShellServices() = default;
  ShellServices(const ShellServices&) = delete;
  ShellServices& operator=(const ShellServices&) = delete;

  Platform& Host() { return Platform_; }

  // ---- Common message box and stay-on-top registry ----
  void ShowMessage(const std::string& Prompt, int Style);
  Answer Ask(const std::string& Prompt, int Style);
  void SetStayOnTop(int CheckValue, Form& Window);
  void StayOnTopOnActivate(int CheckValue, Form& Window);
  void ToggleStayOnTopWindows();
  // Frees the registry entry of a window that is destroyed.
  void ForgetStayOnTop(const Form& Window);
  // Asks where to save a text file and saves Text there as one quoted item, ending CR LF.
  // An empty Text and a cancel save nothing; a file that cannot be written is reported
  // as "Unable to save the <Subject> to <file>".
  void SaveQuotedText(const std::string& Text, const std::string& Subject);
  StayOnTopTable StayOnTop;

  static inline const std::string kProductName = "Pentavore";
  // "     [Pentavore,  Version: 1.0.0]"
  static std::string CaptionSuffix();

  // ---- Pictures of windows ----
  // Saves a bitmap of the window once a moment has passed for it to paint itself again
  // (the dialog that asked for the name has gone); a failure shows "Image save error: ".
  void SaveWindowImage(Form& Window, const std::string& FileName);

  // Called when a form is created, so that the application can make its window.
  std::function<void(Form&)> FormCreated;
  void Announce(Form& form);

 private:
  Platform& Platform_;
  int32_t NextWindowHandle_ = 1;
};

}  // namespace pentavore
