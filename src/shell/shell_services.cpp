/*
 * Serves windows through the platform and keeps a registry of those that stay on top. SetStayOnTop
 * fills and gives up entries, and ForgetStayOnTop must clear the entry of a destroyed window
 * because the registry holds plain pointers. Message boxes and the save dialog move the registered
 * visible windows out of the way first and put them back afterwards, with WasTopMost in each entry
 * recording which were moved. Saving a text or a picture reports a failure through ShowMessage, so
 * it follows that same path.
 */
#include "shell/shell_services.h"

#include <fstream>
#include <memory>
#include <optional>

#include "shell/form.h"

namespace pentavore {

ShellServices::ShellServices(Platform& platform) : Platform_(platform) {}

std::string ShellServices::CaptionSuffix() {
  return "     [" + kProductName + ",  Version: " + std::to_string(PENTAVORE_VERSION_MAJOR) + "." +
         std::to_string(PENTAVORE_VERSION_MINOR) + "." + std::to_string(PENTAVORE_VERSION_PATCH) + "]";
}

void ShellServices::Announce(Form& form) {
  // The handle is set before the callback runs, so FormCreated already sees it. Numbers start at
  // 1, which keeps them apart from the -1 of a registry entry that was given up.
  form.HWnd = NextWindowHandle_++;
  if (FormCreated) FormCreated(form);
}

// ---------------------------------------------------------------------------
// Common message box and stay-on-top registry

void ShellServices::ShowMessage(const std::string& Prompt, int Style) {
  auto& table = StayOnTop;
  for (int i = 0; i < table.StayOnTopCount; ++i) {
    auto& entry = table.Entries[i];
    // The HWnd test must come first: a given-up entry may still hold the pointer of its former
    // window, which is not to be followed.
    if (entry.HWnd == -1 || !entry.Window->Visible()) continue;
    entry.WasTopMost = true;
    Platform_.SetTopMost(*entry.Window, false);
  }
  Platform_.MessageBox(Prompt, Style, kProductName, true);
  for (int i = 0; i < table.StayOnTopCount; ++i) {
    auto& entry = table.Entries[i];
    // Only windows marked by the first loop go back on top; one that was hidden before the box
    // opened was never marked.
    if (entry.HWnd == -1 || !entry.Window->Visible() || !entry.WasTopMost) continue;
    entry.WasTopMost = false;
    Platform_.SetTopMost(*entry.Window, true);
  }
}

Answer ShellServices::Ask(const std::string& Prompt, int Style) {
  return Platform_.MessageBox(Prompt, Style, kProductName, false);
}

void ShellServices::SetStayOnTop(int CheckValue, Form& Window) {
  auto& table = StayOnTop;
  StayOnTopEntry* own = nullptr;
  for (int i = 0; i < table.StayOnTopCount && !own; ++i)
    if (table.Entries[i].HWnd == Window.HWnd) own = &table.Entries[i];

  // Any value but 1 takes the window off the top. Its entry keeps its place with HWnd -1, so the
  // count does not shrink and a later window can reuse it once the table is full.
  if (CheckValue != 1) {
    if (!own) return;
    Platform_.SetTopMost(Window, false);
    own->HWnd = -1;
    return;
  }
  Platform_.SetTopMost(Window, true);
  if (!own) {
    if (table.StayOnTopCount < StayOnTopTable::kCapacity) {
      own = &table.Entries[table.StayOnTopCount++];
    } else {
      // A full table reuses an entry that was given up; with none free the window still
      // goes on top, it is just not taken out of the way by message boxes.
      for (auto& entry : table.Entries)
        if (entry.HWnd == -1 && !own) own = &entry;
      if (!own) return;
    }
    own->WasTopMost = false;
  }
  own->Window = &Window;
  own->HWnd = Window.HWnd;
}

void ShellServices::StayOnTopOnActivate(int, Form&) {}

void ShellServices::ForgetStayOnTop(const Form& Window) {
  for (int i = 0; i < StayOnTop.StayOnTopCount; ++i)
    if (StayOnTop.Entries[i].Window == &Window) StayOnTop.Entries[i] = StayOnTopEntry{};
}

void ShellServices::SaveQuotedText(const std::string& Text, const std::string& Subject) {
  if (Text.empty()) return;
  FileDialogRequest request;
  request.Title = "Save As";
  request.Filter = "Text (*.txt)|*.txt|All (*.*)|*.*";
  request.DefaultExt = ".txt";
  request.AskBeforeOverwrite = true;
  // The two toggles are a pair: the first sends each unmarked window back and marks it, the second
  // brings it forward and clears the mark. A cancel is therefore tested only after the second.
  ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice = Host().ShowSaveDialog(request);
  ToggleStayOnTopWindows();
  if (!choice) return;
  // Binary mode writes the CR LF as it stands; text mode on Windows would turn its LF into another
  // CR LF.
  std::ofstream file(choice->FileName, std::ios::binary | std::ios::trunc);
  if (file) file << '"' << Text << "\"\r\n";
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still sets the
  // stream's error state for the test below.
  if (file) file.close();
  if (!file) ShowMessage("Unable to save the " + Subject + " to " + choice->FileName, MessageStyle::Exclamation);
}

void ShellServices::ToggleStayOnTopWindows() {
  auto& table = StayOnTop;
  for (int i = 0; i < table.StayOnTopCount; ++i) {
    auto& entry = table.Entries[i];
    if (entry.HWnd == -1 || !entry.Window->Visible()) continue;
    try {
      if (!entry.WasTopMost) {
        entry.WasTopMost = true;
        Platform_.SendToBack(*entry.Window);
      } else {
        entry.WasTopMost = false;
        Platform_.BringToFront(*entry.Window);
      }
    } catch (...) {
      // One window that cannot be moved must not keep the others where they are.
    }
  }
}

// ---------------------------------------------------------------------------
// Pictures of windows

void ShellServices::SaveWindowImage(Form& Window, const std::string& FileName) {
  Platform_.SetMousePointer(MousePointer::Hourglass);
  // Events run while the dialog clears away; a window closed meanwhile is not pictured.
  auto closed = std::make_shared<bool>(false);
  const int watch = Window.Subscribe([closed](Form::Event What) { *closed = *closed || What == Form::Event::Destroyed; });
  Platform_.WaitFor(500);
  // Once Destroyed has come, Window may not be touched any more, not even to unsubscribe; only the
  // pointer is put back.
  if (*closed) {
    Platform_.SetMousePointer(MousePointer::Default);
    return;
  }
  Window.Unsubscribe(watch);
  const bool saved = Platform_.SaveWindowBitmap(Window, FileName);
  Platform_.SetMousePointer(MousePointer::Default);
  if (!saved) ShowMessage("Image save error: Cannot write the file " + FileName, MessageStyle::Exclamation);
}

}  // namespace pentavore
