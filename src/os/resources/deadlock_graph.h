#pragma once
// The picture of the resource-allocation graph window: four ring templates, for wait
// cycles of 2, 3, 4 and 5 processes, each a ring R1 -> P1 -> R2 -> ... -> Pn -> R1 of
// resource boxes and process circles on a fixed grid, and the three cycles stored for
// each size. The view draws the shapes, arrows and labels this model gives, in twips of
// the picture.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pentavore {

inline constexpr int kSmallestCycle = 2, kLargestCycle = 5;
inline constexpr int kTemplateCount = kLargestCycle - kSmallestCycle + 1;
inline constexpr int kSlotsPerTemplate = 3;

struct GraphRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int CentreX() const { return Left + Width / 2; }
  int CentreY() const { return Top + Height / 2; }
};

enum class GraphShapeKind { ProcessCircle, ResourceBox };

struct GraphShape {
  GraphShapeKind Kind = GraphShapeKind::ProcessCircle;
  GraphRect Box;
  uint32_t Fill = 0, Outline = 0;  // 0x00BBGGRR
};

struct GraphLine {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint32_t Colour = 0;
  int Width = 3;
};

struct GraphLabel {
  GraphRect Box;
  std::string Caption;
  bool IsProcess = false;
};

struct CycleSlot {
  bool InUse = false;
  std::vector<int16_t> Pids;  // the cycle's pids in order, then -1
};

namespace GraphColours {
inline constexpr uint32_t Pane = 0xE0E0E0;
inline constexpr uint32_t Inactive = 0xC0C0C0;
inline constexpr uint32_t Process = 0x00FFFF;   // yellow
inline constexpr uint32_t Resource = 0xFFFF00;  // cyan
inline constexpr uint32_t Black = 0x000000;
}  // namespace GraphColours

class DeadlockGraph {
 public:
  DeadlockGraph();

  // The picture's size in twips.
  static constexpr int kWidth = 9600, kHeight = 4800;

  // ---- Templates ----
  bool Active(int Processes) const { return Templates_.at(Index(Processes)).Active; }
  void SetTemplateActive(int Processes, bool Active);
  void ClearTemplateCaptions(int Processes);
  // Node i (1 to n) of a template: the captions of its resource box and process circle.
  void SetNodeCaptions(int Processes, int Node, std::string Resource, std::string Process);
  const std::string& ResourceCaption(int Processes, int Node) const;
  const std::string& ProcessCaption(int Processes, int Node) const;

  // ---- Stored cycles ----
  // Stores a cycle that is not yet stored (in any order or rotation) in the first free
  // slot of its size; the slot's number, or nothing for a duplicate or a full template.
  std::optional<int> StoreCycleIfNew(const std::vector<int16_t>& PList);
  const CycleSlot& Slot(int Processes, int Number) const { return Slots_.at(Index(Processes)).at(Number); }
  void ClearStoredCycles(int Processes);
  int SlotsInUse() const;

  // ---- The picture ----
  std::vector<GraphShape> Shapes() const;
  std::vector<GraphLine> Lines() const;
  std::vector<GraphLabel> Labels() const;
  // The key's samples: a process circle and a resource box with their captions.
  std::vector<GraphShape> KeyShapes() const;
  std::vector<GraphLabel> KeyLabels() const;
  // Where a template's picker stands.
  static GraphRect PickerPlace(int Processes);
  // The node label under a point, nothing when none.
  std::optional<GraphLabel> LabelAt(int X, int Y) const;

 private:
  struct Node {
    std::string ResourceCaption, ProcessCaption;
  };
  struct Template {
    bool Active = false;
    std::vector<Node> Nodes;
  };
  static size_t Index(int Processes);
  static GraphRect ResourceBoxOf(int Processes, int Node);
  static GraphRect ProcessCircleOf(int Processes, int Node);
  std::array<Template, kTemplateCount> Templates_;
  std::array<std::array<CycleSlot, kSlotsPerTemplate>, kTemplateCount> Slots_;
};

}  // namespace pentavore
