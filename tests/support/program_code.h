#pragma once
// Programs with code, made the way a person makes them: a program from the CPU window's
// "New Program" frame, and instructions added as the instruction dialog's APPLY adds them.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "support/fake_platform.h"

namespace pentavore {

// Creates the program on Cpu's "New Program" frame; it becomes the selected program.
// Returns its pid (-1 when refused).
int16_t CreateProgram(SimForm& Cpu, const std::string& Name, int16_t Base);

// Appends each line to the selected program on every CPU that holds its code, as APPLY in
// the add mode does; "name:" appends a label.
void AppendCode(SimForm& Cpu, std::initializer_list<std::string> Lines);

// The rows of Cpu's memory view as "address logical text", one text per row.
std::vector<std::string> MemoryRows(const SimForm& Cpu);

// The texts of the boxes shown, but the end of a run ("Run time = ") and the questions a
// delete asks ("Do you really ..."): what a run or an edit that goes well never shows.
std::vector<std::string> FaultNotices(const std::vector<Notice>& Boxes);

// ---- Assembly, moves and program instances ----
// Clicks memory-view row Row (from 1): its program becomes the selected one and the row
// the current instruction.
void ClickMemoryRow(SimForm& Cpu, int Row);
// Ticks, or unticks, the breakpoint box of memory-view row Row (from 1) with the mouse, as
// the list hands it on: the press selects the row, the box changes, the row's click follows.
// Each runs as a task of its own, as the application runs them.
void TickMemoryRowBox(SimForm& Cpu, int Row);
// Bytes as upper-case hexadecimal pairs: "1D 02 00 08".
std::string HexBytes(std::span<const uint8_t> Bytes);
// A shared instance (Kind 1, with data memory of its own) or a thread (Kind 2, sharing its
// root's) of program Root, appended to the program list of Cpu and of every CPU that shares
// its memory, as the loader lists them. Returns its pid.
int16_t AddProgramInstance(SimForm& Cpu, int16_t Root, int16_t Kind);

}  // namespace pentavore
