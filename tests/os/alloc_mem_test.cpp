// ALLOCMEM: an array gets a block of data memory, from a freed block or from the top of
// the data, which grows by pages as needed.

#include <functional>

#include "loader/program_records.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/message_alloc_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

struct AllocRequest {
  int16_t Size;
  int16_t Descriptor;  // the array's descriptor: its address at Descriptor, its size 3 further
};

class AllocMem : public MsgAllocSession {
 protected:
  // A one-page process (program "A" with its data top at 6) that makes the requests in
  // order, the result of request n going into register n + 1, then sets R09 to 1 and loops.
  // Runs until R09 is 1 or the process has gone; returns the pid.
  int16_t RunRequests(const std::vector<AllocRequest>& Requests, const std::function<void()>& BeforeStart = {}) {
    CreateProgram(Cpu0, "A", 0);
    int result = 1;
    for (const AllocRequest& request : Requests)
      AppendCode(Cpu0, {"PSH #" + std::to_string(request.Size), "PSH #" + std::to_string(request.Descriptor), "SWI 20",
                        "POP R0" + std::to_string(result++)});
    AppendCode(Cpu0, {"MOV #1, R09", "L:", "NOP", "JMP $L"});
    const int16_t pid = CreateProcess("P1");
    if (BeforeStart) BeforeStart();
    Start();
    RunUntil([&] { return !Sim.ProcessTable[pid].InUse || Register(9) == "1"; }, kCycleLimit);
    return pid;
  }
  std::string Register(int Number) const { return Cpu0.Registers.RegisterValueText(Number, false); }
  int16_t WordAt(int16_t Pid, int16_t Address) const {
    return Sim.ProcessTable[Pid].DataMemoryWindow->Memory.ReadMemoryWord(0, Address, true);
  }
  static std::vector<std::pair<int16_t, int16_t>> FreeList(const ProcessRecord& Process) {
    std::vector<std::pair<int16_t, int16_t>> blocks;
    for (const AllocMemEntry& block : Process.AllocMemBlocks) blocks.emplace_back(block.Address, block.FreeBytes);
    return blocks;
  }
  using Blocks = std::vector<std::pair<int16_t, int16_t>>;
  // The first request gave Result and its array (descriptor at 0) has Size bytes at
  // Address; the data reaches Top over Pages pages.
  void ExpectFirstBlock(int16_t Pid, const std::string& Result, int16_t Address, int16_t Size, int16_t Top,
                        int16_t Pages) const {
    EXPECT_EQ(Register(1), Result);
    EXPECT_EQ(WordAt(Pid, 0), Address);
    EXPECT_EQ(WordAt(Pid, 3), Size);
    EXPECT_EQ(Sim.ProcessTable[Pid].DataTop, Top);
    EXPECT_EQ(Sim.ProcessTable[Pid].AllocatedPages, Pages);
  }
};

TEST_F(AllocMem, TheFirstBlockComesFromTheTopOfTheData) {
  const int16_t pid = RunRequests({{20, 0}});
  ASSERT_EQ(Register(9), "1");
  ExpectFirstBlock(pid, "0", 6, 20, 26, 1);
  EXPECT_EQ(FreeList(Sim.ProcessTable[pid]), (Blocks{{0, -1}}));  // an array without a block frees nothing
}

struct AllocGrowthCase {
  std::vector<AllocRequest> Requests;
  int16_t DataTop;
  int16_t Pages;
};

class AllocGrowth : public AllocMem, public ::testing::WithParamInterface<AllocGrowthCase> {};

// Pages are added as the top needs them, brought into memory and shown in the RUNNING view.
TEST_P(AllocGrowth, PagesFollowTheTop) {
  const AllocGrowthCase& c = GetParam();
  const int16_t pid = RunRequests(c.Requests);
  ASSERT_EQ(Register(9), "1");
  for (size_t i = 0; i < c.Requests.size(); ++i) EXPECT_EQ(Register(static_cast<int>(i) + 1), "0");
  const ProcessRecord& process = Sim.ProcessTable[pid];
  EXPECT_EQ(process.DataTop, c.DataTop);
  EXPECT_EQ(process.AllocatedPages, c.Pages);
  EXPECT_EQ(process.DataMemoryWindow->PageCount(), c.Pages);
  EXPECT_EQ(process.SwappedPageCount, 0);
  for (int16_t page = 0; page < c.Pages; ++page) EXPECT_FALSE(process.PageEntries[page].SwappedOut) << page;
  EXPECT_EQ(OS.RProcessListView.Cell(OS.Running.Find(pid), "PMEMORY"), std::to_string(c.Pages));
}

INSTANTIATE_TEST_SUITE_P(Tops, AllocGrowth,
                         ::testing::Values(AllocGrowthCase{{{234, 0}, {40, 250}}, 280, 2},  // from 240 past 256
                                           AllocGrowthCase{{{762, 0}}, 768, 3},              // exactly three pages
                                           AllocGrowthCase{{{250, 0}}, 256, 1}));            // exactly one

// The array's old block is freed when it moves to the top, and a later request that fits
// takes the block's start; the rest stays free and the top stays.
TEST_F(AllocMem, AFreedBlockIsReused) {
  const int16_t pid = RunRequests({{20, 0}, {30, 0}, {10, 250}});
  ASSERT_EQ(Register(9), "1");
  EXPECT_EQ(Register(3), "0");
  EXPECT_EQ(WordAt(pid, 0), 26);
  EXPECT_EQ(WordAt(pid, 250), 6);
  EXPECT_EQ(WordAt(pid, 253), 10);
  EXPECT_EQ(Sim.ProcessTable[pid].DataTop, 56);
  EXPECT_EQ(FreeList(Sim.ProcessTable[pid]), (Blocks{{0, -1}, {16, 10}}));
}

TEST_F(AllocMem, AdjoiningFreedBlocksServeOneLargerRequest) {
  // Two arrays side by side move up one after the other: their blocks join into one.
  const int16_t pid = RunRequests({{20, 0}, {30, 250}, {40, 0}, {40, 250}, {50, 240}});
  ASSERT_EQ(Register(9), "1");
  EXPECT_EQ(WordAt(pid, 240), 6);
  EXPECT_EQ(WordAt(pid, 243), 50);
  EXPECT_EQ(Sim.ProcessTable[pid].DataTop, 136);
}

// With every free frame taken by blocks added by hand, the new page stays out of memory:
// the array has its block all the same, and the call gives -1.
TEST_F(AllocMem, APageThatGetsNoFrameGivesMinusOne) {
  const int16_t pid = RunRequests({{300, 0}}, [this] {
    MemoryForm& memory = *Sim.MemoryFrm;
    memory.MemorySizeCombo.SetListIndex(0);
    for (int block = 0; block < 100 && Platform.Boxes.empty(); ++block) memory.AddCommand.RaiseClick();
    ASSERT_EQ(Platform.LastNotice().Text, "No free space for memory size 1 pages");
  });
  ASSERT_EQ(Register(9), "1");
  ExpectFirstBlock(pid, "-1", 6, 300, 306, 2);
  EXPECT_TRUE(Sim.ProcessTable[pid].PageEntries[1].SwappedOut);
  EXPECT_EQ(Sim.ProcessTable[pid].SwappedPageCount, 1);
}

TEST_F(AllocMem, ANegativeSizeChangesNothingAndGivesMinusOne) {
  const int16_t pid = RunRequests({{20, 0}, {-5, 0}});
  ASSERT_EQ(Register(9), "1");
  EXPECT_EQ(Register(2), "-1");
  ExpectFirstBlock(pid, "0", 6, 20, 26, 1);
  EXPECT_EQ(FreeList(Sim.ProcessTable[pid]), (Blocks{{0, -1}}));
}

// An eleventh page is refused before anything changes; the run step reports it and ends
// the process.
TEST_F(AllocMem, AnEleventhPageIsOutOfMemorySpace) {
  const int16_t pid = RunRequests({{20, 0}, {2600, 0}});
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
  bool reported = false;
  for (const std::string& text : NoticeTexts()) reported = reported || text.find("Out of memory space") != std::string::npos;
  EXPECT_TRUE(reported);
  const ProcessRecord& process = Sim.ProcessTable[pid];
  EXPECT_EQ(process.DataTop, 26);
  EXPECT_EQ(process.AllocatedPages, 1);
  EXPECT_EQ(FreeList(process), (Blocks{{0, -1}}));
}

TEST_F(AllocMem, ADescriptorOutsideThePagesIsThePageViolation) {
  const int16_t pid = RunRequests({{20, 254}});
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
  bool reported = false;
  for (const std::string& text : NoticeTexts()) reported = reported || text.find("page access violation") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(Sim.ProcessTable[pid].DataTop, 6);
}

// A thread's block comes from its process's data: the process's top and pages move, and
// the process's next block follows the thread's. The thread runs first, by its priority.
TEST_F(AllocMem, AThreadAllocatesFromItsProcesssData) {
  Choose(OS.PriorityOptionButton);
  Choose(OS.PNPEOptionButton);
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"PSH #10", "PSH #250", "SWI 20", "POP R01", "MOV #1, R09", "L:", "NOP", "JMP $L", "T:", "PSH #300",
                    "PSH #0", "SWI 20", "HLT"});
  const int16_t p = CreateProcess("P", 5);
  const int16_t t = CreateThreadedProgramCode(Sim, p, "T", AddressOf("PSH #300"), 1, 0);
  Sim.ProcessTable[t].ProcessName = "T";
  Sim.ProcessTable[p].ChildThreadCount = 1;
  OS.AdmitToReadyQueue(t);
  Start();
  ASSERT_TRUE(RunUntil([&] { return Register(9) == "1"; }, kCycleLimit));
  EXPECT_FALSE(Sim.ProcessTable[t].InUse);
  const ProcessRecord& process = Sim.ProcessTable[p];
  EXPECT_EQ(WordAt(p, 0), 6);
  EXPECT_EQ(WordAt(p, 250), 306);
  EXPECT_EQ(process.DataTop, 316);
  EXPECT_EQ(process.AllocatedPages, 2);
  EXPECT_EQ(process.DataMemoryWindow->PageCount(), 2);
  EXPECT_EQ(Register(1), "0");
}

// A compiled program's array moves to its new block and is used there.
TEST_F(AllocMem, ACompiledArrayIsUsedInItsNewBlock) {
  ProcessFromSource({"PROGRAM GROW", "VAR A ARRAY(2) INTEGER", "VAR R INTEGER", "R = ALLOCMEM(100, A)",
                     "A(99) = 1234", "A(0) = 5", "WRITELN(R, $' ', A(99), $' ', A(0))", "END"},
                    "GROW");
  Start();
  ASSERT_TRUE(RunToTheEnd(kCycleLimit));
  EXPECT_EQ(Console(), "0 1234 5\n");
}

}  // namespace
}  // namespace pentavore
