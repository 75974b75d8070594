#pragma once
// The text of a process control block: one padded label per line and its value, in the
// order the PCB window shows them.

#include <cstdint>
#include <optional>
#include <string>

#include "programs/process_record.h"

namespace pentavore::PCBText {

// 0 "Loaded", 1 "Ready", 2 "Running", 3 "Waiting", 4 "Blocked waiting", else "Unknown".
std::string StateStr(int16_t State);

// The label followed by blanks up to Width (a longer label is kept whole), then ": ".
std::string PadLabel(const std::string& Label, int16_t Width);

// Where the record stands and what its neighbours in the chain of PCBs are, as shown.
struct PCBTextContext {
  int16_t OSNo = 0;
  std::optional<int16_t> CPUNo;  // "CPU Id" only when the caller named the CPU
  int16_t ShownPid = 0;
  int16_t ShownParentPid = 0;
  std::optional<std::string> PreviousPid, NextPid;  // the chain buttons' pids while enabled
};

// Every line of the record's PCB, each ending CR LF.
std::string PCBInfoText(const ProcessRecord& Record, const PCBTextContext& Context);

}  // namespace pentavore::PCBText
