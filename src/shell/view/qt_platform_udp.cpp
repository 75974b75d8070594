// The host's UDP sockets: a QUdpSocket behind each, read whole datagram by datagram as
// the event loop reports them.

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "shell/view/qt_platform.h"

namespace pentavore {
namespace {

// A numeric address, or nothing for a name or garbage: a socket never looks a name up.
std::optional<QHostAddress> NumericAddress(const std::string& Text) {
  QHostAddress address;
  if (!address.setAddress(QString::fromStdString(Text))) return std::nullopt;
  return address;
}

// The sender's address as the core compares it: an IPv4 sender seen through an IPv6
// socket is written as IPv4.
std::string SenderText(const QHostAddress& Sender) {
  bool isIPv4 = false;
  const quint32 ipv4 = Sender.toIPv4Address(&isIPv4);
  return (isIPv4 ? QHostAddress(ipv4) : Sender).toString().toStdString();
}

class QtUdpSocket : public UdpSocket {
 public:
  QtUdpSocket() {
    QObject::connect(&Socket_, &QUdpSocket::readyRead, [this] { ReadPending(); });
  }

  std::optional<uint16_t> Bind(const std::string& Address, uint16_t Port) override {
    const std::optional<QHostAddress> local = NumericAddress(Address);
    if (!local || !Socket_.bind(*local, Port)) return std::nullopt;
    return Socket_.localPort();
  }

  bool Send(const std::vector<uint8_t>& Bytes, const std::string& Address, uint16_t Port) override {
    const std::optional<QHostAddress> to = NumericAddress(Address);
    if (!to || Port == 0) return false;
    const QByteArray datagram(reinterpret_cast<const char*>(Bytes.data()), static_cast<qsizetype>(Bytes.size()));
    return Socket_.writeDatagram(datagram, *to, Port) == datagram.size();
  }

 private:
  void ReadPending() {
    while (Socket_.hasPendingDatagrams()) {
      const QNetworkDatagram datagram = Socket_.receiveDatagram();
      if (!datagram.isValid() || !Arrival) continue;
      const QByteArray data = datagram.data();
      const std::vector<uint8_t> bytes(data.begin(), data.end());
      Arrival(bytes, SenderText(datagram.senderAddress()), static_cast<uint16_t>(datagram.senderPort()));
    }
  }

  QUdpSocket Socket_;
};

}  // namespace

std::unique_ptr<UdpSocket> QtPlatform::OpenUdpSocket() { return std::make_unique<QtUdpSocket>(); }

}  // namespace pentavore
