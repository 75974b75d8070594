#pragma once
// What the resource table needs of the rest of the system: the operating system that a
// process belongs to, the deadlock activity log with its graphs, and a source of uniform
// random numbers for timed holds.

#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

// The ResourceState codes that the table sends with every notification.
namespace ResourceStates {
inline constexpr int16_t Granted = 0;
inline constexpr int16_t Queued = 1;
inline constexpr int16_t Released = 2;
// A deadlock mark or unmark (resource index -1): the record's ResourceStarved tells which.
inline constexpr int16_t DeadlockMark = 3;
}  // namespace ResourceStates

// The OS window of a process's own OS: it makes the process wait, wakes it, and carries
// out the recovery chosen in the resources window. The result is true only when a
// recovery was carried out and no deadlocked process remains.
class ResourceEvents {
 public:
  virtual ~ResourceEvents() = default;
  virtual bool ResourceUpdateNotification(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState) = 0;
};

// Colours of the deadlock activity log (0x00BBGGRR).
namespace LogColours {
inline constexpr uint32_t Black = 0x000000;
inline constexpr uint32_t Red = 0x0000FF;
inline constexpr uint32_t Green = 0x00FF00;
inline constexpr uint32_t Blue = 0xFF0000;
inline constexpr uint32_t White = 0xFFFFFF;
inline constexpr int32_t BoxBackground = -1;
}  // namespace LogColours

// The resource-allocation graph window as detection and prevention see it.
class DeadlockLog {
 public:
  virtual ~DeadlockLog() = default;
  virtual void DisplayResourceInfo(const std::string& InfoText, uint32_t InfoColour = LogColours::Black,
                                   bool InfoBold = false, int32_t BgrColour = LogColours::BoxBackground) = 0;
  virtual void ResetCircularWaitGraph() = 0;
  // One wait cycle: its pids in order, each waiting for a resource held by the next and
  // the last for one held by the first, then -1.
  virtual void PopulateCircularWaitGraph(const std::vector<int16_t>& PList) = 0;
};

// Uniform numbers at least 0 and below 1.
class UniformDraw {
 public:
  virtual ~UniformDraw() = default;
  virtual double Next() = 0;
};

// The draws of a generator with a Next() of its own (the Simulator's one in the application).
template <class Generator>
class GeneratorDraw : public UniformDraw {
 public:
  explicit GeneratorDraw(Generator& Source) : Source_(Source) {}
  double Next() override { return Source_.Next(); }

 private:
  Generator& Source_;
};

}  // namespace pentavore
