#pragma once
// A text kept once for the whole program and passed around as a pointer to that one copy.
// Instruction and operand texts are made when code is loaded or decoded and then travel
// through every fetch, decode, cache word, chart row and history record of a run: copying
// a pointer there costs nothing, where copying the text would cost on every clock.
//
// Equal texts always give the same pointer, so two handles compare by pointer. The texts
// are never changed or freed while the program runs, so a handle stays readable as long
// as anything holds it. Make a handle where a text is made, not on every clock: making one
// looks the text up.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace pentavore {

// What an empty handle reads: one text for every empty handle.
extern const std::string kEmptyInternedText;

class InternedText {
 public:
  constexpr InternedText() noexcept = default;
  explicit InternedText(std::string_view Text);
  explicit InternedText(const std::string& Text) : InternedText(std::string_view(Text)) {}
  explicit InternedText(const char* Text) : InternedText(std::string_view(Text)) {}

  InternedText& operator=(std::string_view Text) { return *this = InternedText(Text); }
  InternedText& operator=(const std::string& Text) { return *this = InternedText(Text); }
  InternedText& operator=(const char* Text) { return *this = InternedText(Text); }

  const std::string& str() const noexcept { return *Text_; }
  std::string_view view() const noexcept { return *Text_; }
  operator const std::string&() const noexcept { return *Text_; }
  operator std::string_view() const noexcept { return *Text_; }
  const char* c_str() const noexcept { return Text_->c_str(); }
  bool empty() const noexcept { return Text_->empty(); }
  size_t size() const noexcept { return Text_->size(); }
  void clear() noexcept { Text_ = &kEmptyInternedText; }

  friend bool operator==(InternedText Left, InternedText Right) noexcept { return Left.Text_ == Right.Text_; }
  friend bool operator==(InternedText Left, std::string_view Right) noexcept { return Left.view() == Right; }

 private:
  const std::string* Text_ = &kEmptyInternedText;
};

std::ostream& operator<<(std::ostream& Out, InternedText Text);

}  // namespace pentavore
