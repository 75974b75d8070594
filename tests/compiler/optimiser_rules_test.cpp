/*
 * Checks the optimiser's rewriting rules from a table of small programs. For each row the test
 * switches on just the listed options, emits the code, repeats the pass until it changes nothing
 * and compares the remaining instructions with the expected ones. Rows whose code stays the same
 * matter as much as the others, since they mark where a rewrite would alter a result or needs
 * another option.
 */
#include <gtest/gtest.h>

#include "optimiser_fixture.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

// One row of the table. Where a starred register is read, the value can be taken straight from its
// source and the earlier write dropped: MOV #4, R07 and MOV R07*, R02 leave MOV #4, R02.
struct RuleCase {
  const char* What;
  // The only options switched on for the row. A rule can be shown to depend on its option by
  // giving the same code with and without it: MUL #8 becomes SHL #3 under strength reduction, as 8
  // is 2 to the power 3, and stays under the other two.
  std::vector<int> Options;
  // After is the state once no pass finds more to do, not the result of a single pass; empty means
  // that nothing but the closing lines is left. Equal lists mean the rewrite must not happen. With
  // R02 = -32764, subtracting 5 overflows 16 bits but subtracting 3 does not, so SUB #5 and ADD #2
  // may not merge. With R02 = 7, DIV #2 and MUL #2 give 6, not 7.
  Lines Before, After;  // the code before the closing HLT, before and after passes
};

constexpr int kRedundant = CompilerOption::RemoveRedundantCode;
constexpr int kFolding = CompilerOption::ConstantFolding;
constexpr int kStrength = CompilerOption::StrengthReduction;

// Each program ends with ADD #1, R09 (which sets the flags, so no removal has to keep
// flags for a reader) and HLT.
const std::vector<RuleCase> kRuleCases = {
    {"a literal move and a subtraction fold", {kRedundant, kFolding}, {"MOV #3, R05", "SUB #4, R05"}, {"MOV #-1, R05"}},
    {"a chain folds within one pass", {kRedundant, kFolding},
     {"MOV #1, R04", "ADD #2, R04", "ADD #3, R04"}, {"MOV #6, R04"}},
    {"folding needs its option", {kRedundant}, {"MOV #3, R05", "ADD #4, R05"}, {"MOV #3, R05", "ADD #4, R05"}},
    {"a fold that would overflow is not made", {kRedundant, kFolding},
     {"MOV #30000, R01", "ADD #30000, R01"}, {"MOV #30000, R01", "ADD #30000, R01"}},
    {"a division by zero is not folded", {kRedundant, kFolding}, {"MOV #8, R03", "DIV #0, R03"}, {"MOV #8, R03", "DIV #0, R03"}},
    {"additions the same way fold", {kRedundant, kFolding}, {"ADD #5, R02", "ADD #2, R02"}, {"ADD #7, R02"}},
    {"subtractions the same way fold", {kRedundant, kFolding}, {"SUB #5, R02", "ADD #-2, R02"}, {"SUB #7, R02"}},
    {"R02 - 5 can overflow where R02 - 3 does not", {kRedundant, kFolding},
     {"SUB #5, R02", "ADD #2, R02"}, {"SUB #5, R02", "ADD #2, R02"}},
    {"products fold", {kRedundant, kFolding}, {"MUL #3, R02", "MUL #4, R02"}, {"MUL #12, R02"}},
    {"a product then a division may overflow first", {kRedundant, kFolding},
     {"MUL #6, R02", "DIV #3, R02"}, {"MUL #6, R02", "DIV #3, R02"}},
    {"quotients fold", {kRedundant, kFolding}, {"DIV #2, R02", "DIV #3, R02"}, {"DIV #6, R02"}},
    {"a quotient then a product never folds", {kRedundant, kFolding},
     {"DIV #2, R02", "MUL #2, R02"}, {"DIV #2, R02", "MUL #2, R02"}},
    {"a power of two becomes a shift", {kStrength}, {"MUL #8, R02"}, {"SHL #3, R02"}},
    {"other factors and divisions stay", {kStrength},
     {"MUL #6, R02", "MUL #-4, R02", "DIV #8, R02", "DIV #0, R02"},
     {"MUL #6, R02", "MUL #-4, R02", "DIV #8, R02", "DIV #0, R02"}},
    {"no shift without its option", {kRedundant, kFolding}, {"MUL #8, R02"}, {"MUL #8, R02"}},
    {"times zero is a move", {kStrength}, {"MUL #0, R02"}, {"MOV #0, R02"}},
    {"neutral literals go", {kRedundant}, {"ADD #0, R01", "SUB #0, R01", "MUL #1, R01", "DIV #1, R01"}, {}},
    {"a move to itself goes", {kRedundant}, {"MOV R03, R03"}, {}},
    {"load over load", {kRedundant}, {"MOV #1, R02", "LDW 100, R02"}, {"LDW 100, R02"}},
    {"a load through the register just set stays", {kRedundant},
     {"MOV #100, R02", "LDW @R02, R02"}, {"MOV #100, R02", "LDW @R02, R02"}},
    {"a swap back goes", {kRedundant}, {"MOV R01, R02", "MOV R02, R01"}, {"MOV R01, R02"}},
    {"a compare of a moved temporary", {kRedundant}, {"MOV R05, R07", "CMP R07*, R08"}, {"CMP R05, R08"}},
    {"a compare against a moved temporary", {kRedundant}, {"MOV R02, R07", "CMP R03, R07*"}, {"CMP R03, R02"}},
    {"a duplicate load goes", {kRedundant}, {"LDW 100, R01", "LDW 100, R01"}, {"LDW 100, R01"}},
    {"a store of what was just loaded goes", {kRedundant}, {"LDW 100, R01", "STW R01, 100"}, {"LDW 100, R01"}},
    {"a load of what was just stored is a move", {kRedundant}, {"STW R01, 120", "LDW 120, R02"},
     {"STW R01, 120", "MOV R01, R02"}},
    {"a literal stored and loaded", {kRedundant}, {"STW #7, 120", "LDW 120, R02"}, {"STW #7, 120", "MOV #7, R02"}},
    {"a move through a temporary", {kRedundant}, {"MOV #4, R07", "MOV R07*, R02"}, {"MOV #4, R02"}},
    {"a push of a moved temporary", {kRedundant}, {"MOV #5, R07", "PSH R07*"}, {"PSH #5"}},
    {"an operation on a moved temporary", {kRedundant},
     {"MOV R01, R07", "ADD #5, R07", "MOV R07*, R01"}, {"ADD #5, R01"}},
    {"a store of a moved temporary", {kRedundant}, {"MOV #5, R07", "STW R07*, 100"}, {"STW #5, 100"}},
    {"a move of a loaded temporary", {kRedundant}, {"LDW 100, R07", "MOV R07*, R02"}, {"LDW 100, R02"}},
    {"a push and a pop of a temporary", {kRedundant}, {"PSH R07", "POP R07*"}, {}},
    {"a temporary nothing writes carries nothing", {kRedundant}, {"MOV R20*, R06"}, {}},
    {"a temporary written earlier carries its value", {kRedundant},
     {"MOV #1, R05", "MOV R05*, R06", "ADD R06, R01"}, {"MOV #1, R06", "ADD R06, R01"}},
};

class OptimiserRules : public OptimiserFixture {};

TEST_F(OptimiserRules, EachRuleRewritesOnlyWhereTheProgramStaysTheSame) {
  for (const RuleCase& test : kRuleCases) {
    // All rows share one test, so this text is what tells which row failed.
    SCOPED_TRACE(test.What);
    // The state lives on from row to row; without clearing it, options of earlier rows would stay
    // on and hide a rule that lacks its own.
    S.CompilerOptions.fill(false);
    for (const int option : test.Options) S.CompilerOptions[static_cast<size_t>(option)] = true;
    // Copies, because the table is constant and both lists get the closing lines.
    Lines before = test.Before, after = test.After;
    // Both lists get the same ending, so the whole program can be compared. No row uses R09, so
    // the added instruction shares no register with the code under test.
    for (Lines* lines : {&before, &after}) {
      lines->push_back("ADD #1, R09");
      lines->push_back("HLT");
    }
    Emit(before);
    // A pass returns true when it changed something, and one rewrite can make room for another in
    // the next pass. Two rules that undid each other's work would keep this loop running forever.
    while (Pass()) {
    }
    // Compares the instruction text only; addresses and encoded bytes play no part here.
    EXPECT_EQ(Instructions(), after);
  }
}

}  // namespace
}  // namespace pentavore::testing
