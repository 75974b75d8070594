// Two OS windows as each other's peers over real UDP sockets on the loopback address:
// a message arrives, a stranger's datagram is refused, and closing a CPU closes its socket.

#include <QAbstractButton>
#include <QApplication>
#include <QHostAddress>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class PeerLoopbackTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  // Every question is answered Yes as soon as it is up.
  QTimer Answerer;
  Simulator& Sim() { return App->Sim(); }

 private slots:
  void init() {
    connect(&Answerer, &QTimer::timeout, this, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes ? yes : box->button(QMessageBox::Ok))->click();
    });
    Answerer.start(10);
    App = StartedApplication();
  }
  void cleanup() {
    App.reset();
    Answerer.stop();
    Answerer.disconnect();
  }

  void TwoOSWindowsExchangeDatagramsAndRefuseAStranger() {
    SimForm& cpu1 = *Sim().StartCpu();
    OSUserForm& os0 = *Sim().CPUTable[0].OSWindow;
    OSUserForm& os1 = *cpu1.OSUserFrm;
    // OS 1 takes a free port first; OS 0 then binds with it as its peer, and OS 1 binds
    // again on its port with OS 0's as its peer.
    const auto port1 = os1.ConfigurePeer(0, "127.0.0.1", 0);
    QVERIFY(port1 && *port1 != 0);
    const auto port0 = os0.ConfigurePeer(0, "127.0.0.1", *port1);
    QVERIFY(port0 && *port0 != 0);
    QVERIFY(os1.ConfigurePeer(*port1, "127.0.0.1", *port0) == port1);

    os0.SendPeerMessage(6, 3, {1, 2, 3});
    QTRY_COMPARE(os1.PeerKind, uint8_t{6});
    QCOMPARE(os1.PeerOSNo, uint8_t{0});
    QCOMPARE(os1.PeerPayload, std::vector<uint8_t>(5, 0));

    // A third socket on the same machine is no peer.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
    const QByteArray datagram("\x02\x09\x00\x00", 4);
    QCOMPARE(stranger.writeDatagram(datagram, QHostAddress::LocalHost, *port1), qint64{4});
    const std::string refusal =
        "Peer datagram refused: sent from 127.0.0.1:" + std::to_string(stranger.localPort()) + ", not the peer";
    QTRY_VERIFY(Sim().OSLogFrm->LogTextBox.Text().find(refusal) != std::string::npos);
    QCOMPARE(os1.PeerKind, uint8_t{6});

    // Closing CPU 1 closes its socket: its port can be bound again.
    cpu1.QueryClose();
    QTRY_VERIFY(!Sim().Cpu(1));
    QUdpSocket again;
    QVERIFY(again.bind(QHostAddress::LocalHost, *port1));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(PeerLoopbackTests)

}  // namespace pentavore

#include "peer_loopback_test.moc"
