// Messages between processes through numbered ports: programs open ports, send and
// receive, and wait for each other; every refusal is an exception the program can catch.

#include "os/message_alloc_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

class MessagePassing : public MsgAllocSession {
 protected:
  // A process that opens port 1 for input and port 2 for output, then waits a long time.
  int16_t StartPartner() {
    return ProcessFromSource({"PROGRAM PARTNER", "REGVAR P INTEGER", "P = 1", "IPC(OPEN, IN, P)", "P = 2",
                              "IPC(OPEN, OUT, P)", "WAIT(600)", "END"},
                             "PARTNER");
  }
  // Statement guarded so that the exception it raises is written to the console.
  static std::vector<std::string> Guarded(const std::string& Statement) {
    return {"GUARD", Statement, "ON EXCEPTION (E)", "WRITE(E, $' ')", "END GUARD"};
  }
  bool Waits(int16_t Pid) const { return Sim.ProcessTable[Pid].ProcessState == ProcessStates::Waiting; }
};

TEST_F(MessagePassing, OpenGrowsThePortTableAndRefusesABadPort) {
  const int16_t pid = ProcessFromSource({"PROGRAM PORTS", "REGVAR P INTEGER", "P = 3", "IPC(OPEN, IN, P)", "P = 1",
                                         "IPC(OPEN, OUT, P)", "P = -1", "GUARD", "IPC(OPEN, IN, P)",
                                         "ON EXCEPTION (E)", "WRITELN(E)", "END GUARD", "WAIT(600)", "END"},
                                        "PORTS");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Waits(pid); }, kCycleLimit));
  EXPECT_EQ(Console(), "8\n");
  const ProcessRecord& process = Sim.ProcessTable[pid];
  ASSERT_EQ(process.IpcPortCount, 4);  // a later, lower port does not shrink it
  ASSERT_EQ(process.IpcPorts.size(), 4u);
  std::vector<bool> open;
  for (const IpcPortEntry& port : process.IpcPorts) open.push_back(port.Open);
  EXPECT_EQ(open, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(process.IpcPorts[3].Direction, 0);
  EXPECT_EQ(process.IpcPorts[1].Direction, 1);
}

TEST_F(MessagePassing, APortFarOutGrowsTheTableToIt) {
  const int16_t pid = ProcessFromSource(
      {"PROGRAM FAR", "REGVAR P INTEGER", "P = 300", "IPC(OPEN, OUT, P)", "WAIT(600)", "END"}, "FAR");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Waits(pid); }, kCycleLimit));
  EXPECT_EQ(Sim.ProcessTable[pid].IpcPortCount, 301);
  EXPECT_TRUE(Sim.ProcessTable[pid].IpcPorts[300].Open);
}

// Each refused call raises its exception and the program goes on after its guard.
TEST_F(MessagePassing, EveryRefusalIsItsException) {
  const int16_t partner = StartPartner();
  const int16_t portless = OS.GetAncestorId(partner);  // the partner's program has no ports
  ASSERT_TRUE(OS.ProgramIsValid(portless));
  ASSERT_EQ(Sim.ProcessTable[portless].IpcPortCount, 0);
  const std::string to = std::to_string(partner);
  std::vector<std::string> source{"PROGRAM REFUSALS", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)",
                                  "M = \"hi\""};
  const auto add = [&source](const std::vector<std::string>& Lines) {
    source.insert(source.end(), Lines.begin(), Lines.end());
  };
  add({"P = 1", "IPC(OPEN, IN, P)"});
  add(Guarded("IPC(OPEN, OUT, P)"));  // 10: already open
  add({"P = 5"});
  add(Guarded("IPC(CLOSE, P)"));  // 11: beyond the table
  add({"P = -1"});
  add(Guarded("IPC(CLOSE, P)"));  // 11
  add({"P = 1"});
  add(Guarded("IPC(SEND, " + to + ", P, M)"));  // 7: an IN port
  add({"P = 9"});
  add(Guarded("IPC(SEND, " + to + ", P, M)"));  // 7: no such port
  add({"P = 2", "IPC(OPEN, OUT, P)"});
  add(Guarded("IPC(SEND, 999, P, M)"));  // 6
  add(Guarded("IPC(SEND, " + std::to_string(portless) + ", P, M)"));  // 9
  add(Guarded("IPC(SEND, " + to + ", P, M)"));  // 4: the partner's port 2 is OUT
  add({"P = 3", "IPC(OPEN, OUT, P)"});
  add(Guarded("IPC(SEND, " + to + ", P, M)"));  // 4: the partner has no port 3
  add({"P = 5"});
  add(Guarded("IPC(RECEIVE, P, S, M)"));  // 4: not open
  add({"P = 3"});
  add(Guarded("IPC(RECEIVE, P, S, M)"));  // 4: an OUT port
  // A message not yet received: a second one on that port is refused when not blocking.
  add({"P = 1", "IPC(CLOSE, P)", "IPC(OPEN, OUT, P)", "IPC(SEND, " + to + ", P, M)"});
  add(Guarded("IPC(SEND, " + to + ", P, M)"));  // 5
  add({"WRITELN", "WAIT(600)", "END"});
  const int16_t pid = ProcessFromSource(source, "REFUSALS");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Waits(pid) && Console().find('\n') != std::string::npos; }, kCycleLimit));
  EXPECT_EQ(Console(), "10 11 11 7 7 6 9 4 4 4 4 5 \n");
  // The refusals left the ports as they were.
  const ProcessRecord& process = Sim.ProcessTable[pid];
  EXPECT_EQ(process.IpcPortCount, 4);
  EXPECT_TRUE(process.IpcPorts[1].Open);
  EXPECT_TRUE(process.IpcPorts[1].SendBusy);
  EXPECT_TRUE(Sim.ProcessTable[partner].IpcPorts[1].MessagePending);
  EXPECT_EQ(Sim.ProcessTable[partner].IpcPorts[1].SenderPid, pid);
}

TEST_F(MessagePassing, AnUnknownSubCommandIsException8AndTakesNothingMore) {
  LoadProgram("A", 0, {"PSH #77", "PSH #4", "SWI 15", "L:", "NOP", "JMP $L"});
  const int16_t pid = CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunUntil([&] { return !Sim.ProcessTable[pid].InUse; }, kCycleLimit));
  EXPECT_EQ(Platform.LastNotice().Text, "Unknown exception 8");
}

// The receiver waits in RECEIVE; a blocking SEND wakes it and waits for the receipt; the
// receiver runs its RECEIVE again and gets the message and the sender's pid, which lets
// the sender go on.
TEST_F(MessagePassing, ABlockingSendMeetsAWaitingReceive) {
  SetLogDetail(2);
  const int16_t receiver =
      ProcessFromSource({"PROGRAM RECV", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(20)", "P = 4",
                         "IPC(OPEN, IN, P)", "IPC(RECEIVE, P, S, M)", "WRITELN(S, $' ', $M)", "END"},
                        "RECV");
  const int16_t sender =
      ProcessFromSource({"PROGRAM SEND", "REGVAR P INTEGER", "VAR M STRING(20)", "P = 4", "IPC(OPEN, OUT, P)",
                         "M = \"hello\"", "IPC(SEND, " + std::to_string(receiver) + ", P, M, BLOCK)",
                         "WRITELN($\"sent\")", "END"},
                        "SEND");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Waits(receiver) && Sim.ProcessTable[receiver].StopReason == 9; }, kCycleLimit));
  ASSERT_TRUE(RunUntil([&] { return Waits(sender) && Sim.ProcessTable[sender].StopReason == 10; }, kCycleLimit));
  EXPECT_FALSE(Waits(receiver));  // woken by the message
  ASSERT_TRUE(RunToTheEnd(kCycleLimit));
  EXPECT_EQ(Console(), std::to_string(sender) + " hello\nsent\n");
  const int received = LogLineAt(Named("RECV", receiver) + " STOP_IPC_RECEIVECMD");
  ASSERT_GE(received, 0);
  EXPECT_GT(LogLineAt(Named("SEND", sender) + " STOP_IPC_SENDCMD"), received);
}

// A blocking SEND on a port whose last message is still unread waits, and runs the whole
// statement again once that message is received.
TEST_F(MessagePassing, ABlockingSendBehindAnUnreadMessageWaitsAndSendsAgain) {
  SetLogDetail(2);
  const int16_t receiver = ProcessFromSource(
      {"PROGRAM RECV", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(20)", "P = 4", "IPC(OPEN, IN, P)",
       "IPC(RECEIVE, P, S, M)", "WRITELN(S, $' ', $M)", "IPC(RECEIVE, P, S, M)", "WRITELN(S, $' ', $M)", "END"},
      "RECV");
  const std::string to = std::to_string(receiver);
  const int16_t sender = ProcessFromSource(
      {"PROGRAM SEND", "REGVAR P INTEGER", "VAR M STRING(20)", "P = 4", "IPC(OPEN, OUT, P)", "M = \"one\"",
       "IPC(SEND, " + to + ", P, M)", "M = \"two\"", "IPC(SEND, " + to + ", P, M, BLOCK)", "WRITELN($\"done\")", "END"},
      "SEND");
  Start();
  ASSERT_TRUE(RunToTheEnd(kCycleLimit));
  const std::string from = std::to_string(sender);
  EXPECT_EQ(Console(), from + " one\n" + from + " two\ndone\n");
  const int first = LogLineAt(Named("SEND", sender) + " STOP_IPC_SENDCMD");
  ASSERT_GE(first, 0);
  EXPECT_GT(LogLineAt(Named("SEND", sender) + " STOP_IPC_SENDCMD", first + 1), first);
}

TEST_F(MessagePassing, AWaitThatTimesOutRaisesException12Once) {
  const int16_t pid =
      ProcessFromSource({"PROGRAM LONELY", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)", "P = 1",
                         "IPC(OPEN, IN, P)", "GUARD", "IPC(RECEIVE, P, S, M, TIMEOUT 2)", "ON EXCEPTION (E)",
                         "WRITELN(E)", "END GUARD", "WRITELN($\"on\")", "END"},
                        "LONELY");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Waits(pid); }, kCycleLimit));
  ASSERT_TRUE(RunToTheEnd(kCycleLimit));
  EXPECT_EQ(Console(), "12\non\n");
}

}  // namespace
}  // namespace pentavore
