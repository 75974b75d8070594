/*
 * Reads the bytes as a peer datagram and, if it is taken, encodes its fields again to compare with
 * the input.
 */
#include "fuzz/peer_datagram_target.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "os/kernel/peer_datagram.h"

namespace pentavore {

bool PeerDatagramFuzzInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, Size);
  const PeerDatagramReading reading = ReadPeerDatagram(bytes);
  if (!reading.Datagram) {
    if (reading.Refusal.empty()) std::abort();
    return false;
  }
  const PeerDatagram& datagram = *reading.Datagram;
  const auto again = EncodePeerDatagram(datagram.OSNo, datagram.Kind, datagram.Name, datagram.Payload);
  // The four-iterator form also compares lengths, so trailing bytes the reader ignored would count
  // as a mismatch.
  if (!again || !std::equal(again->begin(), again->end(), bytes.begin(), bytes.end())) std::abort();
  return true;
}

}  // namespace pentavore
