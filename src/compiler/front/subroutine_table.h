#pragma once
// The subroutine table and the class table: entering a subroutine or a class and finding
// one again by its key. A subroutine's key is its name, "/" and its number of parameters
// (SUM/2); a method's is "$", its class, "$_", its name, "/" and the count ($STACK$_PUSH/1).

#include <cstdint>
#include <optional>
#include <string>

namespace pentavore {

class SourceCompiler;
struct SubroutineEntry;

inline constexpr int16_t kUnknownSubroutineError = 1097;

class SubroutineTables {
 public:
  explicit SubroutineTables(SourceCompiler& compiler) : C(compiler) {}

  struct Declaration {
    bool IsFunction = false;
    std::string Name;  // the key
    int16_t InterruptNumber = -1;
    bool IsThread = false;
    int16_t ThreadPriority = -1;
    int16_t StartAddress = -1;
    std::string Parent;
    int16_t Depth = 0;
    int16_t SourceLine = 0;
    int16_t SourcePosition = 0;
  };
  // Enters a subroutine (or sets the start of one already entered in the same parent) and
  // returns its index; beyond the table's 32 entries the spare slot 32 takes it.
  int16_t DeclareSubroutine(const Declaration& D);

  // The lookups take the first entry whose key matches. Unless NoError, a key without
  // entry is error 1097.
  bool SubroutineIsFunction(const std::string& Name);
  int16_t SubroutineAddressOf(const std::string& Name);
  int16_t FindSubroutine(const std::string& Name, std::optional<int16_t> ParamCount = {}, bool NoError = false);
  int16_t FindSubroutineIndex(const std::string& Name, bool NoError = false) {
    return FindSubroutine(Name, {}, NoError);
  }
  // The entry of an index; an index outside the table reaches the spare slot.
  SubroutineEntry& Entry(int16_t Index);

  // The key of a method of class ClassName, or of a plain subroutine when ClassName is empty.
  static std::string KeyOf(const std::string& ClassName, const std::string& Name, int Count);

  // ---- Classes ----
  // The first class of that name; FreeSlot (when given) gets the last empty slot passed.
  int16_t FindClass(const std::string& Name, int16_t* FreeSlot = nullptr) const;
  int16_t FindOrAddClass(const std::string& Name);
  // The name of class Index, empty for none.
  std::string ClassName(int16_t Index) const;
  int16_t BaseClassOf(int16_t Index) const;

 private:
  void ReportUnknown(const std::string& Name);
  SourceCompiler& C;
};

}  // namespace pentavore
