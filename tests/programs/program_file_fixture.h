#pragma once
// A CPU with a scratch folder for program and recovery files, and the helpers the program
// file tests share.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/program_files.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"
#include "support/simulator_fixture.h"

namespace pentavore {

using namespace std::string_literals;

class ProgramFileFixture : public SimulatorFixture {
 protected:
  ProgramFileFixture() { Sim.RecoveryFolder = Folder.Path().string(); }

  // The block SaveProgramToFile writes for Pid.
  std::string SaveText(const SimForm& Cpu, int16_t Pid) {
    std::ostringstream out;
    SaveProgramToFile(Cpu, Pid, out);
    return out.str();
  }
  // Reads Content into Cpu at Base (-1 a free base); the reader's result.
  bool LoadText(SimForm& Cpu, const std::string& Content, int16_t Base = -1) {
    int16_t start = 0;
    return LoadSimContent(Cpu, Content, Base, start);
  }
  std::string WriteFile(const std::string& Name, const std::string& Content) {
    const std::string path = (Folder / Name).string();
    std::ofstream(path, std::ios::binary) << Content;
    return path;
  }
  static std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int16_t SelectedPid(const SimForm& Cpu) {
    const int row = Cpu.ProgramInfoListView.SelectedIndex();
    return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()));
  }
  int InUseCount() const {
    int count = 0;
    for (const ProcessRecord& record : Sim.ProcessTable) count += record.InUse ? 1 : 0;
    return count;
  }
  static std::vector<std::string> Names(const ListView& List) {
    std::vector<std::string> names;
    for (int row = 0; row < List.Count(); ++row) names.push_back(List.Item(row).Text());
    return names;
  }

  ScratchFolder Folder;
};

// A block of two instructions and a label, written as the writer writes it: program P at
// base 0, start 0, 1 data page, "hi" at data address 10.
inline const std::string kSmallBlock =
    "1,3,#FALSE#,#FALSE#,\"P\",0,0,0,5,1,6,-5\r\n"
    "-1,-1,-1,-1,-1,-1\r\n"
    "0\r\n"
    "0\r\n"
    "1\r\n"
    "\"L\",0\r\n"
    "0,-1,\"L\",0,0,0,0,#FALSE#\r\n"
    "0,6,\"NOP\",0,0,0,0,#TRUE#\r\n"
    "1,2,\"JMP $L\",0,0,0,0,#FALSE#\r\n"
    "1\r\n"
    "10,3,\"hi\0\"\r\n"
    "-1\r\n"s;

}  // namespace pentavore
