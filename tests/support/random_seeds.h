#pragma once
// What the seeded players (the random class, the random editor) share around their play: a
// seed's run and its report, the line that replays it, the names read from the environment,
// the actions as one line of text, and the seeds a chunk or a long run plays. The players
// themselves (what they do, the rules they check) stay their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform.h"
#include "support/fake_platform.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace pentavore::random_seeds {

// The names a player's runs go by.
struct PlayerNames {
  // The environment's: RANDOM_CLASS_SEED, RANDOM_CLASS_ACTIONS, RANDOM_CLASS_FIRST and
  // RANDOM_CLASS_COUNT for "RANDOM_CLASS".
  const char* Environment;
  // The test suites': RandomClassReplay and RandomClassLongRun for "RandomClass".
  const char* Suite;
  // The output's: "random class: seed 7" as a seed begins, "RANDOM CLASS FAULT in seed 7"
  // for "random class".
  const char* Said;
};

// A seed as it played: its fault (empty none), its actions as one line, and on a fault what
// the player saw last.
struct SeedRun {
  uint64_t Seed = 0;
  std::string Fault;
  std::string Actions;
  std::string Trail;
};

inline std::string Shouted(const char* Text) {
  std::string loud(Text);
  for (char& c : loud)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return loud;
}

inline std::string ReplayLine(const PlayerNames& Names, uint64_t Seed) {
  return std::string("replay: ") + Names.Environment + "_SEED=" + std::to_string(Seed) +
         " build/test/core_tests --gtest_filter='" + Names.Suite + "Replay.*'";
}

inline std::string Described(const PlayerNames& Names, const SeedRun& Run) {
  return Shouted(Names.Said) + " FAULT in seed " + std::to_string(Run.Seed) + ": " + Run.Fault + "\n" +
         ReplayLine(Names, Run.Seed) + "\nactions: " + Run.Actions + "\n" + Run.Trail;
}

// The seed is said as it begins, so that a report that ends the process shows which it was.
inline void SayTheSeed(const PlayerNames& Names, uint64_t Seed) {
  std::fprintf(stderr, "%s: seed %llu\n", Names.Said, static_cast<unsigned long long>(Seed));
}

inline void ReportFault(const PlayerNames& Names, const SeedRun& Run) {
  if (!Run.Fault.empty()) ADD_FAILURE() << Described(Names, Run);
}

// A variable of the environment, nullptr when unset or empty.
inline const char* Environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value && *value ? value : nullptr;
}
inline const char* Environment(const PlayerNames& Names, const char* Suffix) {
  return Environment((std::string(Names.Environment) + "_" + Suffix).c_str());
}

// The seed of <Environment>_SEED.
inline std::optional<uint64_t> SeedToReplay(const PlayerNames& Names) {
  const char* text = Environment(Names, "SEED");
  if (!text) return std::nullopt;
  return std::strtoull(text, nullptr, 10);
}

// The actions of the file <Environment>_ACTIONS, as one line.
inline std::optional<std::string> ActionsToReplay(const PlayerNames& Names) {
  const char* file = Environment(Names, "ACTIONS");
  if (!file) return std::nullopt;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The seeds <Environment>_FIRST up to <Environment>_FIRST + <Environment>_COUNT - 1.
inline std::optional<std::pair<uint64_t, uint64_t>> LongRunSeeds(const PlayerNames& Names) {
  const char* first = Environment(Names, "FIRST");
  const char* count = Environment(Names, "COUNT");
  if (!first || !count) return std::nullopt;
  const uint64_t from = std::strtoull(first, nullptr, 10);
  return std::pair{from, from + std::strtoull(count, nullptr, 10)};
}

// The seeds of chunk Chunk (from 0), Size a chunk, the first seed 1.
inline std::pair<uint64_t, uint64_t> ChunkSeeds(uint64_t Chunk, uint64_t Size) {
  return {1 + Chunk * Size, 1 + (Chunk + 1) * Size};
}

// A question's answer picked by Reader: either button of OK/Cancel or Yes/No, one of the
// three of Yes/No/Cancel; a notice is read with OK.
inline Answer RandomAnswer(std::mt19937_64& Reader, int Style) {
  const bool first = Reader() % 2 == 0;
  switch (Style & 7) {
    case MessageStyle::OkCancel:
      return first ? Answer::Ok : Answer::Cancel;
    case MessageStyle::YesNoCancel:
      return first ? Answer::Yes : (Reader() % 2 == 0 ? Answer::No : Answer::Cancel);
    case MessageStyle::YesNo:
      return first ? Answer::Yes : Answer::No;
    default:
      return Answer::Ok;
  }
}

// Whether a row of a found-seed table holds Seed.
template <class Rows>
bool AmongFound(const Rows& Found, uint64_t Seed) {
  for (const auto& row : Found)
    if (row.Seed == Seed) return true;
  return false;
}

// Actions separated by commas, and back, with the text of one action and its reading.
template <class Action, class TextOfOne>
std::string JoinActions(const std::vector<Action>& Actions, TextOfOne&& Text) {
  std::string text;
  for (const Action& action : Actions) {
    if (!text.empty()) text += ',';
    text += Text(action);
  }
  return text;
}
template <class Action, class ReadOne>
std::vector<Action> SplitActions(const std::string& Text, ReadOne&& Read) {
  std::vector<Action> actions;
  std::istringstream in(Text);
  for (std::string item; std::getline(in, item, ',');)
    if (const std::optional<Action> action = Read(item)) actions.push_back(*action);
  return actions;
}

// A player made for Seed acts (Act gives its fault); its actions, and on a fault its trail,
// are kept. The player is gone before the run ends, and in the sanitizer build a leak of it
// is the seed's fault: the check at the exit would not say which seed it was.
template <class MakePlayer, class Act, class TextOfActions>
SeedRun PlayedRun(uint64_t Seed, MakePlayer&& Make, Act&& Acts, TextOfActions&& Text) {
  SeedRun run{Seed, {}, {}, {}};
  {
    auto player = Make();
    run.Fault = Acts(player);
    run.Actions = Text(player.Taken());
    if (!run.Fault.empty()) run.Trail = player.Trail();
  }
#if defined(__SANITIZE_ADDRESS__)
  if (run.Fault.empty() && __lsan_do_recoverable_leak_check() != 0) run.Fault = "memory leaked (see the report above)";
#endif
  return run;
}

// What is said when a report ends the process inside a seed: the seed, the line that replays
// it and its actions so far.
inline std::string EndedInside(const PlayerNames& Names, uint64_t Seed, size_t Count, const std::string& Actions) {
  return "\n" + Shouted(Names.Said) + ": the process ended inside seed " + std::to_string(Seed) + " after " +
         std::to_string(Count) + " actions\n" + ReplayLine(Names, Seed) + "\nactions: " + Actions + "\n";
}

// The player of the seed that plays now, for a sanitizer's report, which ends the process:
// the report's callback prints what Tell says. One player plays at a time.
class PlayingNow {
 public:
  static void Begin(const void* Who, std::function<std::string()> Tell) {
    Who_ = Who;
    Tell_ = std::move(Tell);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(&Told);
#endif
  }
  static void End(const void* Who) {
    if (Who_ != Who) return;
    Who_ = nullptr;
    Tell_ = nullptr;
  }

 private:
  static void Told() {
    if (Who_ && Tell_) std::fputs(Tell_().c_str(), stderr);
  }
  static inline const void* Who_ = nullptr;
  static inline std::function<std::string()> Tell_;
};

// Takes one action of a seeded person: what went wrong inside it, or nothing.
template <typename Action>
std::string FaultOfTaking(Action&& Take) {
  try {
    Take();
  } catch (const FakePlatform::StalledWait&) {
    return "a loop or a wait never ended (see the failure above)";
  } catch (const std::exception& error) {
    return std::string("an exception left the action: ") + error.what();
  }
  return {};
}

}  // namespace pentavore::random_seeds
