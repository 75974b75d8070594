#include "shell/interned_text.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace pentavore {

const std::string kEmptyInternedText;

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view Text) const noexcept { return std::hash<std::string_view>{}(Text); }
};

// The one store of texts for the whole program. It is the only state shared by every
// Simulator, and it may be: it holds each distinct text once, whoever asked for it first,
// and nothing a user sees depends on what it holds. It grows only by texts never seen
// before (the instructions and operands of the code loaded or typed during the session),
// never by the clocks run. The nodes of an unordered set never move, so the pointers
// handed out stay good; the store is never destroyed, so a handle read while the program
// ends is still good as well.
struct TextPool {
  std::mutex Lock;
  std::unordered_set<std::string, TextHash, std::equal_to<>> Texts;
};

TextPool& Pool() {
  static TextPool* const pool = new TextPool;
  return *pool;
}

const std::string* Intern(std::string_view Text) {
  if (Text.empty()) return &kEmptyInternedText;
  TextPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.Lock);
  auto found = pool.Texts.find(Text);
  if (found == pool.Texts.end()) found = pool.Texts.emplace(Text).first;
  return &*found;
}

}  // namespace

InternedText::InternedText(std::string_view Text) : Text_(Intern(Text)) {}

std::ostream& operator<<(std::ostream& Out, InternedText Text) { return Out << Text.view(); }

}  // namespace pentavore
