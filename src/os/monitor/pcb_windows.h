#pragma once
// Owns every open PCB window. A process record only points at its window; unloading a
// window takes it from every record that still points at it, so no record is left naming
// a window that has gone, and a window that a record no longer names (its slot was taken
// by a new record) can go without touching the new record's own window.

#include <cstdint>
#include <memory>
#include <vector>

namespace pentavore {

class Simulator;
class PCBForm;

class PCBWindows {
 public:
  explicit PCBWindows(Simulator& sim);
  ~PCBWindows();
  PCBWindows(const PCBWindows&) = delete;
  PCBWindows& operator=(const PCBWindows&) = delete;

  // A new, hidden PCB window, announced to the application.
  PCBForm& Create();
  // Destroys the window (the caller must touch it no more).
  void Unload(PCBForm& Window);
  // Whether Window is one of the open PCB windows.
  bool IsOpen(const PCBForm* Window) const;
  int Count() const { return static_cast<int>(Windows_.size()); }

 private:
  void ForgetInRecords(const PCBForm& Window);
  Simulator& Sim;
  std::vector<std::unique_ptr<PCBForm>> Windows_;
};

}  // namespace pentavore
