#pragma once
// Which operand modes the code-file decoder takes: a file's code holds modes 0 to 6 only,
// as the compiler emits them; a program a CPU window assembled may also hold mode 7
// ("+@R2"), which its CPU runs.

namespace pentavore {

enum class CodeModes { CompiledCode, CpuCode };

}  // namespace pentavore
