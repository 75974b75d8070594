#pragma once
// Replays a fuzzer's corpus folder in the ordinary test run: every file kept there is fed
// to the fuzz target again, each under a trace naming the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pentavore {

// Calls Visit(file name, bytes) for every file of the folder; returns how many there were.
template <class Visitor>
size_t ForEachCorpusFile(const char* Folder, Visitor Visit) {
  size_t inputs = 0;
  for (const auto& file : std::filesystem::directory_iterator(Folder)) {
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    Visit(name, bytes);
    ++inputs;
  }
  return inputs;
}

struct CorpusReplay {
  size_t Inputs = 0;
  size_t Taken = 0;  // inputs the target took as whole, good files
};

// Feeds every file to a target that tells whether it took the input; a seed whose name
// starts with "seed-good" must be taken.
inline CorpusReplay ReplayCorpus(const char* Folder, bool (*Target)(const uint8_t*, size_t)) {
  CorpusReplay replay;
  replay.Inputs = ForEachCorpusFile(Folder, [&](const std::string& Name, const std::vector<uint8_t>& Bytes) {
    const bool taken = Target(Bytes.data(), Bytes.size());
    if (Name.starts_with("seed-good")) EXPECT_TRUE(taken);
    replay.Taken += taken ? 1 : 0;
  });
  return replay;
}

}  // namespace pentavore
