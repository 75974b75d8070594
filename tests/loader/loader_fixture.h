#pragma once
// The compiler window with a compiled program in its current tab, and what a person sees
// of a load: the notices, the CPU windows' program lists and the OS windows' lists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {

class LoaderFixture : public SimulatorFixture {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;

  // Compiles Lines (joined with CR LF) in the current tab; the test fails when it does not compile.
  void Compile(const std::vector<std::string>& Lines) {
    std::string source;
    for (const std::string& line : Lines) (source += line) += "\r\n";
    Window.CurrentSourceBox().SetText(source);
    ASSERT_TRUE(Window.CompileCurrentSource());
  }
  // A small program with one string literal.
  void CompileSmall(const std::string& Name = "P") {
    Compile({"PROGRAM " + Name, "VAR A INTEGER", "A = 5", "WRITELN($\"hi\")", "END"});
  }
  // "LOAD IN    MEMORY..." for the CPU of "Select CPU".
  void PressLoad() {
    Platform.Boxes.clear();
    Window.TransferCommandButton.RaiseClick();
  }
  void TypeBase(const std::string& Text) {
    Window.AutoBaseAddressCheck.SetValue(0);
    Window.BaseAddressTextBox.SetText(Text);
  }

  // The program list of a CPU window as "name base start type", one text per row.
  static std::vector<std::string> ProgramRows(const SimForm& Cpu) {
    std::vector<std::string> rows;
    const ListView& list = Cpu.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      rows.push_back(list.Item(row).Text() + " " + list.Cell(row, "BASEADDRESS") + " " +
                     list.Cell(row, "STARTADDRESS") + " " + list.Cell(row, "CODETYPE"));
    return rows;
  }
  static int16_t PidOfRow(const SimForm& Cpu, int Row) {
    return static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(Row).Tag.c_str()));
  }
  int RecordsInUse() const {
    int count = 0;
    for (const ProcessRecord& record : Sim.ProcessTable) count += record.InUse ? 1 : 0;
    return count;
  }
  // The error box of a numbered error.
  static Notice ErrorBox(int Number, const std::string& Text) { return Notice{Text, 16, "Error " + std::to_string(Number)}; }
  bool Shown(const Notice& Box) const {
    for (const Notice& shown : Platform.Boxes)
      if (shown == Box) return true;
    return false;
  }
};

}  // namespace pentavore
