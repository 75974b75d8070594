#pragma once
// Owns the profile windows of every profiled process. A process record points at its
// window without owning it: a window outlives its process, showing the final profile until
// the user closes it, and goes with the application otherwise.

#include <cstdint>
#include <memory>
#include <vector>

namespace pentavore {

class Simulator;
class ProgProfileForm;

class ProfileWindows {
 public:
  explicit ProfileWindows(Simulator& sim);
  ~ProfileWindows();
  ProfileWindows(const ProfileWindows&) = delete;
  ProfileWindows& operator=(const ProfileWindows&) = delete;

  // A new hidden profile window for the process, which its record points at. An earlier window of the same pid that
  // never showed its final profile belongs to a process that has gone: hidden it goes, on
  // the screen it keeps its last figures as final.
  ProgProfileForm& Create(int16_t Pid);
  // Destroys the window (with its charts); a record that points at it forgets it.
  void Destroy(ProgProfileForm& Window);
  int Count() const { return static_cast<int>(Windows_.size()); }

 private:
  Simulator& Sim;
  std::vector<std::unique_ptr<ProgProfileForm>> Windows_;
};

}  // namespace pentavore
