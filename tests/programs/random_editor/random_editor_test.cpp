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
constexpr uint64_t kEditorSeedsPerChunk = 5;

// The seeds that found a fault, with what they found. They run here, not among the chunks;
// a row stays disabled while its fault stands.
struct FoundEditorSeed {
  uint64_t Seed;
  const char* Fault;
  bool Standing;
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
constexpr FoundEditorSeed kFoundEditorSeeds[] = {
    {1, kLiteralUndo, false},
    {2, kCompileLineBreak, false},
    {3, kLiteralUndo, false},
    {4, kProgramChoiceDialog, false},
    {5, kCompileLineBreak, false},
    {6, kLiteralUndo, false},
    {7, kLiteralUndo, false},
    {8, kProgramChoiceDialog, false},
    {9, kLiteralPasteUndo, false},
    {10, kLiteralUndo, false},
    {11, kLiteralUndo, false},
    {12, kProgramChoiceButtons, false},
    {13, kLiteralUndo, false},
    {14, kProgramChoiceButtons, false},
    {15, kProgramChoiceButtons, false},
    {16, kCompileLineBreak, false},
    {17, kLiteralUndo, false},
    {18, kCompileLineBreak, false},
    {19, kLiteralUndo, false},
    {20, kLiteralUndo, false},
    {21, kProgramChoiceDialog, false},
    {22, kProgramChoiceButtons, false},
    {23, kProgramChoiceButtons, false},
    {24, kLiteralUndo, false},
    {25, kProgramChoiceButtons, false},
    {26, kCaretInCompileLineBreak, false},
    {27, kLiteralUndo, false},
    {28, kProgramChoiceButtons, false},
    {29, kLiteralUndo, false},
    {30, kProgramChoiceDialog, false},
    {31, kLiteralUndo, false},
    {32, kLiteralUndo, false},
    {33, kLiteralUndo, false},
    {34, kMoveLosesRow, false},
    {35, kProgramChoiceButtons, false},
    {36, kProgramChoiceDialog, false},
    {37, kLiteralUndo, false},
    {38, kLiteralUndo, false},
    {39, kLiteralUndo, false},
    {40, kLiteralUndo, false},
    // Found by the long run:
    {20029, kChoiceLeavesOtherRow, false},
    {20039, kUndoOfFullStack, false},
    {20050, kDistanceBeyondAByte, false},
    {20100, kEditWithoutRow, false},
    {20147, kDistanceBeyondAByte, false},
    {20155, kDistanceBeyondAByte, false},
    {20180, kUndoOfFullStack, false},
    {20212, kUndoOfFullStack, false},
    {20274, kUndoOfFullStack, false},
    {20276, kDistanceBeyondAByte, false},
    {20176, kMoveUpBeforeAnotherProgram, false},
    {20285, kMoveUpBeforeAnotherProgram, false},
    {20258, kDialogAfterEmptyProgram, false},
    {20551, kDialogAfterEmptyProgram, false},
    {20643, kDialogAfterEmptyProgram, false},
    {20697, kDialogAfterEmptyProgram, false},
    {20880, kDialogAfterEmptyProgram, false},
    {20881, kDialogAfterEmptyProgram, false},
    {20953, kDialogAfterEmptyProgram, false},
    {21046, kDialogAfterEmptyProgram, false},
    {21158, kDialogAfterEmptyProgram, false},
    {27999, kBackByR00, false},
};

void PlayEditorAndReport(uint64_t Seed) {
  random_seeds::SayTheSeed(kEditorNames, Seed);
  random_seeds::ReportFault(kEditorNames, PlayEditorSeed(Seed, kEditorActionsPerSeed));
}

class RandomEditorSeeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomEditorSeeds, EveryRuleHoldsAfterEveryAction) {
  const auto [first, end] = random_seeds::ChunkSeeds(GetParam(), kEditorSeedsPerChunk);
  for (uint64_t seed = first; seed < end; ++seed)
    if (!random_seeds::AmongFound(kFoundEditorSeeds, seed)) PlayEditorAndReport(seed);
}

// One suite per chunk: each is a ctest entry of its own.
INSTANTIATE_TEST_SUITE_P(EditorChunk1, RandomEditorSeeds, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(EditorChunk2, RandomEditorSeeds, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(EditorChunk3, RandomEditorSeeds, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(EditorChunk4, RandomEditorSeeds, ::testing::Values(3));

class RandomEditorFound : public ::testing::TestWithParam<FoundEditorSeed> {};

TEST_P(RandomEditorFound, TheSeedPlaysWithoutAFault) { PlayEditorAndReport(GetParam().Seed); }

std::string FoundEditorSeedName(const ::testing::TestParamInfo<FoundEditorSeed>& Info) {
  return std::string(Info.param.Standing ? "DISABLED_" : "") + "Seed" + std::to_string(Info.param.Seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditorFound, ::testing::ValuesIn(kFoundEditorSeeds), FoundEditorSeedName);

// The seed of RANDOM_EDITOR_SEED, or the actions of the file RANDOM_EDITOR_ACTIONS under it.
TEST(RandomEditorReplay, TheSeedGiven) {
  const std::optional<uint64_t> seed = random_seeds::SeedToReplay(kEditorNames);
  if (!seed) GTEST_SKIP() << "RANDOM_EDITOR_SEED names the seed to replay";
  if (const std::optional<std::string> actions = random_seeds::ActionsToReplay(kEditorNames))
    random_seeds::ReportFault(kEditorNames, ReplayEditorSeed(*seed, *actions));
  else
    PlayEditorAndReport(*seed);
}

// The seeds RANDOM_EDITOR_FIRST up to RANDOM_EDITOR_FIRST + RANDOM_EDITOR_COUNT - 1, for the
// long runs of scripts/random-editor.sh.
TEST(RandomEditorLongRun, TheSeedsGiven) {
  const auto seeds = random_seeds::LongRunSeeds(kEditorNames);
  if (!seeds) GTEST_SKIP() << "RANDOM_EDITOR_FIRST and RANDOM_EDITOR_COUNT name the seeds";
  for (uint64_t seed = seeds->first; seed < seeds->second; ++seed) PlayEditorAndReport(seed);
}

}  // namespace
}  // namespace pentavore::random_editor
