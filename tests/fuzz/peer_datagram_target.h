#pragma once
// One read of arbitrary bytes as a peer datagram, as the fuzzer and the replay of its
// corpus run it. A datagram that is taken must encode back to the very same bytes, and a
// refused one must say why; anything else stops the program. Returns whether it was taken.

#include <cstddef>
#include <cstdint>

namespace pentavore {

bool PeerDatagramFuzzInput(const uint8_t* Data, size_t Size);

}  // namespace pentavore
