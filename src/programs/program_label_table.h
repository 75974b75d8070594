#pragma once
// The labels of every program loaded into one CPU window. A label belongs to the program
// at one base address and holds its address relative to that base. Instruction records
// name a label by its slot number, so a slot never moves: it is freed and later reused,
// and the table never shrinks while the window lives. Slot 0 is never used.
//
// The instruction dialog's label list shows the labels of the current program; the table
// keeps it up to date through LabelListView (picking an entry there puts "$" and the
// label into an operand).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

struct LabelRecord {
  bool InUse = false;
  std::string LabelText;
  int16_t Address = 0;
  int16_t OwnerBaseAddress = 0;
};

// The list that shows the current program's labels: the instruction dialog's.
class LabelListView {
 public:
  virtual ~LabelListView() = default;
  virtual void ClearLabelList() = 0;
  // Appends the label and makes it the selected entry, as a person's choice would.
  virtual void AppendLabel(std::string_view LabelText) = 0;
  // Takes the first entry of that text off the list, if there is one.
  virtual void RemoveLabel(std::string_view LabelText) = 0;
};

class ProgramLabelTable {
 public:
  static constexpr int16_t kNoAddress = -1;

  ProgramLabelTable() { ClearProgramLabelTable(); }

  // All labels gone: the table holds slot 0 alone.
  void ClearProgramLabelTable();

  // Adds LabelText at Address for the program at BaseAddress. True when the program
  // already had that label: then nothing changes and LabelIndex is its slot. Otherwise the
  // highest free slot is taken (or one more slot made), the label is appended to the
  // dialog's list and selected there, LabelIndex is the new slot, and the result is false.
  bool AddProgramLabel(std::string_view LabelText, int16_t Address, int16_t BaseAddress, int16_t& LabelIndex);

  // Whether the program at BaseAddress has the label. Blanks around LabelText are removed,
  // in the caller's text too. On a match the label's address and slot go to the outputs
  // that are given; otherwise they are left as they were.
  bool IsValidProgramLabel(std::string& LabelText, int16_t BaseAddress, int16_t* LogicalAddr = nullptr,
                           int16_t* LabelIndex = nullptr) const;

  // The label's address in the program at BaseAddress, or -1. The text is taken as it is.
  int16_t GetProgramLabelAddress(std::string_view LabelText, int16_t BaseAddress) const;

  // The address held in a slot that is in use, or -1.
  int16_t GetProgramLabelAddressByIndex(int16_t LabelIndex) const;

  // The text of a slot (kept after the slot is freed), or empty beyond the table.
  std::string_view GetProgramLabelText(int16_t LabelIndex) const;

  // Frees the slot when it holds a label of the program at BaseAddress, and takes the
  // first entry of that text off the dialog's list in any case.
  void RemoveProgramLabel(int16_t LabelIndex, int16_t BaseAddress);

  // Empties the dialog's list and frees every label of the program at BaseAddress.
  void ClearProgramAddressLabels(int16_t BaseAddress);

  // Refills the dialog's list with the labels of the program at BaseAddress (the base of
  // the process record that became current), in slot order; the last one is selected.
  void UpdateProgramAddressLabelsComboList(int16_t BaseAddress);

  // Gives every jump that names a label the label's current address. Records is the
  // window's instruction list, in memory-view order; each record has IsJumpInstLabel,
  // LabelIndex and LabelAddress. A freed slot still gives its last address.
  template <class Records>
  void FixAllProgramLabelAddresses(Records& InstructionRecords) const {
    for (auto& record : InstructionRecords) {
      if (record.IsJumpInstLabel) record.LabelAddress = AddressHeldIn(record.LabelIndex);
    }
  }

  void SetProgramLabelAddress(int16_t LabelIndex, int16_t Address);
  // A label row edited into another label: the slot takes the new text, and the list shows it.
  void RenameProgramLabel(int16_t LabelIndex, std::string_view LabelText);

  // Frees every slot and empties the dialog's list.
  void ClearAllProgramLabels();

  // Every slot as Other holds it, so that rows copied from Other's window name the same
  // labels by the same slots. The dialog's list is left as it is.
  void TakeSlotsOf(const ProgramLabelTable& Other) { Slots_ = Other.Slots_; }

  // The highest slot number (0 while the table is empty).
  int16_t UpperBound() const { return static_cast<int16_t>(Slots_.size() - 1); }
  const std::vector<LabelRecord>& Slots() const { return Slots_; }

  // Where the labels are listed; none until the CPU window's dialog exists.
  void SetLabelListView(LabelListView* View) { View_ = View; }

 private:
  bool IsSlot(int16_t LabelIndex) const { return LabelIndex >= 1 && LabelIndex <= UpperBound(); }
  int16_t FindLabel(std::string_view LabelText, int16_t BaseAddress) const;  // slot, or -1
  int16_t AddressHeldIn(int16_t LabelIndex) const;                           // in use or not
  void AppendToLabelList(std::string_view LabelText);
  void EmptyLabelList();

  std::vector<LabelRecord> Slots_;
  LabelListView* View_ = nullptr;
};

}  // namespace pentavore
