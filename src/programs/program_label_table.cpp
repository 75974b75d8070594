/*
 * Keeps the labels in a vector of slots and finds them by a linear scan for text and base address
 * together, so two programs may each have a label of the same text. Adding, renaming and removing
 * also update the attached list view, while the lookups leave it alone. Freeing a slot only clears
 * its InUse flag, which keeps the slot numbers held by instruction records meaningful.
 */
#include "programs/program_label_table.h"

namespace pentavore {
namespace {

// Strips spaces only, not tabs. The result points into the caller's text and is valid no longer
// than that text.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// The one blank record is slot 0; with it in place UpperBound() is 0, not -1, and the scans from
// slot 1 find nothing.
void ProgramLabelTable::ClearProgramLabelTable() { Slots_.assign(1, LabelRecord{}); }

// The comparison is exact, including case, and the lowest matching slot wins.
int16_t ProgramLabelTable::FindLabel(std::string_view LabelText, int16_t BaseAddress) const {
  for (int16_t slot = 1; slot <= UpperBound(); ++slot) {
    const auto& record = Slots_[slot];
    if (record.InUse && record.OwnerBaseAddress == BaseAddress && record.LabelText == LabelText) return slot;
  }
  return -1;
}

int16_t ProgramLabelTable::AddressHeldIn(int16_t LabelIndex) const {
  return IsSlot(LabelIndex) ? Slots_[LabelIndex].Address : kNoAddress;
}

bool ProgramLabelTable::AddProgramLabel(std::string_view LabelText, int16_t Address, int16_t BaseAddress,
                                        int16_t& LabelIndex) {
  // An existing label keeps its old address even when Address differs; SetProgramLabelAddress is
  // the way to move it.
  if (const int16_t existing = FindLabel(LabelText, BaseAddress); existing != -1) {
    LabelIndex = existing;
    return true;
  }
  // The highest free slot is reused first; only a full table grows.
  int16_t slot = -1;
  // With slots 1 to 4 and 2 and 3 free, this takes 3. With all four in use, the table grows and
  // the new slot is 5.
  for (int16_t candidate = UpperBound(); candidate >= 1 && slot == -1; --candidate) {
    if (!Slots_[candidate].InUse) slot = candidate;
  }
  if (slot == -1) {
    Slots_.emplace_back();
    slot = UpperBound();
  }
  Slots_[slot] = LabelRecord{true, std::string(LabelText), Address, BaseAddress};
  LabelIndex = slot;
  AppendToLabelList(LabelText);
  return false;
}

bool ProgramLabelTable::IsValidProgramLabel(std::string& LabelText, int16_t BaseAddress, int16_t* LogicalAddr,
                                            int16_t* LabelIndex) const {
  // The trimmed view points into LabelText itself, so a separate string is built before the
  // assignment.
  LabelText = std::string(TrimBlanks(LabelText));
  const int16_t slot = FindLabel(LabelText, BaseAddress);
  if (slot == -1) return false;
  if (LogicalAddr) *LogicalAddr = Slots_[slot].Address;
  if (LabelIndex) *LabelIndex = slot;
  return true;
}

int16_t ProgramLabelTable::GetProgramLabelAddress(std::string_view LabelText, int16_t BaseAddress) const {
  const int16_t slot = FindLabel(LabelText, BaseAddress);
  return slot == -1 ? kNoAddress : Slots_[slot].Address;
}

int16_t ProgramLabelTable::GetProgramLabelAddressByIndex(int16_t LabelIndex) const {
  return IsSlot(LabelIndex) && Slots_[LabelIndex].InUse ? Slots_[LabelIndex].Address : kNoAddress;
}

// The view points into the slot's own string, so use or copy it before the table is changed.
std::string_view ProgramLabelTable::GetProgramLabelText(int16_t LabelIndex) const {
  return LabelIndex >= 0 && LabelIndex <= UpperBound() ? std::string_view(Slots_[LabelIndex].LabelText)
                                                       : std::string_view();
}

void ProgramLabelTable::RemoveProgramLabel(int16_t LabelIndex, int16_t BaseAddress) {
  if (!IsSlot(LabelIndex)) return;
  const std::string text = Slots_[LabelIndex].LabelText;
  if (FindLabel(text, BaseAddress) != -1) Slots_[LabelIndex].InUse = false;

  if (View_) View_->RemoveLabel(text);
}

void ProgramLabelTable::ClearProgramAddressLabels(int16_t BaseAddress) {
  EmptyLabelList();
  for (int16_t slot = 1; slot <= UpperBound(); ++slot) {
    if (Slots_[slot].InUse && Slots_[slot].OwnerBaseAddress == BaseAddress) Slots_[slot].InUse = false;
  }
}

void ProgramLabelTable::UpdateProgramAddressLabelsComboList(int16_t BaseAddress) {
  EmptyLabelList();
  for (int16_t slot = 1; slot <= UpperBound(); ++slot) {
    if (Slots_[slot].InUse && Slots_[slot].OwnerBaseAddress == BaseAddress) AppendToLabelList(Slots_[slot].LabelText);
  }
}

// Jump records hold their own copy of the address, so they show the new one only after
// FixAllProgramLabelAddresses.
void ProgramLabelTable::SetProgramLabelAddress(int16_t LabelIndex, int16_t Address) {
  if (IsSlot(LabelIndex)) Slots_[LabelIndex].Address = Address;
}

void ProgramLabelTable::RenameProgramLabel(int16_t LabelIndex, std::string_view LabelText) {
  if (!IsSlot(LabelIndex)) return;
  // The list finds entries by text, so the old text must go before it is overwritten. The new one
  // is appended at the end.
  if (View_) View_->RemoveLabel(Slots_[LabelIndex].LabelText);
  Slots_[LabelIndex].LabelText = std::string(LabelText);
  AppendToLabelList(LabelText);
}

// Unlike ClearProgramLabelTable, this keeps the slots themselves, with their texts and addresses.
void ProgramLabelTable::ClearAllProgramLabels() {
  for (auto& record : Slots_) record.InUse = false;
  EmptyLabelList();
}

void ProgramLabelTable::AppendToLabelList(std::string_view LabelText) {
  if (View_) View_->AppendLabel(LabelText);
}

void ProgramLabelTable::EmptyLabelList() {
  if (View_) View_->ClearLabelList();
}

}  // namespace pentavore
