// A seeded student edits source and code (see random_editor.h); every rule is checked after
// every action.
//
// The seeds of `make test` run in chunks, one ctest entry each. A seed that found a fault
// stays as a row of RandomEditorFound (disabled while the fault stands). A failing seed
// prints its fault, its actions and the line that replays it:
//   RANDOM_EDITOR_SEED=n build/test/core_tests --gtest_filter='RandomEditorReplay.*'
// with RANDOM_EDITOR_ACTIONS=file to replay a list of actions (one line, as printed) under
// that seed's answers instead of the seed's own choices. scripts/random-editor.sh runs
// seeds side by side for a long while and shortens a failing one.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "programs/random_editor/random_editor.h"

namespace pentavore::random_editor {
namespace {

constexpr int kEditorActionsPerSeed = 300;
// A seed at coupled CPUs costs several times a seed at one CPU (more windows to check, and
// each run compared with its plain run): a chunk plays one, shorter.
constexpr uint64_t kEditorSeedsPerChunk = 1;
constexpr int kEditorActionsPerChunkSeed = 60;

// The seeds that found a fault, with what they found. They run here, not among the chunks,
// at the desk where they found it; a row whose fault is still open stays disabled until
// the fault is mended.
enum class EditorFault { Mended, Open };
struct FoundEditorSeed {
  uint64_t Seed;
  const char* Found;
  EditorDesk PlayedAt = {};
  EditorRules Rules = {};
  EditorFault Is = EditorFault::Mended;
};
constexpr const char* kLiteralUndo =
    "Ctrl+Z after a quote typed or pasted leaves the text as it stands and throws every older edit away: the closing "
    "quote the line rebuild adds is recorded by no edit";
constexpr const char* kLiteralPasteUndo =
    "Ctrl+Z of a paste holding a literal takes characters out that the paste did not put in: the box shows a text it "
    "never held";
constexpr const char* kCompileLineBreak =
    "COMPILE ends the source with a line break that no edit records; the next Ctrl+Z takes an older edit back beside "
    "it, and the box shows a text it never held";
constexpr const char* kCaretInCompileLineBreak =
    "a compile error at the end of the source selects only the LF of the line break COMPILE added: a character typed "
    "over it leaves a lone CR in the source";
constexpr const char* kProgramChoiceDialog =
    "a click on a program in the program list selects its PC row, and the open instruction dialog keeps showing the "
    "row it showed before (APPLY would insert that beside the new row)";
constexpr const char* kProgramChoiceButtons =
    "a click on a program in the program list selects its PC row with EDIT..., DELETE, INSERT and MOVE left disabled";
constexpr const char* kMoveLosesRow =
    "after UNDO took rows of another program, MOVE UP of a clicked row is refused twice (\"Attempting to insert an "
    "instruction not belonging to the currently selected program\") and the row is lost";
constexpr const char* kUndoOfFullStack =
    "an instruction UNDO on a full undo stack after a MOVE that changed no row: the check took the change for "
    "another program's (a mistake of the check)";
constexpr const char* kChoiceLeavesOtherRow =
    "a program chosen whose PC stands on no row left another program's row selected, and the open dialog refused "
    "its label jump";
constexpr const char* kDistanceBeyondAByte =
    "the dialog added a relative jump beyond one byte (JEQ +173), stored wrapped so that the row runs another jump";
constexpr const char* kEditWithoutRow = "EDIT... is enabled with no row selected after a refused insert";
constexpr const char* kMoveUpBeforeAnotherProgram =
    "MOVE UP of a program's last row before another program selected the next program's row, and a refused insert "
    "left EDIT... enabled with no row selected";
constexpr const char* kDialogAfterEmptyProgram =
    "after a program emptied by undo was chosen, the dialog following a row of the CPU's program cannot compose its "
    "label jump";
constexpr const char* kBackByR00 =
    "the dialog added JGT -R00, a jump back by R00, which ran and was stored as JGT +R0";
constexpr const char* kNoMarksOnALaterCpu =
    "a CPU started after the programs were loaded shows no jump-target marks on the rows that jumps reach, where the "
    "CPUs started before show them: it holds the rows without their jumps' targets";
constexpr const char* kOtherCpusPCMoved =
    "an edit on one CPU leaves another CPU's PC on another instruction of its program: the PC keeps its address while "
    "the rows move under it";
constexpr const char* kOtherCpusRowMoved =
    "an edit on one CPU moves another CPU's selected row to another instruction of its program";
constexpr const char* kCompiledCodeOnEachCpu =
    "compiled code loaded on coupled CPUs (a record of the program on each CPU): after an edit one CPU's record holds "
    "its jumps' old targets in its bytes; mended, the seed goes on to an APPLY after which CPU 1's dialog shows the "
    "label \"\" for its selected label row M:";
constexpr const char* kFileLoadedBesideItsSwappedOutProgram =
    "LOAD... of the program file while its program is swapped out (to make room for an insert): the new record takes "
    "the base the swapped-out one left, and the program list's row of the swapped-out one was taken for the program "
    "of the new one's rows (a click on them swapped the old one in); the check too counted the new rows as the old "
    "record's";
constexpr const char* kChangedDialogAfterAnotherCpusEdit =
    "another CPU's edit lengthened the list: the check took the open dialog the student had changed for one that "
    "followed its row anew (a mistake of the check)";
constexpr const char* kDialogAfterApplyElsewhere =
    "APPLY on one CPU: another CPU's open dialog shows another row than its selected one (JNE -9 for INC R02)";
constexpr const char* kSelectionOnAnotherProgramAfterSwapOut =
    "an insert on CPU 1 swaps out CPU 0's program SUMA to make room: CPU 0's selected row becomes P's CAL $L while "
    "its base stays SUMA's, and its open dialog cannot compose P's label jump";
constexpr const char* kDialogAfterDeleteElsewhere =
    "DELETE on CPU 0 of a row that jumps reach: CPU 2's open dialog (INSERT ABOVE, changed) cannot compose its "
    "selected row MOV #0, R01 (\"You need to supply a value for destination operand\")";
constexpr const char* kUndoMovesAnotherCpusRow =
    "UNDO on CPU 0 of the load beside a swapped-out SUMA: CPU 2's selected row leaves its program Q";
constexpr const char* kChosenProgramPCOnNoRow =
    "choosing Q after edits and undos on both CPUs: the PC stands at 15 of Q, on no row of it";
// The desks of the coupled seeds: how many CPUs start after the first before the hand-made
// programs, after them, after the program file's and after the compiled program's.
constexpr EditorDesk kTwoCpusOneAfterTheHandMade{.Cpus = 2, .StartingAfter = {0, 1, 0, 0}};
constexpr EditorDesk kTwoCpusBeforeTheLoads{.Cpus = 2, .StartingAfter = {1, 0, 0, 0}};
constexpr EditorDesk kThreeCpusBeforeTheLoads{.Cpus = 3, .StartingAfter = {2, 0, 0, 0}};
constexpr EditorDesk kFourCpusBeforeTheLoads{.Cpus = 4, .StartingAfter = {3, 0, 0, 0}};
constexpr EditorDesk kThreeCpusBeforeTheLoadsNoCompiledCode{
    .Cpus = 3, .StartingAfter = {2, 0, 0, 0}, .CompiledCode = false};
// The chunks' desks of seeds found there (no compiled code).
constexpr EditorDesk kTwoCpusBeforeTheLoadsNoCompiledCode{.Cpus = 2, .StartingAfter = {1, 0, 0, 0}, .CompiledCode = false};
constexpr EditorDesk kTwoCpusOneAfterTheCompiledNoCompiledCode{
    .Cpus = 2, .StartingAfter = {0, 0, 0, 1}, .CompiledCode = false};
constexpr EditorDesk kThreeCpusAroundTheHandMadeNoCompiledCode{
    .Cpus = 3, .StartingAfter = {1, 1, 0, 0}, .CompiledCode = false};
constexpr EditorDesk kFourCpusBetweenTheLoadsNoCompiledCode{
    .Cpus = 4, .StartingAfter = {1, 1, 1, 0}, .CompiledCode = false};
constexpr EditorDesk kFourCpusMostAfterTheCompiledNoCompiledCode{
    .Cpus = 4, .StartingAfter = {0, 1, 0, 2}, .CompiledCode = false};
constexpr FoundEditorSeed kFoundEditorSeeds[] = {
    {.Seed = 1, .Found = kLiteralUndo},
    {.Seed = 2, .Found = kCompileLineBreak},
    {.Seed = 3, .Found = kLiteralUndo},
    {.Seed = 4, .Found = kProgramChoiceDialog},
    {.Seed = 5, .Found = kCompileLineBreak},
    {.Seed = 6, .Found = kLiteralUndo},
    {.Seed = 7, .Found = kLiteralUndo},
    {.Seed = 8, .Found = kProgramChoiceDialog},
    {.Seed = 9, .Found = kLiteralPasteUndo},
    {.Seed = 10, .Found = kLiteralUndo},
    {.Seed = 11, .Found = kLiteralUndo},
    {.Seed = 12, .Found = kProgramChoiceButtons},
    {.Seed = 13, .Found = kLiteralUndo},
    {.Seed = 14, .Found = kProgramChoiceButtons},
    {.Seed = 15, .Found = kProgramChoiceButtons},
    {.Seed = 16, .Found = kCompileLineBreak},
    {.Seed = 17, .Found = kLiteralUndo},
    {.Seed = 18, .Found = kCompileLineBreak},
    {.Seed = 19, .Found = kLiteralUndo},
    {.Seed = 20, .Found = kLiteralUndo},
    {.Seed = 21, .Found = kProgramChoiceDialog},
    {.Seed = 22, .Found = kProgramChoiceButtons},
    {.Seed = 23, .Found = kProgramChoiceButtons},
    {.Seed = 24, .Found = kLiteralUndo},
    {.Seed = 25, .Found = kProgramChoiceButtons},
    {.Seed = 26, .Found = kCaretInCompileLineBreak},
    {.Seed = 27, .Found = kLiteralUndo},
    {.Seed = 28, .Found = kProgramChoiceButtons},
    {.Seed = 29, .Found = kLiteralUndo},
    {.Seed = 30, .Found = kProgramChoiceDialog},
    {.Seed = 31, .Found = kLiteralUndo},
    {.Seed = 32, .Found = kLiteralUndo},
    {.Seed = 33, .Found = kLiteralUndo},
    {.Seed = 34, .Found = kMoveLosesRow},
    {.Seed = 35, .Found = kProgramChoiceButtons},
    {.Seed = 36, .Found = kProgramChoiceDialog},
    {.Seed = 37, .Found = kLiteralUndo},
    {.Seed = 38, .Found = kLiteralUndo},
    {.Seed = 39, .Found = kLiteralUndo},
    {.Seed = 40, .Found = kLiteralUndo},
    // Found by the long run:
    {.Seed = 20029, .Found = kChoiceLeavesOtherRow},
    {.Seed = 20039, .Found = kUndoOfFullStack},
    {.Seed = 20050, .Found = kDistanceBeyondAByte},
    {.Seed = 20100, .Found = kEditWithoutRow},
    {.Seed = 20147, .Found = kDistanceBeyondAByte},
    {.Seed = 20155, .Found = kDistanceBeyondAByte},
    {.Seed = 20180, .Found = kUndoOfFullStack},
    {.Seed = 20212, .Found = kUndoOfFullStack},
    {.Seed = 20274, .Found = kUndoOfFullStack},
    {.Seed = 20276, .Found = kDistanceBeyondAByte},
    {.Seed = 20176, .Found = kMoveUpBeforeAnotherProgram},
    {.Seed = 20285, .Found = kMoveUpBeforeAnotherProgram},
    {.Seed = 20258, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20551, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20643, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20697, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20880, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20881, .Found = kDialogAfterEmptyProgram},
    {.Seed = 20953, .Found = kDialogAfterEmptyProgram},
    {.Seed = 21046, .Found = kDialogAfterEmptyProgram},
    {.Seed = 21158, .Found = kDialogAfterEmptyProgram},
    {.Seed = 27999, .Found = kBackByR00},
    // Found at coupled CPUs, open while their mend is made:
    // Now: CPU 1 lists EDB at another base (0704) than CPU 0 (0194) after the seed's edits.
    {.Seed = 60000, .Found = kNoMarksOnALaterCpu, .PlayedAt = kTwoCpusOneAfterTheHandMade, .Is = EditorFault::Open},
    // Now: EDB chosen again on CPU 1 comes back with its PC on no row (64); likely as for 70032, the
    // saved PC of a program the CPU left is not carried with the edits made meanwhile.
    {.Seed = 60027, .Found = kOtherCpusPCMoved, .PlayedAt = kFourCpusBeforeTheLoads, .Is = EditorFault::Open},
    {.Seed = 60098, .Found = kOtherCpusRowMoved, .PlayedAt = kThreeCpusBeforeTheLoads},
    {.Seed = 60044, .Found = kCompiledCodeOnEachCpu, .PlayedAt = kTwoCpusBeforeTheLoads},
    // At the chunks' desk and rules.
    {.Seed = 17, .Found = kFileLoadedBesideItsSwappedOutProgram, .PlayedAt = kThreeCpusBeforeTheLoadsNoCompiledCode},
    {.Seed = 70051, .Found = kChangedDialogAfterAnotherCpusEdit, .PlayedAt = kTwoCpusBeforeTheLoadsNoCompiledCode},
    {.Seed = 70011, .Found = kChangedDialogAfterAnotherCpusEdit, .PlayedAt = kFourCpusBetweenTheLoadsNoCompiledCode},
    {.Seed = 70026,
     .Found = kSelectionOnAnotherProgramAfterSwapOut,
     .PlayedAt = kTwoCpusOneAfterTheCompiledNoCompiledCode},
    {.Seed = 70009, .Found = kDialogAfterApplyElsewhere, .PlayedAt = kThreeCpusAroundTheHandMadeNoCompiledCode},
    {.Seed = 70015, .Found = kDialogAfterApplyElsewhere, .PlayedAt = kFourCpusMostAfterTheCompiledNoCompiledCode},
    {.Seed = 70079, .Found = kDialogAfterDeleteElsewhere, .PlayedAt = kFourCpusBetweenTheLoadsNoCompiledCode},
    // Open; the shortest replay of each under RANDOM_EDITOR_CHUNK=1:
    // The replay of the fault found (delete 2396934469,file 2639243391,cpu 3333528431,row 913750496,
    // up 3380051453,down 3038213203,undo 3827247266,undo 2717874588,cpu 4294285761,undo 659737494) plays
    // clean (mended); the seed goes on to: delete 2396934469,file 2639243391,above 678274161,row 1759275149,
    // run 2367386419,apply 659613512,undo 659737494,below 1192499761,apply 4162574745,row 1422301783,
    // undo 1969428558: CPU 0's own PC stands on no row of P after its UNDO (not carried with the rows).
    {.Seed = 70014,
     .Found = kUndoMovesAnotherCpusRow,
     .PlayedAt = kThreeCpusBeforeTheLoadsNoCompiledCode,
     .Is = EditorFault::Open},
    // 32 actions: undo 3132804668,cpu 146636129,below 1407727322,row 3222482370,apply 1927964620,undo 134228682,
    // edit 536514385,cpu 1517412882,delete 915123638,step 748959810,up 3316757940,edit 1960996353,cpu 1448566223,
    // program 549854947,undo 3426526709,above 3426352694,undo 393751246,row 1920000651,cpu 2107128894,
    // row 2884404850,edit 3334173698,cpu 1271623149,apply 4267817313,apply 1901649553,undo 2384173408,
    // row 2523688490,closedialog 1394120922,undo 425406415,cpu 3701616146,down 2050985172,cpu 1128414447,
    // program 2477380149. Likely cause: Q's saved PC (its record's, kept when CPU 1 turned to another program) is not
    // carried with the edits and undos of Q made meanwhile, so choosing Q again restores a PC inside no row.
    {.Seed = 70032,
     .Found = kChosenProgramPCOnNoRow,
     .PlayedAt = kTwoCpusOneAfterTheCompiledNoCompiledCode,
     .Is = EditorFault::Open},
};

// The chunks load compiled code on their coupled CPUs too (a record of the program on each
// CPU), so an edit and its UNDO are played on every CPU's own record.
constexpr bool kCompiledCodeOnCoupledCpusMended = true;

EditorDesk ChunkDesk(uint64_t Seed) {
  EditorDesk desk = CoupledDeskOfSeed(Seed);
  desk.CompiledCode = kCompiledCodeOnCoupledCpusMended;
  return desk;
}

constexpr EditorRules kChunkRules{};

void PlayEditorAndReport(uint64_t Seed, const EditorDesk& Desk, const EditorRules& Rules = {},
                         const std::string& Note = {}, int Actions = kEditorActionsPerSeed) {
  random_seeds::SayTheSeed(kEditorNames, Seed);
  EditorSeedRun run = PlayEditorSeed(Seed, Actions, Desk, Rules);
  if (!run.Fault.empty()) run.Fault += Note;
  random_seeds::ReportFault(kEditorNames, run);
}

bool FoundAtCoupledCpus(uint64_t Seed) {
  for (const FoundEditorSeed& row : kFoundEditorSeeds)
    if (row.Seed == Seed && row.PlayedAt.Coupled()) return true;
  return false;
}

class RandomEditorSeeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomEditorSeeds, EveryRuleHoldsAfterEveryAction) {
  const auto [first, end] = random_seeds::ChunkSeeds(GetParam(), kEditorSeedsPerChunk);
  for (uint64_t seed = first; seed < end; ++seed)
    if (!FoundAtCoupledCpus(seed))
      PlayEditorAndReport(seed, ChunkDesk(seed), kChunkRules, " (at the chunks' desk: RANDOM_EDITOR_CHUNK=1 replays it)",
                          kEditorActionsPerChunkSeed);
}

// One suite per chunk: each is a ctest entry of its own.
INSTANTIATE_TEST_SUITE_P(EditorChunk1, RandomEditorSeeds, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(EditorChunk2, RandomEditorSeeds, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(EditorChunk3, RandomEditorSeeds, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(EditorChunk4, RandomEditorSeeds, ::testing::Values(3));

class RandomEditorFound : public ::testing::TestWithParam<FoundEditorSeed> {};

TEST_P(RandomEditorFound, TheSeedPlaysWithoutAFault) {
  PlayEditorAndReport(GetParam().Seed, GetParam().PlayedAt, GetParam().Rules);
}

std::string FoundEditorSeedName(const ::testing::TestParamInfo<FoundEditorSeed>& Info) {
  return std::string(Info.param.Is == EditorFault::Open ? "DISABLED_" : "") +
         (Info.param.PlayedAt.Coupled() ? "CoupledSeed" : "Seed") + std::to_string(Info.param.Seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditorFound, ::testing::ValuesIn(kFoundEditorSeeds), FoundEditorSeedName);

// The desk a seed given to replay plays at: the seed's coupled CPUs, with
// RANDOM_EDITOR_SINGLE=1 the single CPU of the first seeds, with RANDOM_EDITOR_CHUNK=1 the
// desk and rules of the chunks; RANDOM_EDITOR_NO_COMPILED=1 leaves the compiled code out (the
// desk of the rows found before the chunks loaded it).
EditorDesk DeskToReplay(uint64_t Seed) {
  if (random_seeds::Environment(kEditorNames, "SINGLE")) return EditorDesk{};
  EditorDesk desk = random_seeds::Environment(kEditorNames, "CHUNK") ? ChunkDesk(Seed) : CoupledDeskOfSeed(Seed);
  if (random_seeds::Environment(kEditorNames, "NO_COMPILED")) desk.CompiledCode = false;
  return desk;
}
EditorRules RulesToReplay() {
  return random_seeds::Environment(kEditorNames, "CHUNK") ? kChunkRules : EditorRules{};
}

// The seed of RANDOM_EDITOR_SEED, or the actions of the file RANDOM_EDITOR_ACTIONS under it.
TEST(RandomEditorReplay, TheSeedGiven) {
  const std::optional<uint64_t> seed = random_seeds::SeedToReplay(kEditorNames);
  if (!seed) GTEST_SKIP() << "RANDOM_EDITOR_SEED names the seed to replay";
  if (const std::optional<std::string> actions = random_seeds::ActionsToReplay(kEditorNames))
    random_seeds::ReportFault(kEditorNames, ReplayEditorSeed(*seed, *actions, DeskToReplay(*seed), RulesToReplay()));
  else
    PlayEditorAndReport(*seed, DeskToReplay(*seed), RulesToReplay());
}

// The seeds RANDOM_EDITOR_FIRST up to RANDOM_EDITOR_FIRST + RANDOM_EDITOR_COUNT - 1, at their
// coupled CPUs (or the desk RANDOM_EDITOR_SINGLE or RANDOM_EDITOR_CHUNK names), for the long
// runs of scripts/random-editor.sh.
TEST(RandomEditorLongRun, TheSeedsGiven) {
  const auto seeds = random_seeds::LongRunSeeds(kEditorNames);
  if (!seeds) GTEST_SKIP() << "RANDOM_EDITOR_FIRST and RANDOM_EDITOR_COUNT name the seeds";
  for (uint64_t seed = seeds->first; seed < seeds->second; ++seed)
    PlayEditorAndReport(seed, DeskToReplay(seed), RulesToReplay());
}

}  // namespace
}  // namespace pentavore::random_editor
