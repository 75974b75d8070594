#pragma once
// The chart of a pipeline window: one row per instruction in flight (eight rows), one box
// per clock in a circular window of 24 time slots, each box coloured by what the
// instruction did in that clock: a stage, or a bubble in the colour of what held it up.
// The ninth instruction scrolls the chart up by a row. The chart also counts the bubbles.

#include <array>
#include <cstdint>
#include <string>

#include "shell/interned_text.h"

namespace pentavore {

inline constexpr int kChartRows = 8;
inline constexpr int kChartSlots = 24;

// Colours as 0x00BBGGRR.
constexpr uint32_t Rgb(uint32_t Red, uint32_t Green, uint32_t Blue) { return Blue << 16 | Green << 8 | Red; }

namespace ChartColours {
inline constexpr uint32_t Background = Rgb(0xFF, 0xFF, 0xC0);
inline constexpr uint32_t Fetch = Rgb(0xC0, 0xFF, 0xFF);
inline constexpr uint32_t Decode = Rgb(0x00, 0xFF, 0xFF);
inline constexpr uint32_t ReadOperands = Rgb(0x00, 0xC0, 0xC0);
inline constexpr uint32_t Execute = Rgb(0x00, 0x80, 0x80);
inline constexpr uint32_t WriteResult = Rgb(0x00, 0x40, 0x40);
inline constexpr uint32_t StageBusy = Rgb(0xFF, 0xFF, 0x00);
inline constexpr uint32_t DataHazard = Rgb(0xFF, 0x00, 0x00);
inline constexpr uint32_t ControlHazard = Rgb(0x00, 0xFF, 0x00);
inline constexpr uint32_t InstSeqSync = Rgb(0xFF, 0x80, 0xFF);
inline constexpr uint32_t White = Rgb(0xFF, 0xFF, 0xFF);
}  // namespace ChartColours

// The key of the chart: a swatch per stage and per bubble, with its caption.
struct ChartKey {
  const char* Name;
  const char* Caption;
  uint32_t Colour;
};
inline constexpr std::array<ChartKey, 9> ChartKeys{{
    {"PipelineStageF", "Fetch", ChartColours::Fetch},
    {"PipelineStageD", "Decode", ChartColours::Decode},
    {"PipelineStageO", "Read Operands", ChartColours::ReadOperands},
    {"PipelineStageE", "Execute", ChartColours::Execute},
    {"PipelineStageW", "Write Result", ChartColours::WriteResult},
    {"StageBusySlot", "Stage Busy", ChartColours::StageBusy},
    {"StageInstDepSlot", "Data Hazard", ChartColours::DataHazard},
    {"StageContDepSlot", "Control Hazard", ChartColours::ControlHazard},
    {"StageInstSeqSlot", "Inst. Seq. Sync.", ChartColours::InstSeqSync},
}};

// The sound of a bubble, when hazard sounds are on.
struct BubbleSound {
  int Frequency = 0;  // 0: no sound
  int Milliseconds = 20;
};

class PipelineChart {
 public:
  PipelineChart() { FlushRows(); }

  // A fetched instruction takes the next row (scrolling when all eight are in use); the
  // row's address box shows Addr in four digits. Returns the row id, 0 to 7 in turn.
  int16_t ShowFetchPipelineStage(InternedText Instruction, int16_t Addr, int32_t TimeSlot);
  // The instruction's box in that time slot takes Colour; nothing when the row id is not
  // on the chart.
  void ShowPipelineStage(uint32_t Colour, int16_t Addr, int32_t TimeSlot);
  // Draws a bubble and counts it by its colour. Returns the sound it makes (a colour that
  // is no bubble's is drawn, not counted and silent). Nothing for a row id not on the chart.
  BubbleSound ShowBubblePipelineStage(uint32_t BubbleColour, int16_t Addr, int32_t TimeSlot);
  // The box takes the colour the first box of the chart shows.
  void ShowEmptyPipelineStage(int16_t Addr, int32_t TimeSlot);

  // Every box back to the background colour.
  void ClearPipelineStageBoxes();
  // Every row's address and instruction empty, on white, with row id -1.
  void ClearPipelineInstructionBoxes();
  // The rows empty with their own index as row id, and the next fetch takes row 0 with id 0.
  void FlushRows();
  void ResetCounters();

  // ---- What the chart shows, row 0 at the top ----
  int16_t RowId(int Row) const { return At(Row).RowId; }
  std::string RowAddressText(int Row) const;
  const std::string& RowInstruction(int Row) const { return At(Row).Instruction.str(); }
  uint32_t BoxColour(int Row, int Column) const { return At(Row).Boxes.at(Column); }
  int16_t RowsUsed() const { return RowsUsed_; }
  bool IsFull() const { return ChartFull_; }
  bool HasRow(int16_t Addr) const { return const_cast<PipelineChart*>(this)->RowWithId(Addr) != nullptr; }
  // The rows start again from the top, the first fetch taking row id FirstRowId.
  void RestartRows(int16_t FirstRowId);

  int32_t DataHazards = 0;
  int32_t ControlHazards = 0;
  int32_t BusyStages = 0;
  int32_t InstSyncs = 0;

 private:
  struct Row {
    int16_t RowId = -1;
    int16_t Address = -1;  // -1: the address box is empty
    InternedText Instruction;
    std::array<uint32_t, kChartSlots> Boxes{};
  };
  Row& At(int Row) { return Rows_[(Top_ + Row) % kChartRows]; }
  const Row& At(int Row) const { return Rows_[(Top_ + Row) % kChartRows]; }
  // The row that carries a row id; ids are 0 to 7, so each has its own entry.
  Row* RowWithId(int16_t Addr);
  void ScrollInstructionRows();
  // The clock counter restarts every 24 clocks, so a slot is nearly always a column already.
  static int ColumnOf(int32_t TimeSlot) {
    if (TimeSlot >= 0 && TimeSlot < kChartSlots) return static_cast<int>(TimeSlot);
    return static_cast<int>(((TimeSlot % kChartSlots) + kChartSlots) % kChartSlots);
  }

  std::array<Row, kChartRows> Rows_{};
  int Top_ = 0;  // the row shown at the top; scrolling moves it instead of the rows
  std::array<int8_t, kChartRows> IdRow_{};
  int16_t RowsUsed_ = 0;
  bool ChartFull_ = false;
  int16_t NextRowId_ = 0;
};

}  // namespace pentavore
