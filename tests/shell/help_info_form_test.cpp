/*
 * Asks the help window for pages and follows links in it, then checks where its browser ends up:
 * at a file URL below the help folder, or refusing the request. The fixture builds a real folder
 * tree on disk, so parent steps and symbolic links have something to resolve against. It sets
 * Platform.Folder to that tree before a test can ask for a page.
 */
#include "shell/help_info_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

namespace fs = std::filesystem;

// A program folder with a help folder of two pages, and a page outside it.
class HelpBrowser : public SimulatorFixture {
 protected:
  HelpBrowser() : Help(*Sim.HelpInfoFrm) {
    Folder = Scratch / "program";
    fs::create_directories(Folder / "Help Files" / "cpu");
    for (const char* page : {"Help Files/DefaultHelp.htm", "Help Files/cpu/Registers.htm", "Secret.htm"})
      std::ofstream(Folder / page) << "<p>page</p>";
    Platform.Folder = Folder.string();
  }

  // The folder is resolved first, so the expected URL holds the real path even where the scratch
  // folder is reached through a symbolic link. The page is appended as plain text, which lets a
  // test name a fragment such as #flags or a page that does not exist.
  std::string UrlOf(const std::string& page) const {
    return "file://" + fs::weakly_canonical(Folder / "Help Files").string() + "/" + page;
  }

  ScratchFolder Scratch;
  fs::path Folder;
  HelpInfoForm& Help;
};

TEST_F(HelpBrowser, ShowsAPageOfTheHelpFolderUnderItsTitle) {
  Help.ShowHelpInfo("cpu/Registers.htm", "Registers");
  EXPECT_TRUE(Help.Visible());
  EXPECT_EQ(Help.Caption(), "Registers");
  EXPECT_EQ(Help.HelpBrowser.LocationURL(), UrlOf("cpu/Registers.htm"));
  EXPECT_FALSE(Help.HelpBrowser.Refused());
}

TEST_F(HelpBrowser, WithoutATitleTheCaptionIsHelpAndWithoutAPageTheDefaultOneShows) {
  // This call leaves another caption and page behind, so the checks below show that the second
  // call replaces both.
  Help.ShowHelpInfo("cpu/Registers.htm#flags", "Registers");
  Help.ShowHelpInfo("");
  EXPECT_EQ(Help.Caption(), "Help");
  EXPECT_EQ(Help.HelpBrowser.LocationURL(), UrlOf("DefaultHelp.htm"));
}

// The browser shows its own page for a file that is not there; the system says nothing.
TEST_F(HelpBrowser, AMissingPageIsLeftToTheBrowser) {
  Help.ShowHelpInfo("NoSuchPage.htm");
  EXPECT_EQ(Help.HelpBrowser.LocationURL(), UrlOf("NoSuchPage.htm"));
  EXPECT_FALSE(Help.HelpBrowser.Refused());
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(HelpBrowser, PagesOutsideTheHelpFolderAreRefused) {
  // The link points back at the program folder: up/Secret.htm looks like a help page by its text
  // but resolves to the page outside. The request "." names the help folder itself, which is
  // refused too.
  fs::create_directory_symlink(Folder, Folder / "Help Files" / "up");
  const std::vector<std::string> requests{"../Secret.htm", "cpu/../../Secret.htm", (Folder / "Secret.htm").string(),
                                         "up/Secret.htm", "."};
  for (const std::string& request : requests) {
    // Moving the browser away first means the location checked below can only come from this
    // request. A refused request stays there as its raw text, not as a file URL.
    Help.HelpBrowser.Navigate("file:///before");
    Help.ShowHelpInfo(request);
    EXPECT_TRUE(Help.HelpBrowser.Refused()) << request;
    EXPECT_EQ(Help.HelpBrowser.LocationURL(), request);
  }
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(HelpBrowser, LinksLeadToOtherHelpPagesOnly) {
  Help.ShowHelpInfo("");
  Help.HelpBrowserBeforeNavigate(UrlOf("cpu/Registers.htm#flags"));
  EXPECT_EQ(Help.HelpBrowser.LocationURL(), UrlOf("cpu/Registers.htm#flags"));
  // The escaped space is decoded: the location reported holds "Help Files" with a plain space. The
  // page x.htm need not exist for its link to be followed.
  Help.HelpBrowserBeforeNavigate("file://" + fs::weakly_canonical(Folder / "Help%20Files").string() + "/cpu/x.htm");
  EXPECT_EQ(Help.HelpBrowser.LocationURL(), UrlOf("cpu/x.htm"));
  const std::vector<std::string> links{"http://example.com/", "file://" + (Folder / "Secret.htm").string()};
  for (const std::string& link : links) {
    Help.HelpBrowserBeforeNavigate(link);
    EXPECT_TRUE(Help.HelpBrowser.Refused()) << link;
  }
}

TEST_F(HelpBrowser, TheBrowserKeepsFillingTheWindow) {
  Help.Resize(Help.ScaleWidth * 2, Help.ScaleHeight / 2);
  EXPECT_EQ(Help.HelpBrowser.Width, Help.ScaleWidth);
  EXPECT_EQ(Help.HelpBrowser.Height, Help.ScaleHeight);
}

}  // namespace
}  // namespace pentavore
