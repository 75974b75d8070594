#pragma once
// The help browser: shows one page of the "Help Files" folder beside the program. Only
// pages inside that folder are shown; a request that leads out of it is refused.

#include <optional>
#include <string>

#include "shell/form.h"
#include "shell/window_services.h"

namespace pentavore {

class ShellServices;

class HelpInfoForm : public Form {
 public:
  explicit HelpInfoForm(ShellServices& shell);

  static inline const std::string kHelpFolder = "Help Files";
  static inline const std::string kDefaultPage = "DefaultHelp.htm";

  WebBrowser HelpBrowser{"HelpBrowser"};

  // Shows the window and the page (a file name inside the help folder, optionally with
  // "#" and a place in the page; the default page when empty), captioned HelpTitle or "Help".
  void ShowHelpInfo(const std::string& HelpFilePath, const std::optional<std::string>& HelpTitle = std::nullopt);
  // A link followed in a page: another help page is shown, anything else refused.
  void HelpBrowserBeforeNavigate(const std::string& URL);
  void FormResize() override;

  // ---- The confinement every help browser keeps (the helper tool's too) ----
  // The resolved path of Path (absolute, or relative to the help folder beside the program
  // in ProgramFolder) when it lies inside that folder; nothing when it leads out of it.
  static std::optional<std::string> ResolveHelpPage(const std::string& ProgramFolder, const std::string& Path);
  // Shows the page at Path (with Place, a "#" and a place in it) in Browser when it lies
  // inside the help folder, else refuses Request.
  static void NavigateInside(WebBrowser& Browser, const std::string& ProgramFolder, const std::string& Path,
                             const std::string& Place, const std::string& Request);
  // A link followed in a page of Browser: another help page is shown, anything else refused.
  static void FollowLink(WebBrowser& Browser, const std::string& ProgramFolder, const std::string& URL);

 private:
  // Shows the file at Path (absolute, or relative to the help folder) if it lies inside
  // the help folder, else refuses it.
  void Navigate(const std::string& Path, const std::string& Place, const std::string& Request);
  ShellServices& Shell;
  ControlLayout Layout;
};

}  // namespace pentavore
