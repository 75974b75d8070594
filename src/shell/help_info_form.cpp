/*
 * Shows help pages in a browser control and keeps it within one folder. Page requests from the
 * program and links followed in a page both end in NavigateInside, which asks ResolveHelpPage for
 * a resolved path and either navigates there or refuses the original request. The static methods
 * keep no state, so another window can use them with its own browser.
 */
#include "shell/help_info_form.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "shell/shell_services.h"

namespace pentavore {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileScheme = "file://";

// "%20" and the like in a link back to the characters they stand for.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // Since both digits are checked first, stoi cannot throw here; a "%" without two hex digits
    // after it is copied as it stands. The text is decoded once only: "%2520" becomes "%20", not a
    // space.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Whether every part of the folder's path begins the path of the file, after both have
// been resolved (".." taken away, links followed).
bool Inside(const fs::path& folder, const fs::path& file) {
  // Whole path parts are compared, not characters, so a sibling folder "Help Files2" doesn't pass
  // as "Help Files". The folder itself is not inside either, as at least one part must follow.
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return end == folder.end() && rest != file.end();
}

}  // namespace

HelpInfoForm::HelpInfoForm(ShellServices& shell) : Form("HelpInfoForm"), Shell(shell) {
  SetCaption("Help");
  ScaleWidth = 9435;
  ScaleHeight = 5715;
  Add(HelpBrowser).Move(0, 0, ScaleWidth, ScaleHeight);
  HelpBrowser.BeforeNavigate = [this](const std::string& url) { HelpBrowserBeforeNavigate(url); };
  // Recorded after the browser has its place, because FormResize scales from this layout.
  SupportModule::RecordControlLayout(*this, Layout, true);
}

void HelpInfoForm::ShowHelpInfo(const std::string& HelpFilePath, const std::optional<std::string>& HelpTitle) {
  SetCaption(HelpTitle.value_or("Help"));
  Show();
  const std::string page = HelpFilePath.empty() ? kDefaultPage : HelpFilePath;
  const size_t mark = page.find('#');
  Navigate(page.substr(0, mark), mark == std::string::npos ? std::string() : page.substr(mark), page);
}

void HelpInfoForm::HelpBrowserBeforeNavigate(const std::string& URL) {
  FollowLink(HelpBrowser, Shell.Host().ProgramFolder(), URL);
}

void HelpInfoForm::Navigate(const std::string& Path, const std::string& Place, const std::string& Request) {
  NavigateInside(HelpBrowser, Shell.Host().ProgramFolder(), Path, Place, Request);
}

void HelpInfoForm::FollowLink(WebBrowser& Browser, const std::string& ProgramFolder, const std::string& URL) {
  if (URL.rfind(kFileScheme, 0) != 0) return Browser.Refuse(URL);
  const std::string address = URL.substr(kFileScheme.size());
  // The address is split before decoding, so a "%23" in a file name becomes part of the name and
  // doesn't start a place.
  const size_t mark = address.find('#');
  NavigateInside(Browser, ProgramFolder, PercentDecoded(address.substr(0, mark)),
                 mark == std::string::npos ? std::string() : address.substr(mark), URL);
}

std::optional<std::string> HelpInfoForm::ResolveHelpPage(const std::string& ProgramFolder, const std::string& Path) {
  std::error_code failed;
  const fs::path folder = fs::weakly_canonical(fs::path(ProgramFolder) / kHelpFolder, failed);
  // An absolute Path replaces the folder in the join, and "../x.htm" climbs out of it; Inside
  // turns both away after resolving. The page need not exist for this to succeed.
  const fs::path file = failed ? fs::path() : fs::weakly_canonical(folder / Path, failed);
  if (failed || Path.empty() || !Inside(folder, file)) return std::nullopt;
  return file.string();
}

void HelpInfoForm::NavigateInside(WebBrowser& Browser, const std::string& ProgramFolder, const std::string& Path,
                                  const std::string& Place, const std::string& Request) {
  const std::optional<std::string> file = ResolveHelpPage(ProgramFolder, Path);
  if (!file) return Browser.Refuse(Request);
  Browser.Navigate(std::string(kFileScheme) + *file + Place);
}

void HelpInfoForm::FormResize() { SupportModule::ScaleControls(*this, Layout); }

}  // namespace pentavore
