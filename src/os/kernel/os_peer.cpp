// The OS window's peer: datagrams exchanged with one other OS window over the host's UDP
// sockets. Dormant until ConfigurePeer gives it an address.

#include "app/simulator.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/peer_datagram.h"

namespace pentavore {

// Any earlier peer is closed first, so a failure returns nullopt and leaves the OS with no peer at
// all, not with the old one. On success the result is the port that Bind reports.
std::optional<uint16_t> OSUserForm::ConfigurePeer(uint16_t LocalPort, const std::string& PeerAddress,
                                                  uint16_t PeerPort, const std::string& LocalAddress) {
  ClosePeer();
  std::unique_ptr<UdpSocket> socket = Sim.Host().OpenUdpSocket();
  if (!socket) return std::nullopt;
  const std::optional<uint16_t> bound = socket->Bind(LocalAddress, LocalPort);
  if (!bound) return std::nullopt;
  socket->Arrival = [this](const std::vector<uint8_t>& Bytes, const std::string& FromAddress, uint16_t FromPort) {
    PeerDataArrival(Bytes, FromAddress, FromPort);
  };
  udpPeer = std::move(socket);
  PeerAddress_ = PeerAddress;
  PeerPort_ = PeerPort;
  return bound;
}

void OSUserForm::ClosePeer() {
  udpPeer.reset();
  PeerAddress_.clear();
  PeerPort_ = 0;
}

// The count is tested before the socket, so a wrong one is logged even while no peer is set. With
// a payload of 5 bytes, a count of 3 sends the first 3, 0 an empty payload and 6 nothing.
void OSUserForm::SendPeerMessage(uint8_t Kind, int16_t Count, const std::vector<uint8_t>& Payload) {
  if (Count < 0 || static_cast<size_t>(Count) > Payload.size()) {
    WritePeerLog("Peer message not sent: count " + std::to_string(Count) + " outside a payload of " +
                 std::to_string(Payload.size()) + " bytes");
    return;
  }
  if (!udpPeer) return;
  const std::span<const uint8_t> payload(Payload.data(), static_cast<size_t>(Count));
  PeerBuffer = *EncodePeerDatagram(static_cast<uint8_t>(ProcessorNo), Kind, "", payload);
  udpPeer->Send(PeerBuffer, PeerAddress_, PeerPort_);
}

void OSUserForm::PeerDataArrival(const std::vector<uint8_t>& Bytes, const std::string& FromAddress,
                                 uint16_t FromPort) {
  const std::string refused = "Peer datagram refused: ";
  // Addresses are compared as text, so the peer must be configured in the spelling the socket
  // reports.
  if (!udpPeer || FromAddress != PeerAddress_ || FromPort != PeerPort_) {
    WritePeerLog(refused + "sent from " + FromAddress + ":" + std::to_string(FromPort) + ", not the peer");
    return;
  }
  // Read in full before any field is touched, so a refused datagram leaves the Peer fields as they
  // were.
  const PeerDatagramReading reading = ReadPeerDatagram(Bytes);
  if (!reading.Datagram) {
    WritePeerLog(refused + reading.Refusal);
    return;
  }
  const PeerDatagram& datagram = *reading.Datagram;
  PeerBuffer = Bytes;
  PeerOSNo = datagram.OSNo;
  PeerKind = datagram.Kind;
  // A datagram of 20 bytes with a name of 5 gives a PeerPayload of 20 - 5 - 2 = 13 zero bytes.
  PeerNameLength = static_cast<uint8_t>(datagram.Name.size());
  // The payload and the closing byte are not copied: the array is only sized, b - n - 2.
  PeerPayload.assign(Bytes.size() - PeerNameLength - 2, 0);
  PeerName = datagram.Name;
}

void OSUserForm::WritePeerLog(const std::string& Text) {
  if (Sim.OSLogFrm) Sim.OSLogFrm->WriteToLog(ProcessorNo, Text, 1);
}

}  // namespace pentavore
