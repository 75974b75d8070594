/*
 * Builds a typewriter grid of character keys with Enter, Space and a case box, and turns clicks
 * into key codes for the console. The constructor places the controls and ties each Click to a
 * handler. The character and Space handlers first update the console's input box, then hand the
 * code to GetKeyPressedVal, which queues it and requests the input interrupts. Captions stay in
 * capitals; the case is applied at the click.
 */
#include "cpu/keyboard_form.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "cpu/io_device_form.h"

namespace pentavore {
namespace {

// The captions of the keys, row by row, in the order of the key array.
constexpr std::array<std::string_view, 4> kKeyRows{"1234567890-+", "QWERTYUIOP*", "ASDFGHJKL", "ZXCVBNM/"};
// Each row starts a little further right than the one above, as on a typewriter.
constexpr std::array<int, 4> kRowIndent{120, 390, 540, 690};
constexpr int kKeyWidth = 540;
constexpr int kKeyHeight = 480;
constexpr int kKeyPitch = 600;
constexpr int kRowPitch = 540;
constexpr int kTop = 120;
constexpr int kEnter = 13;
constexpr int kSpace = 32;

// Gives each button its array position, 0 to 39, at construction. kKeyCount must match the
// characters in kKeyRows: 12 + 11 + 9 + 8 = 40.
std::array<Button, KeyboardForm::kKeyCount> MakeKeys() {
  return [&]<size_t... Index>(std::index_sequence<Index...>) {
    return std::array<Button, KeyboardForm::kKeyCount>{Button{"KeyCommand", {}, static_cast<int>(Index)}...};
  }(std::make_index_sequence<KeyboardForm::kKeyCount>{});
}

// The unsigned char casts matter because a character above 127 from the input box could be a
// negative char, which tolower and toupper do not accept.
std::string Cased(std::string text, bool lower) {
  for (char& c : text) c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c))
                                                  : std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

KeyboardForm::KeyboardForm(IODeviceForm& console) : Form("KeyboardForm"), KeyCommand(MakeKeys()), Console(console) {
  SetCaption("Keyboard");
  ToolWindow = true;
  Resizable = false;
  ScaleWidth = 7560;
  ScaleHeight = kTop + 5 * kRowPitch + 120;
  // PlaceKeys derives the widths of Enter and the case box from ScaleWidth, so that must be set
  // first.
  PlaceKeys();
  for (Button& key : KeyCommand) key.Click = [this, index = key.Index()] { KeyCommandClick(index); };
  EnterCommand.Click = [this] { EnterCommandClick(); };
  SpaceCommand.Click = [this] { SpaceCommandClick(); };
  LowerCaseCheck.Click = [this] { LowerCaseCheckClick(); };
}

void KeyboardForm::PlaceKeys() {
  int index = 0;
  for (size_t row = 0; row < kKeyRows.size(); ++row) {
    for (size_t column = 0; column < kKeyRows[row].size(); ++column, ++index) {
      Button& key = KeyCommand[index];
      key.SetCaption(std::string(1, kKeyRows[row][column]));
      Add(key).Move(kRowIndent[row] + static_cast<int>(column) * kKeyPitch, kTop + static_cast<int>(row) * kRowPitch,
                    kKeyWidth, kKeyHeight);
    }
  }
  // Enter stands right of rows 3 and 4, Space under row 4, the case box beside it.
  const int enterLeft = kRowIndent[2] + static_cast<int>(kKeyRows[2].size()) * kKeyPitch;
  // With enterLeft at 540 + 9 * 600 = 5940, Enter is 1500 wide and 540 + 480 = 1020 high, which
  // covers two rows and the gap between them.
  Add(EnterCommand).Move(enterLeft, kTop + 2 * kRowPitch, ScaleWidth - 120 - enterLeft, kRowPitch + kKeyHeight);
  Add(SpaceCommand).Move(kRowIndent[3] + kKeyPitch, kTop + 4 * kRowPitch, 5 * kKeyPitch - 60, kKeyHeight);
  Add(LowerCaseCheck).Move(enterLeft, kTop + 4 * kRowPitch, ScaleWidth - 120 - enterLeft, kKeyHeight);
}

void KeyboardForm::KeyCommandClick(int Index) {
  LastKeyText = Cased(KeyCommand.at(Index).Caption(), LowerCaseCheck.Ticked());
  Console.InputTextBox.SetText(LastKeyText);
  Console.GetKeyPressedVal(static_cast<unsigned char>(LastKeyText.front()));
}

void KeyboardForm::EnterCommandClick() { Console.GetKeyPressedVal(kEnter); }

void KeyboardForm::SpaceCommandClick() {
  Console.InputTextBox.SetText(" ");
  Console.GetKeyPressedVal(kSpace);
}

// Changes only the text on show: nothing is sent, so codes already queued keep their case.
void KeyboardForm::LowerCaseCheckClick() {
  LastKeyText = Console.InputTextBox.Text();
  Console.InputTextBox.SetText(Cased(LastKeyText, LowerCaseCheck.Ticked()));
}

}  // namespace pentavore
