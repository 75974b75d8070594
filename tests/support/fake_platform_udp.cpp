// The fake platform's UDP sockets: bound by address and port in a table of the platform,
// sending into a record, and fed by the test.

#include <algorithm>

#include "support/fake_platform.h"

namespace pentavore {

// Each socket lists itself with its host for as long as it lives, and that list is the whole
// network: Bind checks it for a clash and FeedDatagram searches it for a receiver. Send only adds
// to the host's record, so a datagram sent here reaches no other socket unless the test feeds it.
// The host is held by reference and must outlive its sockets.
class FakeUdpSocket : public UdpSocket {
 public:
  explicit FakeUdpSocket(FakePlatform& Host) : Host_(Host) { Host_.Sockets_.push_back(this); }
  ~FakeUdpSocket() override { std::erase(Host_.Sockets_, this); }

  std::optional<uint16_t> Bind(const std::string& Address, uint16_t Port) override {
    if (Bound || Address.empty()) return std::nullopt;
    if (Port == 0) Port = Host_.NextFreePort++;
    // This socket is in the list too, but is not yet bound and so cannot clash with itself.
    // Addresses are compared as text.
    for (const FakeUdpSocket* other : Host_.Sockets_)
      if (other->Bound && other->Address == Address && other->Port == Port) return std::nullopt;
    this->Address = Address;
    this->Port = Port;
    Bound = true;
    return Port;
  }

  bool Send(const std::vector<uint8_t>& Bytes, const std::string& ToAddress, uint16_t ToPort) override {
    if (!Bound || ToPort == 0) return false;
    Host_.SentDatagrams.push_back({Address, Port, ToAddress, ToPort, Bytes});
    return true;
  }

  std::string Address;
  uint16_t Port = 0;
  bool Bound = false;

 private:
  FakePlatform& Host_;
};

std::unique_ptr<UdpSocket> FakePlatform::OpenUdpSocket() { return std::make_unique<FakeUdpSocket>(*this); }

bool FakePlatform::FeedDatagram(const std::string& Address, uint16_t Port, const std::vector<uint8_t>& Bytes,
                                const std::string& FromAddress, uint16_t FromPort) {
  for (FakeUdpSocket* socket : Sockets_) {
    if (!socket->Bound || socket->Address != Address || socket->Port != Port) continue;
    // A bound socket without a handler still counts as reached. Returning at once matters, as the
    // handler may open or close sockets and so change the list being walked.
    if (socket->Arrival) socket->Arrival(Bytes, FromAddress, FromPort);
    return true;
  }
  return false;
}

std::vector<std::string> FakePlatform::BoundSockets() const {
  std::vector<std::string> bound;
  for (const FakeUdpSocket* socket : Sockets_)
    if (socket->Bound) bound.push_back(socket->Address + ":" + std::to_string(socket->Port));
  return bound;
}

}  // namespace pentavore
