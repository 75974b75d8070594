// The libFuzzer entry of the peer datagram reader: built only when the fuzz targets are
// configured (with clang). Any input must be taken and encode back, or be refused.

#include "fuzz/peer_datagram_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pentavore::PeerDatagramFuzzInput(Data, Size);
  return 0;
}
