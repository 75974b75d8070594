#pragma once
// CPU 0's two cache windows over a small code memory view and fake process data
// memories that count every direct access.

#include <gtest/gtest.h>

#include <string>

#include "cache/cache_form.h"
#include "cache/fake_data_memory.h"
#include "shell/number_text.h"
#include "support/simulator_fixture.h"

namespace pentavore {

class CacheFixture : public SimulatorFixture {
 protected:
  CacheFixture() {
    Data.SetDataMemory(Memory);
    Memory.AddProcess(1);
    Memory.AddProcess(2);
  }

  // Fills CPU 0's code memory with Rows three-byte instructions at addresses 0, 3, 6, ...,
  // row i holding CodeText(i).
  void FillCode(int Rows) {
    for (int i = 0; i < Rows; ++i)
      ASSERT_TRUE(Cpu0.Code.AddNewInstruction(-1, CodeText(i), 2, false, 3, 0, {.NoLongUpdate = true}));
    Cpu0.Code.BubbleSortInstructionList();
    ASSERT_TRUE(Cpu0.Code.UpdateMemoryInstructions(true));
  }
  static std::string CodeText(int Row) { return "JMP +" + std::to_string(Row); }

  // A fetch as the fetch stage makes it: look up, and fill on a miss.
  bool Fetch(int16_t Position, std::string* Text = nullptr) {
    InternedText instruction;
    const bool hit = Inst.FindInstInCache(Position, instruction);
    if (!hit) Inst.AddToInstCache(Position);
    if (Text) *Text = instruction.str();
    return hit;
  }

  // A cached load as the data memory makes it.
  uint8_t Load(int16_t Pid, int Address) {
    uint8_t data = 0;
    const auto page = static_cast<int16_t>(Address / 256), offset = static_cast<int16_t>(Address % 256);
    if (Data.FindDataInCache(Pid, page, offset, data)) return data;
    return Data.AddToDataCache(Pid, page, offset);
  }
  bool Store(int16_t Pid, int Address, uint8_t Value) {
    return Data.WriteToDataCache(Pid, Value, static_cast<int16_t>(Address / 256), static_cast<int16_t>(Address % 256));
  }

  // Chooses an organisation and sizes in a window, as a person does.
  static void Configure(CacheForm& Cache, int Type, const std::string& Size, const std::string& Block,
                        int SetsIndex = 1) {
    Cache.SetsCombo.SetListIndex(SetsIndex);
    Cache.CacheTypeCombo.SetListIndex(Type);
    Cache.CacheSizeCombo.SetListIndex(IndexOf(Cache.CacheSizeCombo, Size));
    Cache.BlockSizeCombo.SetListIndex(IndexOf(Cache.BlockSizeCombo, Block));
  }
  static int IndexOf(const ComboBox& List, const std::string& Text) {
    for (int i = 0; i < List.ListCount(); ++i)
      if (List.List()[i] == Text) return i;
    return -1;
  }

  // The row of the list whose address text is Address ("0000" form), -1 when none.
  static int RowWithAddress(const ListView& List, int Address) {
    const std::string text = SupportModule::PaddedNumber(Address, 4);
    for (int row = 0; row < List.Count(); ++row)
      if (List.Item(row).Text() == text) return row;
    return -1;
  }

  InstCacheForm& Inst = *Cpu0.InstCacheFrm;
  DataCacheForm& Data = *Cpu0.DataCacheFrm;
  FakeDataMemory Memory;
};

}  // namespace pentavore
