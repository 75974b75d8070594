#pragma once
// CLASS name [INHERITS FROM base] ... END and INSTANTIATE object[(i)] AS class[(args)].
//
// A class member is one variable of the class body's scope, its slot: method code reaches
// members through the slots (memory-indirect). An object's fields are data-memory
// variables named after the object and the member ("P.X"; "A(2).X" for an element of an
// OBJECT array). INSTANTIATE points every slot of the class and its bases at the new
// object's fields and calls the constructor; a method call rebinds the slots for the call.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;

class ClassStatements {
 public:
  explicit ClassStatements(SourceCompiler& compiler) : C(compiler) {}
  // The cursor stands on CLASS or on INSTANTIATE.
  void CompileClassDeclaration();
  void CompileInstantiate();

 private:
  // The element object of A(i); -1 after an error.
  int16_t ElementObject(int16_t Array, std::string& FieldPrefix);
  void GiveFields(const std::string& FieldPrefix, int16_t ClassIndex);
  int16_t GiveField(const std::string& FieldName, int16_t Slot);
  void CallConstructor(int16_t ClassIndex);
  SourceCompiler& C;
};

}  // namespace pentavore
