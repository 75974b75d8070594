/*
 * Translates key codes in both directions by scanning one constant table of ranges, so an entry
 * added there serves both lookups. A lookup takes the offset into the range it finds and applies
 * it on the other side; 0 means no range matched. ReleasedVirtualKey filters an event first and
 * then passes its key to VirtualKeyOf.
 */
#include "shell/view/virtual_keys.h"

#include <QKeyEvent>
#include <Qt>
#include <array>

namespace pentavore {
namespace {

// Ranges that run in step on both sides: {first virtual key, first Qt key, count}.
struct KeyRange {
  int VirtualKey;
  int QtKey;
  int Count;
};

constexpr std::array kKeyRanges{
    KeyRange{8, Qt::Key_Backspace, 1}, KeyRange{9, Qt::Key_Tab, 1},       KeyRange{13, Qt::Key_Return, 1},
    KeyRange{16, Qt::Key_Shift, 1},    KeyRange{17, Qt::Key_Control, 1},  KeyRange{18, Qt::Key_Alt, 1},
    KeyRange{27, Qt::Key_Escape, 1},   KeyRange{32, Qt::Key_Space, 1},    KeyRange{33, Qt::Key_PageUp, 1},
    KeyRange{34, Qt::Key_PageDown, 1}, KeyRange{35, Qt::Key_End, 1},      KeyRange{36, Qt::Key_Home, 1},
    KeyRange{37, Qt::Key_Left, 1},     KeyRange{38, Qt::Key_Up, 1},       KeyRange{39, Qt::Key_Right, 1},
    KeyRange{40, Qt::Key_Down, 1},     KeyRange{45, Qt::Key_Insert, 1},   KeyRange{46, Qt::Key_Delete, 1},
    KeyRange{48, Qt::Key_0, 10},       KeyRange{65, Qt::Key_A, 26},       KeyRange{112, Qt::Key_F1, 12},
};

}  // namespace

int VirtualKeyOf(int QtKey) {
  // The table pairs 13 with Key_Return alone, so this match is one-way: QtKeyOf(13) gives
  // Key_Return, not Key_Enter.
  if (QtKey == Qt::Key_Enter) return 13;  // the keypad's Enter is Return to the core
  // Key_C lies 2 past Key_A, so it gives 65 + 2 = 67.
  for (const KeyRange& range : kKeyRanges)
    if (QtKey >= range.QtKey && QtKey < range.QtKey + range.Count) return range.VirtualKey + (QtKey - range.QtKey);
  return 0;
}

int QtKeyOf(int VirtualKey) {
  for (const KeyRange& range : kKeyRanges)
    if (VirtualKey >= range.VirtualKey && VirtualKey < range.VirtualKey + range.Count)
      return range.QtKey + (VirtualKey - range.VirtualKey);
  return 0;
}

int ReleasedVirtualKey(const QEvent& Event) {
  if (Event.type() != QEvent::KeyRelease) return 0;
  // The cast relies on the type check above.
  const auto& key = static_cast<const QKeyEvent&>(Event);
  return key.isAutoRepeat() ? 0 : VirtualKeyOf(key.key());
}

}  // namespace pentavore
