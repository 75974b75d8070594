// Messages between processes through numbered ports: OPEN, CLOSE, SEND and RECEIVE.
//
// A message goes from the sender's OUT port to the receiver's IN port of the same number.
// It is a zero-terminated byte string, copied into the mailbox at the start of the data
// memory of the receiver's root program, and from there into the receiver's string
// variable when it receives. Every refusal is an exception on the calling CPU and leaves
// the ports as they were.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/data_access.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "programs/process_table.h"

namespace pentavore {

namespace {

namespace Commands {
inline constexpr int16_t Open = 0;
inline constexpr int16_t Close = 1;
inline constexpr int16_t Send = 2;
inline constexpr int16_t Receive = 3;
}  // namespace Commands

namespace MessageExceptions {
inline constexpr int16_t ReceiverPortNotIn = 4;
inline constexpr int16_t AwaitingReceipt = 5;
inline constexpr int16_t NoSuchReceiver = 6;
inline constexpr int16_t SenderPortNotOut = 7;
inline constexpr int16_t MalformedCall = 8;
inline constexpr int16_t ReceiverWithoutPorts = 9;
inline constexpr int16_t AlreadyOpen = 10;
inline constexpr int16_t NotOpen = 11;
}  // namespace MessageExceptions

constexpr int16_t kInPort = 0;
constexpr int16_t kOutPort = 1;
constexpr int16_t kEventWait = 2;

// Port Port of Record when the record has it; a port below 0 or beyond the table has none.
IpcPortEntry* PortOf(ProcessRecord& Record, int16_t Port) {
  const int16_t count = std::min<int16_t>(Record.IpcPortCount, static_cast<int16_t>(Record.IpcPorts.size()));
  return Port >= 0 && Port < count ? &Record.IpcPorts[static_cast<size_t>(Port)] : nullptr;
}

// The port when it is open in Direction.
IpcPortEntry* OpenPortOf(ProcessRecord& Record, int16_t Port, int16_t Direction) {
  IpcPortEntry* entry = PortOf(Record, Port);
  return entry && entry->Open && entry->Direction == Direction ? entry : nullptr;
}

// The mailbox's memory: the data memory of the root program; one without any is the same
// access error as an address outside the memory.
DataMemory& MailboxOf(Simulator& Sim, int16_t Root) {
  MemoryPageForm* window = IsValidPid(Sim.ProcessTable, Root) ? Sim.ProcessTable[Root].DataMemoryWindow : nullptr;
  if (!window) throw SimError(kPageViolationError, "Memory page access violation at address 0 (Page 0 offset 0)");
  return window->Memory;
}

int16_t PageOfAddress(int32_t Address) { return static_cast<int16_t>(Address / kDataPageSize); }
int16_t OffsetOfAddress(int32_t Address) { return static_cast<int16_t>(Address % kDataPageSize); }

// Copies the zero-terminated string at Message of the caller into the mailbox of Root's
// data memory, through the caller's data cache. A string with no 0 byte runs into the end of
// one memory or the other, whose access error ends the copy. Each byte waits the memory
// delay: the copy goes on only while the mailbox's program and the partner (Others) are
// still the records they were; whether it did.
bool CopyIntoMailbox(Simulator& Sim, SimForm& Cpu, int16_t Message, std::initializer_list<RecordIdentity> Others,
                     const RecordIdentity& Root) {
  const auto stillThere = [&] {
    for (const RecordIdentity& other : Others)
      if (!RecordStillInUse(Sim.ProcessTable, other)) return false;
    return RecordStillInUse(Sim.ProcessTable, Root);
  };
  MailboxOf(Sim, Root.Pid);  // a mailbox that is not there fails before any byte is read
  for (int32_t i = 0;; ++i) {
    const uint8_t byte = Cpu.Data.FetchByte(static_cast<int16_t>(Message + i));
    if (!stillThere()) return false;
    MailboxOf(Sim, Root.Pid).StoreMemoryByte(PageOfAddress(i), OffsetOfAddress(i), byte);
    if (byte == 0) return stillThere();
  }
}

bool CopyFromMailbox(Simulator& Sim, SimForm& Cpu, const RecordIdentity& Receiver, const RecordIdentity& Root,
                     int16_t Target) {
  for (int32_t i = 0;; ++i) {
    if (!RecordStillInUse(Sim.ProcessTable, Root)) return false;
    const uint8_t byte = MailboxOf(Sim, Root.Pid).FetchMemoryByte(PageOfAddress(i), OffsetOfAddress(i));
    Cpu.Data.StoreByte(Cpu.Data.Translate(static_cast<int16_t>(Target + i)), byte);
    if (!RecordStillInUse(Sim.ProcessTable, Receiver)) return false;
    if (byte == 0) return true;
  }
}

}  // namespace

void OSUserForm::MessageServiceCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  switch (Cpu.PopFromStack()) {
    case Commands::Open:
      return OpenPortCall(CPUNo, Cpu, Pid);
    case Commands::Close:
      return ClosePortCall(CPUNo, Cpu, Pid);
    case Commands::Send:
      return SendMessageCall(CPUNo, Cpu, Pid);
    case Commands::Receive:
      return ReceiveMessageCall(CPUNo, Cpu, Pid);
    default:
      return GenerateException(MessageExceptions::MalformedCall, CPUNo);
  }
}

// A port below 0 is a malformed call; a port beyond the table grows it, the new ports closed.
void OSUserForm::OpenPortCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t port = Cpu.PopFromStack();
  const int16_t direction = Cpu.PopFromStack();
  if (port < 0) return GenerateException(MessageExceptions::MalformedCall, CPUNo);
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (const IpcPortEntry* entry = PortOf(process, port); entry && entry->Open)
    return GenerateException(MessageExceptions::AlreadyOpen, CPUNo);
  if (port >= process.IpcPortCount) {
    process.IpcPorts.resize(static_cast<size_t>(port) + 1);
    process.IpcPortCount = static_cast<int16_t>(port + 1);
  }
  IpcPortEntry& entry = process.IpcPorts[static_cast<size_t>(port)];
  entry.Open = true;
  entry.Direction = direction;
  entry.MessagePending = false;
  entry.SendBusy = false;
}

// Closing keeps the port's other fields; the next OPEN clears them.
void OSUserForm::ClosePortCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  IpcPortEntry* entry = PortOf(Sim.ProcessTable[Pid], Cpu.PopFromStack());
  if (!entry || !entry->Open) return GenerateException(MessageExceptions::NotOpen, CPUNo);
  entry->Open = false;
}

void OSUserForm::SendMessageCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t timeout = std::max<int16_t>(Cpu.PopFromStack(), 0);
  const bool blocking = Cpu.PopFromStack() != 0;
  const int16_t message = Cpu.PopFromStack();
  const int16_t port = Cpu.PopFromStack();
  const int16_t receiverPid = Cpu.PopFromStack();
  const int16_t restartAt = Cpu.PopFromStack();

  IpcPortEntry* out = OpenPortOf(Sim.ProcessTable[Pid], port, kOutPort);
  if (!out) return GenerateException(MessageExceptions::SenderPortNotOut, CPUNo);
  if (!ProgramIsValid(receiverPid)) return GenerateException(MessageExceptions::NoSuchReceiver, CPUNo);
  ProcessRecord& receiver = Sim.ProcessTable[receiverPid];
  if (out->SendBusy) {
    if (!blocking) return GenerateException(MessageExceptions::AwaitingReceipt, CPUNo);
    return WaitForPartner(Cpu, Pid, timeout, StopReasons::WaitsToSend, restartAt);
  }
  if (receiver.IpcPortCount < 1) {
    if (!blocking) return GenerateException(MessageExceptions::ReceiverWithoutPorts, CPUNo);
    return WaitForPartner(Cpu, Pid, timeout, StopReasons::WaitsToSend, restartAt);
  }
  if (!OpenPortOf(receiver, port, kInPort)) return GenerateException(MessageExceptions::ReceiverPortNotIn, CPUNo);

  // The copy waits the memory delay byte by byte: the sender, the receiver or the mailbox's
  // program may go meanwhile (and others take their slots), their ports with them.
  const RecordIdentity sender = IdentityOfRecord(Sim.ProcessTable, Pid);
  const RecordIdentity receiving = IdentityOfRecord(Sim.ProcessTable, receiverPid);
  const RecordIdentity root = IdentityOfRecord(Sim.ProcessTable, GetAncestorId(receiverPid));
  if (!CopyIntoMailbox(Sim, Cpu, message, {sender, receiving}, root)) {
    if (RecordStillInUse(Sim.ProcessTable, sender)) GenerateException(MessageExceptions::NoSuchReceiver, CPUNo);
    return;
  }
  IpcPortEntry* in = OpenPortOf(Sim.ProcessTable[receiverPid], port, kInPort);
  out = OpenPortOf(Sim.ProcessTable[Pid], port, kOutPort);
  if (!in || !out) return GenerateException(MessageExceptions::ReceiverPortNotIn, CPUNo);
  in->MessagePending = true;
  in->SenderPid = Pid;
  in->SenderUse = sender.Use;
  out->SendBusy = true;

  if (Sim.ProcessTable[receiverPid].ProcessState != ProcessStates::Waiting) return;
  if (Sim.ProcessTable[receiverPid].StopReason == StopReasons::WaitsToReceive)
    OSOfProcess(receiverPid).WaitingToReadyState(receiverPid);
  // A blocking sender waits for the receipt and then goes on after the call; the wake-up may
  // have stopped on its change of state, and the sender ended meanwhile (its lifetime), a new
  // record perhaps taking its slot.
  const bool senderRuns = RecordStillInUse(Sim.ProcessTable, sender) &&
                          Sim.CPUTable[static_cast<size_t>(CPUNo)].CurrentProcess == Pid && Running.Find(Pid) >= 0;
  if (blocking && senderRuns) WaitForPartner(Cpu, Pid, timeout, StopReasons::WaitsToSend, std::nullopt);
}

void OSUserForm::ReceiveMessageCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t timeout = std::max<int16_t>(Cpu.PopFromStack(), 0);
  const int16_t target = Cpu.PopFromStack();
  const int16_t port = Cpu.PopFromStack();
  const int16_t restartAt = Cpu.PopFromStack();

  IpcPortEntry* in = OpenPortOf(Sim.ProcessTable[Pid], port, kInPort);
  if (!in) return GenerateException(MessageExceptions::ReceiverPortNotIn, CPUNo);
  if (!in->MessagePending) return WaitForPartner(Cpu, Pid, timeout, StopReasons::WaitsToReceive, restartAt);

  // The copy waits the memory delay byte by byte: the receiver or the mailbox's program may
  // go meanwhile, and others take their slots.
  const RecordIdentity receiver = IdentityOfRecord(Sim.ProcessTable, Pid);
  const RecordIdentity root = IdentityOfRecord(Sim.ProcessTable, GetAncestorId(Pid));
  if (!CopyFromMailbox(Sim, Cpu, receiver, root, target)) return;
  in = OpenPortOf(Sim.ProcessTable[Pid], port, kInPort);
  if (!in) return GenerateException(MessageExceptions::ReceiverPortNotIn, CPUNo);
  // The message may have waited long in the port: its sender is the record that sent it, not
  // whatever record holds its slot now.
  const RecordIdentity sender{in->SenderPid, in->SenderUse};
  in->MessagePending = false;
  const bool senderLives = RecordStillInUse(Sim.ProcessTable, sender);
  if (senderLives)
    if (IpcPortEntry* out = PortOf(Sim.ProcessTable[sender.Pid], port)) out->SendBusy = false;
  Cpu.PushToStack(sender.Pid);
  if (senderLives && Sim.ProcessTable[sender.Pid].StopReason == StopReasons::WaitsToSend)
    OSOfProcess(sender.Pid).WaitingToReadyState(sender.Pid);
}

// The caller waits in WAITING, to run again at RestartAt (else after the call), and raises
// exception 12 at its next dispatch when Timeout seconds pass first.
void OSUserForm::WaitForPartner(SimForm& Cpu, int16_t Pid, int16_t Timeout, int16_t Reason,
                                std::optional<int16_t> RestartAt) {
  const CPUIdentity from = Sim.IdentityOfCPU(Cpu.MyProcessorNo);
  const RecordIdentity mover = IdentityOfRecord(Sim.ProcessTable, Pid);
  Cpu.SaveProgramContext(Pid, ProcessStates::Waiting, RestartAt.value_or(AfterCallingInstruction(Cpu)));
  WriteProcessLog(Pid, Reason == StopReasons::WaitsToSend ? "STOP_IPC_SENDCMD" : "STOP_IPC_RECEIVECMD", 2);
  Sim.ProcessTable[Pid].StopReason = Reason;
  RunningToWaitingState(Pid, Timeout, kEventWait, true);
  EndRunStepAfterMove(from, mover);
}

// A partner may wait under the OS of another CPU.
OSUserForm& OSUserForm::OSOfProcess(int16_t Pid) {
  const int16_t osNo = Sim.ProcessTable[Pid].OSNo;
  OSUserForm* own = osNo >= 0 && osNo < kMaxCPUs ? Sim.CPUTable[static_cast<size_t>(osNo)].OSWindow : nullptr;
  return own ? *own : *this;
}

}  // namespace pentavore
