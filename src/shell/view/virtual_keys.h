#pragma once
// The core names keys by the virtual key codes of the machine it simulates (F9 is 120);
// Qt names them its own way. One table turns each into the other.

namespace pentavore {

// The virtual key code of a Qt key, 0 for keys the core has no code for.
int VirtualKeyOf(int QtKey);
// The Qt key of a virtual key code, 0 for codes without one.
int QtKeyOf(int VirtualKey);

}  // namespace pentavore
