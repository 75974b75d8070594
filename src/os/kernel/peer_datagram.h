#pragma once
// The datagram two OS windows exchange as peers: the sender's OS number, a kind, the name
// length n, n name bytes, the payload and one closing 0 byte. Encoding and reading are
// pure: nothing here touches a socket or a window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

// Offsets and limits of the datagram.
inline constexpr size_t kPeerHeaderBytes = 3;    // OS number, kind, name length
inline constexpr size_t kPeerShortestBytes = 4;  // the header and the closing 0
inline constexpr uint8_t kPeerHighestOSNo = 3;

// What a datagram carries, as read from its bytes.
struct PeerDatagram {
  uint8_t OSNo = 0;
  uint8_t Kind = 0;
  std::string Name;  // one character per byte
  std::vector<uint8_t> Payload;
  bool operator==(const PeerDatagram&) const = default;
};

// The datagram's bytes; nothing when the name is longer than 255 bytes.
std::optional<std::vector<uint8_t>> EncodePeerDatagram(uint8_t OSNo, uint8_t Kind, std::string_view Name,
                                                       std::span<const uint8_t> Payload);

// A datagram read, or the reason it was refused. Every length is checked before the
// field it bounds is read.
struct PeerDatagramReading {
  std::optional<PeerDatagram> Datagram;
  std::string Refusal;  // empty when the datagram was taken
};
PeerDatagramReading ReadPeerDatagram(std::span<const uint8_t> Bytes);

}  // namespace pentavore
