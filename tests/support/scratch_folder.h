#pragma once
// A folder of the test's own under the system's temporary folder, named after the test
// and the process, so that tests running side by side never share files. Removed when
// the value goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pentavore {

class ScratchFolder {
 public:
  ScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "scratch";
    for (char& c : name)
      if (c == '/') c = '_';
    Path_ = std::filesystem::path(::testing::TempDir()) / (name + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(Path_);
    std::filesystem::create_directories(Path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return Path_; }
  std::filesystem::path operator/(const std::string& name) const { return Path_ / name; }

 private:
  std::filesystem::path Path_;
};

}  // namespace pentavore
