#pragma once
// The core names keys by the virtual key codes of the machine it simulates (F9 is 120);
// Qt names them its own way. One table turns each into the other.

class QEvent;

namespace pentavore {

// The virtual key code of a Qt key, 0 for keys the core has no code for.
int VirtualKeyOf(int QtKey);
// The Qt key of a virtual key code, 0 for codes without one.
int QtKeyOf(int VirtualKey);
// The virtual key code of a key let go (not one repeated while held); 0 for any other event.
int ReleasedVirtualKey(const QEvent& Event);

}  // namespace pentavore
