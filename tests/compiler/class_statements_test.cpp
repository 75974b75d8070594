/*
 * Compiles programs that declare classes and checks how objects are bound to them. Each class
 * member has one slot in data memory that holds the address of a field, and methods reach the
 * members through these slots. INSTANTIATE creates the fields of an object, points the slots at
 * them and calls the constructor. A method call saves a slot, points it at the object's field,
 * calls the method and puts the old address back. The remaining programs check the errors for
 * wrong declarations, objects and array indexes.
 */
#include <gtest/gtest.h>

#include "app/simulator.h"
#include "compiler/window/class_map_form.h"
#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using Classes = StructuredFixture;

// The class used by the ClassPrograms tests. POINT(A) has the name of its class, which makes it
// the constructor, and HIDE is there to be refused from outside. The last END closes the class,
// not the program.
const std::initializer_list<std::string_view> kPoint = {
    "CLASS POINT", "VAR X INTEGER IS PUBLIC", "VAR Y BYTE IS PUBLIC",
    "SUB POINT(A)", "X = A", "END SUB",
    "FUN GETX IS PUBLIC", "END FUN = X",
    "SUB HIDE IS PRIVATE", "END SUB",
    "END"};

Lines With(std::initializer_list<std::string_view> Head, std::initializer_list<std::string_view> Tail) {
  Lines lines(Head.begin(), Head.end());
  lines.insert(lines.end(), Tail.begin(), Tail.end());
  return lines;
}

class ClassPrograms : public Classes {
 protected:
  // Puts the class and the given lines between PROGRAM and END, so the given lines belong to the
  // main program. LastError has to be set here, because the checks read the outcome from it.
  Lines Run(std::initializer_list<std::string_view> Tail) {
    const Lines lines = With(kPoint, Tail);
    std::string text = "PROGRAM P\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    LastError = Compile(text + "END\r\n");
    return Instructions();
  }
};

TEST_F(ClassPrograms, InstantiatePointsTheSlotsAtNewFieldsAndCallsTheConstructor) {
  Run({"VAR P OBJECT", "INSTANTIATE P AS POINT(5)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const VariableEntry& slotX = Var("X");
  const VariableEntry& slotY = Var("Y");
  const VariableEntry& px = Var("P.X");
  const VariableEntry& py = Var("P.Y");
  EXPECT_EQ(px.Type, VariableType::Integer);
  EXPECT_EQ(py.Type, VariableType::Byte);
  // The slot of X receives the address of P.X as an immediate value, and the next row does the
  // same for Y. That row is compared only up to the comma: "STW #" and ", " make 7 characters, so
  // with the address 12 the compared text has 9.
  const int store = Find("STW #" + std::to_string(px.Address) + ", " + std::to_string(slotX.Address));
  ASSERT_GT(store, 0);
  // A BYTE member's slot is a word cell like any other.
  EXPECT_EQ(Row(store + 1).substr(0, 7 + std::to_string(py.Address).size()),
            "STW #" + std::to_string(py.Address) + ", ");
  // A method's full name is built from the class between dollar signs, the method and its argument
  // count.
  const int call = FindComment("Call constructor $POINT$_POINT/1");
  // The slots have to be set before the constructor runs, because X = A in its body stores through
  // the slot of X.
  ASSERT_GT(call, store);
  EXPECT_EQ(Entry(call).Mnemonic, "CAL");
  EXPECT_EQ(Entry(call).Op1, std::to_string(Sub("$POINT$_POINT/1").StartAddress));
  EXPECT_TRUE(Sub("$POINT$_POINT/1").IsConstructor);
  EXPECT_EQ(Sub("$POINT$_POINT/1").Visibility, 0);
  (void)slotY;

  // The class map shows the class with its members and methods.
  ClassMapForm& map = Sim.ClassMapWindow();
  map.DisplayClassMap();
  // An ASSERT, because the next line dereferences the node that was found.
  ASSERT_NE(map.ClassMapTreeView.Find("CNODE0"), nullptr);
  EXPECT_EQ(map.ClassMapTreeView.Find("CNODE0")->Text, "Class POINT");
  EXPECT_NE(map.ClassMapTreeView.Find("CNODE0_VNODE_1"), nullptr);
}

TEST_F(ClassPrograms, AMethodCallBindsTheObjectForTheCall) {
  // Two objects of one class share the slots. Q is instantiated after P, so the call on P has to
  // bind the slot to P.X itself and cannot rely on the last INSTANTIATE.
  Run({"VAR P OBJECT", "VAR Q OBJECT", "INSTANTIATE P AS POINT(1)", "INSTANTIATE Q AS POINT(2)",
       "REGVAR R INTEGER", "R = P.GETX()"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const std::string x = std::to_string(Var("X").Address);
  const std::string px = std::to_string(Var("P.X").Address);
  const int bind = Find("LDW " + x + ", R00");
  ASSERT_GT(bind, 0);
  // The address held in the slot is pushed before P's field address overwrites it, so it can be
  // put back after the call.
  EXPECT_EQ(Slice(bind, bind + 2), (Lines{"LDW " + x + ", R00", "PSH R00", "STW #" + px + ", " + x}));
  const int call = FindComment("Call $POINT$_GETX/0");
  ASSERT_GT(call, bind);
  // The search begins at the call, so it can only find the store that restores the slot. The POP
  // just before it fetches the address that was pushed while binding.
  const int unbind = Find("STW R00, " + x, call);
  EXPECT_GT(unbind, call);
  EXPECT_EQ(Row(unbind - 1).rfind("POP R00", 0), 0u);

  // A private method is reported from outside as one that cannot be located, not as one that is
  // forbidden.
  Run({"VAR P OBJECT", "INSTANTIATE P AS POINT(1)", "CALL P.HIDE()"});
  ExpectError(1225, "Method HIDE cannot be located");
  Run({"VAR P OBJECT", "CALL P.GETX()"});
  ExpectError(1401, "Object P is not instantiated!");
  Run({"VAR N INTEGER", "CALL N.GETX()"});
  ExpectError(1220, "Variable N is not an object variable!");
}

TEST_F(Classes, InheritanceAndDeclarationErrors) {
  // A base class has to be declared before the class that inherits from it. A declaration of A
  // further down does not count.
  Program({"CLASS B INHERITS FROM A", "END", "CLASS A", "END"});
  ExpectError(2060, "Class A is not declared");
  Program({"CLASS A", "END", "CLASS A", "END"});
  ExpectError(2050, "Class A is already declared");
  Program({"CLASS A", "CLASS B", "END", "END"});
  ExpectError(2055, "Nested class declaration is not allowed");
  Program({"VAR O OBJECT", "INSTANTIATE O AS NOPE"});
  ExpectError(1230, "Class NOPE is not declared!");
  // Neither Z nor NOPE exists here. The error names Z, so the object is checked before the class.
  Program({"INSTANTIATE Z AS NOPE"});
  ExpectError(1210, "Object Z is not declared");

  // A derived object gets fields for its base's members too; the base's constructor serves.
  Program({"CLASS A", "VAR M INTEGER IS PUBLIC", "SUB A", "END SUB", "END", "CLASS B INHERITS FROM A",
           "VAR N INTEGER IS PUBLIC", "END", "VAR O OBJECT", "INSTANTIATE O AS B"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_GE(Find("STW #" + std::to_string(Var("O.M").Address) + ", " + std::to_string(Var("M").Address)), 0);
  EXPECT_GE(Find("STW #" + std::to_string(Var("O.N").Address) + ", " + std::to_string(Var("N").Address)), 0);
  // B declares no constructor, so the one called carries the name of A.
  EXPECT_GE(FindComment("Call constructor $A$_A/0"), 0);
}

TEST_F(Classes, EachElementOfAnObjectArrayHasFieldsOfItsOwn) {
  Program({"CLASS C", "VAR V INTEGER IS PUBLIC", "SUB SETV(A) IS PUBLIC", "V = A", "END SUB", "END",
           "VAR L ARRAY(5) OBJECT", "INSTANTIATE L(0) AS C", "INSTANTIATE L(1) AS C", "CALL L(1).SETV(4)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  // An element's fields are entered in the variable table under the element's name and index, such
  // as L(0).V.
  const int16_t first = Var("L(0).V").Address;
  const int16_t second = Var("L(1).V").Address;
  EXPECT_NE(first, second);
  // The call binds the slot to the second element's field.
  const int call = FindComment("Call $C$_SETV/1");
  ASSERT_GT(call, 0);
  // INSTANTIATE L(1) already stored the same address in the same slot. Starting six rows before
  // the call looks for the store that belongs to the call itself.
  EXPECT_GT(call, Find("STW #" + std::to_string(second) + ", " + std::to_string(Var("V").Address), call - 6));

  // ARRAY(5) has the elements 0 to 4, so 5 is the first index that is too large.
  Program({"CLASS C", "END", "VAR L ARRAY(5) OBJECT", "INSTANTIATE L(5) AS C"});
  ExpectError(1222, "Object array index number is too large");
  // The number 1225 is also used for a method that cannot be located, and 1220 below for a
  // variable that is not an object. The text is what tells these errors apart.
  Program({"CLASS C", "END", "VAR O OBJECT", "INSTANTIATE O(1) AS C"});
  ExpectError(1225, "Object is not an element of object array");
  Program({"CLASS C", "END", "VAR L ARRAY(5) OBJECT", "INSTANTIATE L(X) AS C"});
  ExpectError(1220, "Object array index must be a number");
}

}  // namespace
}  // namespace pentavore::testing
