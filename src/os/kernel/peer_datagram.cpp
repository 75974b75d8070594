/*
 * Packs the fields of a peer datagram into bytes and reads them back. The reader checks size, name
 * length, closing byte and OS number in that order before it copies a field, and the first check
 * that fails gives the refusal. For example, OS 2, kind 1, name "AB" and payload 9 travel as 2 1 2
 * 65 66 9 0.
 */
#include "os/kernel/peer_datagram.h"

namespace pentavore {

std::optional<std::vector<uint8_t>> EncodePeerDatagram(uint8_t OSNo, uint8_t Kind, std::string_view Name,
                                                       std::span<const uint8_t> Payload) {
  // The length travels in one byte: 256 would be written as 0.
  if (Name.size() > 255) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(kPeerShortestBytes + Name.size() + Payload.size());
  bytes.push_back(OSNo);
  bytes.push_back(Kind);
  bytes.push_back(static_cast<uint8_t>(Name.size()));
  for (const char character : Name) bytes.push_back(static_cast<uint8_t>(character));
  bytes.insert(bytes.end(), Payload.begin(), Payload.end());
  bytes.push_back(0);
  return bytes;
}

PeerDatagramReading ReadPeerDatagram(std::span<const uint8_t> Bytes) {
  const auto refuse = [](std::string Reason) { return PeerDatagramReading{std::nullopt, std::move(Reason)}; };
  const size_t size = Bytes.size();
  if (size < kPeerShortestBytes) return refuse("shorter than 4 bytes (" + std::to_string(size) + ")");
  const size_t nameLength = Bytes[2];
  if (size < kPeerShortestBytes + nameLength)
    return refuse("a name of " + std::to_string(nameLength) + " bytes does not fit in " + std::to_string(size) +
                  " bytes");
  if (Bytes[size - 1] != 0) return refuse("the last byte is not 0");
  if (Bytes[0] > kPeerHighestOSNo) return refuse("OS number " + std::to_string(Bytes[0]) + " is above 3");
  PeerDatagram datagram;
  datagram.OSNo = Bytes[0];
  datagram.Kind = Bytes[1];
  const auto name = Bytes.subspan(kPeerHeaderBytes, nameLength);
  datagram.Name.assign(name.begin(), name.end());
  // Cannot wrap below zero, as the name was found to fit above: 7 bytes with a name of 2 leave 7 -
  // 4 - 2 = 1.
  const auto payload = Bytes.subspan(kPeerHeaderBytes + nameLength, size - kPeerShortestBytes - nameLength);
  datagram.Payload.assign(payload.begin(), payload.end());
  return {std::move(datagram), {}};
}

}  // namespace pentavore
