/*
 * Keeps the walkthrough's texts in a constant table and finds one by its number, building a new
 * string on each call.
 */
#include "shell/demo_notes.h"

#include <array>
#include <utility>

namespace pentavore {
namespace {

// The size is written out, so a new note needs it raised too: more entries than that do not
// compile, while a size left too large adds entries of 0 and a null text.
constexpr std::array<std::pair<int, const char*>, 9> kDemoNotes{{
    {101,
     "To start a new empty program, enter the name of the program and its base address. The base address must be a "
     "positive integer. Click ADD button to register the new program."},
    {102, "ADD button will register a new empty program. Once registered, it will accept CPU instructions."},
    {103, "The name of the new program appears in the PROGRAM LIST view."},
    {104,
     "Use the ADD NEW... button to view the list of CPU instructions available to use. You can then add the selected "
     "instruction to the new program."},
    {105, "Select the appropriate instruction category by clicking on a tab."},
    {106, "Select the desired instruction from the list of instructions. This known as Op Code."},
    {107,
     "Now select the Source Operand. Only legal operand types are allowed. This can be a value or a register type for "
     "the selected Op Code."},
    {108,
     "Next, select the Destination Operand. Only legal operand types are allowed. This can only be a register for the "
     "selected Op Code."},
    {109,
     "Now, ready to add the instruction. To do this click on the NEW... button. The new instruction should appear in "
     "the CPU's INSTRUCTION MEMORY view."},
}};

}  // namespace

std::string DemoNote(int Number) {
  // Compares numbers, not positions, so order and gaps do not matter: 105 passes four entries and
  // returns the fifth.
  for (const auto& [number, text] : kDemoNotes)
    if (number == Number) return text;
  return {};
}

}  // namespace pentavore
