#pragma once
// The element of an OBJECT array that INSTANTIATE and a method call name as A(i).

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;

// The element number after its checks (an array, a number, inside the array); -1 when it
// names no element.
int16_t ObjectElementIndex(SourceCompiler& C, int16_t Array, const std::string& IndexText);

}  // namespace pentavore
