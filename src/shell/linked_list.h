#pragma once
// A node of a singly linked list of 16-bit values. The link does not own the next node.

#include <cstdint>

namespace pentavore {

class LinkedList {
 public:
  int16_t RBit() const { return RBit_; }
  void SetRBit(int16_t RVal) { RBit_ = RVal; }
  LinkedList* pNext = nullptr;

 private:
  int16_t RBit_ = 0;
};

}  // namespace pentavore
