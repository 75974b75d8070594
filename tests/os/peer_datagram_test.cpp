// The OS window's peer: the datagram's encoding and reading, the arrival of a datagram with
// every refusal logged and the peer state kept, the sending checks and the dormant peer.

#include "os/kernel/peer_datagram.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

using PeerBytes = std::vector<uint8_t>;
using PeerDormantOS = OSSession;

// On the wire the order is OS number, kind, name length, name, payload and a closing 0, so 3 + 3 +
// 3 + 1 gives the ten bytes. The payload holds a 0 and a 255 on purpose: its end is found from the
// datagram's length, not from the first 0.
TEST(PeerDatagramCodec, AnEncodedDatagramReadsBackToItsFields) {
  const PeerBytes payload{9, 0, 255};
  const auto bytes = EncodePeerDatagram(2, 7, "P12", payload);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (PeerBytes{2, 7, 3, 'P', '1', '2', 9, 0, 255, 0}));
  const PeerDatagramReading reading = ReadPeerDatagram(*bytes);
  ASSERT_TRUE(reading.Datagram) << reading.Refusal;
  EXPECT_EQ(*reading.Datagram, (PeerDatagram{2, 7, "P12", payload}));
  // The name's length travels in a single byte, so 255 characters are the most that fit; 256 has
  // to be refused, since it would wrap to 0.
  EXPECT_FALSE(EncodePeerDatagram(0, 0, std::string(256, 'x'), {}));
  EXPECT_TRUE(EncodePeerDatagram(0, 0, std::string(255, 'x'), {}));
}

// OS 0 with its peer on 127.0.0.1:7000; the fake hands datagrams to its socket.
class PeerOS : public OSSession {
 protected:
  static constexpr uint16_t kPeerPort = 7000;
  PeerOS() {
    // Local port 0 asks for a free port, and the answer is the port really bound. Tests must read
    // LocalPort instead of assuming a number; it stays 0 if binding failed.
    const auto port = OS.ConfigurePeer(0, "127.0.0.1", kPeerPort);
    LocalPort = port.value_or(0);
  }
  void Arrive(const PeerBytes& Datagram, const std::string& From = "127.0.0.1", uint16_t FromPort = kPeerPort) {
    // A failed ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(Platform.FeedDatagram("127.0.0.1", LocalPort, Datagram, From, FromPort));
  }
  // State() fills this by position, so a new peer field has to be added to both in the same place.
  // The members are copies, which lets a snapshot outlive later arrivals.
  struct PeerState {
    PeerBytes Buffer;
    uint8_t OSNo, Kind, NameLength;
    std::string Name;
    PeerBytes Payload;
    bool operator==(const PeerState&) const = default;
  };
  PeerState State() const {
    return {OS.PeerBuffer, OS.PeerOSNo, OS.PeerKind, OS.PeerNameLength, OS.PeerName, OS.PeerPayload};
  }
  uint16_t LocalPort = 0;
};

TEST_F(PeerOS, ConfiguringBindsToLoopbackOnAFreePortAndReportsIt) {
  EXPECT_EQ(LocalPort, Platform.NextFreePort - 1);
  EXPECT_EQ(Platform.BoundSockets(), std::vector<std::string>{"127.0.0.1:" + std::to_string(LocalPort)});
  EXPECT_TRUE(OS.PeerConfigured());
}

TEST_F(PeerOS, ADatagramWithAnEmptyNameGivesAZeroedPayloadOfFourBytes) {
  const PeerBytes datagram{0, 5, 0, 0xAA, 0xBB, 0};
  Arrive(datagram);
  // The bytes 0xAA and 0xBB stay in PeerBuffer alone; PeerPayload gets only zeros. Its size is the
  // datagram's length less 2 and less the name: 6 - 2 - 0 = 4 here, and 7 - 2 - 3 = 2 in the next
  // test.
  EXPECT_EQ(State(), (PeerState{datagram, 0, 5, 0, "", PeerBytes(4, 0)}));
}

TEST_F(PeerOS, ANameOfThreeBytesIsReadAsItsCharacters) {
  Arrive({3, 1, 3, 80, 49, 50, 0});
  EXPECT_EQ(OS.PeerName, "P12");
  EXPECT_EQ(OS.PeerNameLength, 3);
  EXPECT_EQ(OS.PeerOSNo, 3);
  EXPECT_EQ(OS.PeerPayload, PeerBytes(2, 0));
}

TEST_F(PeerOS, EachBadDatagramIsRefusedWithOneLogLineAndTheStateKept) {
  // A good datagram comes first so that the kept state is not the initial one; a refusal that
  // cleared the fields would then show.
  Arrive({1, 2, 1, 'A', 0});
  const PeerState taken = State();
  // Each row breaks a single rule, so the reason logged is certain. A name of 2 bytes needs 3 + 2
  // + 1 = 6 bytes and the datagram has 5.
  const struct {
    PeerBytes Datagram;
    std::string From;
    uint16_t FromPort;
    std::string Reason;
  } cases[] = {
      {{}, "127.0.0.1", kPeerPort, "shorter than 4 bytes (0)"},
      {{0, 1, 0}, "127.0.0.1", kPeerPort, "shorter than 4 bytes (3)"},
      {{0, 1, 2, 'A', 0}, "127.0.0.1", kPeerPort, "a name of 2 bytes does not fit in 5 bytes"},
      {{0, 1, 255, 0}, "127.0.0.1", kPeerPort, "a name of 255 bytes does not fit in 4 bytes"},
      {{0, 1, 0, 7, 7}, "127.0.0.1", kPeerPort, "the last byte is not 0"},
      {{4, 1, 0, 0}, "127.0.0.1", kPeerPort, "OS number 4 is above 3"},
      {{0, 1, 0, 0}, "127.0.0.1", 7001, "sent from 127.0.0.1:7001, not the peer"},
      {{0, 1, 0, 0}, "127.0.0.2", kPeerPort, "sent from 127.0.0.2:7000, not the peer"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.Reason);
    const size_t linesBefore = LogTexts().size();
    Arrive(bad.Datagram, bad.From, bad.FromPort);
    const std::vector<std::string> lines = LogTexts();
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines.back(), "Peer datagram refused: " + bad.Reason);
    EXPECT_EQ(State(), taken);
  }
}

TEST_F(PeerOS, RefusalsAreLoggedAtTheLowDetailLevel) {
  SetLogDetail(0);
  Arrive({9, 9});
  EXPECT_TRUE(Log.LogTextBox.Text().empty());
}

TEST_F(PeerOS, AMessageGoesToThePeerUnderThisOSsNumberWithAnEmptyName) {
  OS.SendPeerMessage(7, 2, {9, 8, 6});
  ASSERT_EQ(Platform.SentDatagrams.size(), 1u);
  const FakePlatform::SentDatagram& sent = Platform.SentDatagrams[0];
  // The count 2 cuts the payload, so the 6 is not sent. The leading 0 is the OS number, followed
  // by kind 7 and name length 0.
  EXPECT_EQ(sent.Bytes, (PeerBytes{0, 7, 0, 9, 8, 0}));
  EXPECT_EQ(sent.Bytes, OS.PeerBuffer);
  EXPECT_EQ(std::make_tuple(sent.FromAddress, sent.FromPort, sent.ToAddress, sent.ToPort),
            std::make_tuple(std::string("127.0.0.1"), LocalPort, std::string("127.0.0.1"), kPeerPort));
  // A count of 0 gives four bytes, the shortest datagram the reader accepts.
  OS.SendPeerMessage(1, 0, {});
  EXPECT_EQ(Platform.SentDatagrams.back().Bytes, (PeerBytes{0, 1, 0, 0}));
}

TEST_F(PeerOS, ACountOutsideThePayloadIsRefusedAndNothingIsSent) {
  OS.SendPeerMessage(7, 2, {1, 2});
  const PeerBytes built = OS.PeerBuffer;
  // A count may run from 0 to the payload's size. These lie just below, just above and at the top
  // of int16_t, and PeerBuffer must still hold the last message really built.
  for (const int16_t count : {int16_t{-1}, int16_t{3}, int16_t{32767}}) {
    OS.SendPeerMessage(7, count, {1, 2});
    EXPECT_EQ(LogTexts().back(), "Peer message not sent: count " + std::to_string(count) +
                                     " outside a payload of 2 bytes");
  }
  EXPECT_EQ(Platform.SentDatagrams.size(), 1u);
  EXPECT_EQ(OS.PeerBuffer, built);
}

TEST_F(PeerDormantOS, ADormantPeerBindsSendsAndTakesNothing) {
  EXPECT_FALSE(OS.PeerConfigured());
  EXPECT_TRUE(Platform.BoundSockets().empty());
  OS.SendPeerMessage(7, 1, {1});
  EXPECT_TRUE(Platform.SentDatagrams.empty());
  // Without a socket the platform has nothing to feed, so the arrival is called directly. The
  // datagram is well formed, with kind 5, and PeerKind staying 0 shows that it was not taken.
  OS.PeerDataArrival({0, 5, 0, 0}, "127.0.0.1", 7000);
  EXPECT_EQ(OS.PeerKind, 0);
  EXPECT_EQ(LogTexts().back(), "Peer datagram refused: sent from 127.0.0.1:7000, not the peer");
}

TEST_F(PeerDormantOS, ClosingACPUClosesItsOSsPeerSocket) {
  SimForm& cpu1 = *Sim.StartCpu();
  // CPU 1 binds first, so OS 0 gets the later port, NextFreePort - 1. That is how the last check
  // tells whose socket is left.
  ASSERT_TRUE(cpu1.OSUserFrm->ConfigurePeer(0, "127.0.0.1", 7000));
  ASSERT_TRUE(OS.ConfigurePeer(0, "127.0.0.1", 7001));
  ASSERT_EQ(Platform.BoundSockets().size(), 2u);
  Platform.ScriptAnswer(Answer::Yes);
  cpu1.QueryClose();
  EXPECT_EQ(Platform.BoundSockets(), std::vector<std::string>{"127.0.0.1:" + std::to_string(Platform.NextFreePort - 1)});
}

TEST_F(PeerDormantOS, APortThatIsTakenLeavesThePeerDormant) {
  SimForm& cpu1 = *Sim.StartCpu();
  const auto port = OS.ConfigurePeer(0, "127.0.0.1", 7000);
  ASSERT_TRUE(port);
  // OS 0 already holds this port, so the bind fails and no peer may be left half configured.
  EXPECT_FALSE(cpu1.OSUserFrm->ConfigurePeer(*port, "127.0.0.1", 7000));
  EXPECT_FALSE(cpu1.OSUserFrm->PeerConfigured());
}

}  // namespace
}  // namespace pentavore
