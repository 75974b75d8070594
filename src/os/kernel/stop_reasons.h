#pragma once
// Why a process last left RUNNING (its record's StopReason), as the log names them.

#include <cstdint>

namespace pentavore::StopReasons {

inline constexpr int16_t EndedNormally = 0;       // "STOP_NORMAL"
inline constexpr int16_t Killed = 1;              // "STOP_KILL"
inline constexpr int16_t Preempted = 3;           // "STOP_PEPRIORITY"
inline constexpr int16_t WaitsForInput = 4;       // "STOP_WAITIOEVENT"
inline constexpr int16_t WaitCommand = 5;         // "STOP_WAITCMD: " and the seconds
inline constexpr int16_t BlockedWait = 6;         // "STOP_BLOCKED_WAITCMD"
inline constexpr int16_t WaitsForThreads = 7;     // "STOP_CHILD_WAITCMD"
inline constexpr int16_t QueueCommand = 8;        // "STOP_QUEUECMD"
inline constexpr int16_t WaitsToReceive = 9;      // "STOP_IPC_RECEIVECMD"
inline constexpr int16_t WaitsToSend = 10;        // "STOP_IPC_SENDCMD"
inline constexpr int16_t SliceExpired = 11;       // "STOP_RRTIMEOUT"
inline constexpr int16_t ParentEnded = 12;        // "STOP_CHILD"

}  // namespace pentavore::StopReasons
