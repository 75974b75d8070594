/*
 * Models the rings drawn for deadlock cycles of two to five processes, one template per size, and
 * remembers the cycles already stored for each. Positions come from fixed grids in twips, while
 * captions and the active flag are set from outside. Shapes, Lines and Labels combine the two
 * afresh on each call, so a change shows at the next paint. Stored cycles are kept apart from the
 * templates: storing one neither fills in captions nor activates a ring.
 */
#include "os/resources/deadlock_graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pentavore {
namespace {

// A place on a ring's grid, counted from 0 at the top left.
struct Cell {
  int Row, Column;
};
struct NodeCells {
  Cell Resource, Process;
};

// The rings on their grids: node i holds Ri and Pi, drawn clockwise.
constexpr std::array<NodeCells, 2> kTwo{{{{0, 0}, {0, 1}}, {{1, 1}, {1, 0}}}};
// R1 sits at the top middle and P1 to its right; the ring then runs along the lower row and ends
// with P3 at the top left, next to R1. In all four tables consecutive cells share a side, which
// keeps every arrow horizontal or vertical.
constexpr std::array<NodeCells, 3> kThree{{{{0, 1}, {0, 2}}, {{1, 2}, {1, 1}}, {{1, 0}, {0, 0}}}};
constexpr std::array<NodeCells, 4> kFour{{{{0, 0}, {0, 1}}, {{0, 2}, {1, 2}}, {{2, 2}, {2, 1}}, {{2, 0}, {1, 0}}}};
constexpr std::array<NodeCells, 5> kFive{
    {{{0, 0}, {0, 1}}, {{0, 2}, {0, 3}}, {{1, 3}, {2, 3}}, {{2, 2}, {2, 1}}, {{2, 0}, {1, 0}}}};

NodeCells CellsOf(int Processes, int Node) {
  // Nodes count from 1. Node 0 wraps to a huge index, so at() throws for it just as for a node
  // past the end.
  const auto at = static_cast<size_t>(Node - 1);
  switch (Processes) {
    case 2:
      return kTwo.at(at);
    case 3:
      return kThree.at(at);
    case 4:
      return kFour.at(at);
    // Sizes other than 2, 3 and 4 use the ring of five, so the caller must pass a size that has a
    // template.
    default:
      return kFive.at(at);
  }
}

// The cell is larger than either shape to leave room for arrows: 900 - 280 - 240 = 380 twips
// between box and circle side by side, and 620 - 200 - 240 = 180 when one is above the other. Both
// exceed kHeadLength.
constexpr int kGraphCellWidth = 900, kGraphCellHeight = 620;
constexpr int kCircle = 480, kBoxWidth = 560, kBoxHeight = 400;
constexpr int kHeadLength = 130;

// The top left corner of each template's grid in the picture.
struct Origin {
  int Left, Top;
};
constexpr std::array<Origin, kTemplateCount> kOrigins{{{1320, 120}, {4920, 120}, {120, 2400}, {4920, 2400}}};
// In the order of kOrigins, smallest cycle first; PickerPlace relies on it.
constexpr std::array<GraphRect, kTemplateCount> kPickers{
    {{120, 890, 1080, 315}, {7800, 890, 1080, 315}, {120, 4320, 1080, 315}, {4920, 4320, 1080, 315}}};

GraphRect CellBox(int Processes, Cell At, int Width, int Height) {
  const Origin origin = kOrigins[static_cast<size_t>(Processes - kSmallestCycle)];
  // Centres the shape in its cell. R1 of the ring of two has its left at 1320 + (900 - 560) / 2 =
  // 1490 and its top at 120 + (620 - 400) / 2 = 230.
  return GraphRect{origin.Left + At.Column * kGraphCellWidth + (kGraphCellWidth - Width) / 2,
                   origin.Top + At.Row * kGraphCellHeight + (kGraphCellHeight - Height) / 2, Width, Height};
}

// A straight shaft between two shapes' edges with a two-stroke head at the second.
void AddArrow(std::vector<GraphLine>& Lines, const GraphRect& From, const GraphRect& To, uint32_t Colour) {
  const double dx = To.CentreX() - From.CentreX(), dy = To.CentreY() - From.CentreY();
  const double length = std::hypot(dx, dy);
  // Shapes with the same centre give no direction, and the division below would be by zero.
  if (length <= 0) return;
  const double ux = dx / length, uy = dy / length;
  // Distance from a box's centre to its edge along the shaft: half the width for a horizontal
  // arrow, half the height for a vertical one. A slanted arrow would get a mix of both and could
  // stop short of the edge.
  const auto reach = [&](const GraphRect& Box) { return std::abs(ux) * Box.Width / 2 + std::abs(uy) * Box.Height / 2; };
  const double x1 = From.CentreX() + ux * reach(From), y1 = From.CentreY() + uy * reach(From);
  const double x2 = To.CentreX() - ux * reach(To), y2 = To.CentreY() - uy * reach(To);
  const auto line = [&](double ax, double ay, double bx, double by) {
    Lines.push_back(GraphLine{static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
                              static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)), Colour, 3});
  };
  // From R1 to P1 in the ring of two this runs from 2050, 430 to 2430, 430.
  line(x1, y1, x2, y2);
  constexpr double kSpread = 0.5;  // radians either side of the shaft
  for (const double turn : {kSpread, -kSpread}) {
    // The reversed direction, turned by half a radian each way, so both strokes run back from the
    // tip. For a shaft pointing right the first goes 114 left and 62 up, and the second 114 left
    // and 62 down.
    const double hx = -(ux * std::cos(turn) - uy * std::sin(turn)), hy = -(ux * std::sin(turn) + uy * std::cos(turn));
    line(x2, y2, x2 + hx * kHeadLength, y2 + hy * kHeadLength);
  }
}

}  // namespace

DeadlockGraph::DeadlockGraph() {
  // The node lists get their full length here; the caption methods index them with at() and never
  // extend them.
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) Templates_[Index(n)].Nodes.resize(static_cast<size_t>(n));
}

size_t DeadlockGraph::Index(int Processes) {
  // Callers that go through here get an exception for a size without a template instead of a wrong
  // slot. Size 2 maps to 0 and size 5 to 3.
  if (Processes < kSmallestCycle || Processes > kLargestCycle)
    throw std::out_of_range("No graph template for " + std::to_string(Processes) + " processes");
  return static_cast<size_t>(Processes - kSmallestCycle);
}

GraphRect DeadlockGraph::ResourceBoxOf(int Processes, int Node) {
  return CellBox(Processes, CellsOf(Processes, Node).Resource, kBoxWidth, kBoxHeight);
}

GraphRect DeadlockGraph::ProcessCircleOf(int Processes, int Node) {
  return CellBox(Processes, CellsOf(Processes, Node).Process, kCircle, kCircle);
}

GraphRect DeadlockGraph::PickerPlace(int Processes) { return kPickers.at(Index(Processes)); }

void DeadlockGraph::SetTemplateActive(int Processes, bool Active) { Templates_[Index(Processes)].Active = Active; }

void DeadlockGraph::ClearTemplateCaptions(int Processes) {
  // Empties the captions but keeps the number of nodes and the active flag.
  for (Node& node : Templates_[Index(Processes)].Nodes) node = Node{};
}

void DeadlockGraph::SetNodeCaptions(int Processes, int NodeNo, std::string Resource, std::string Process) {
  Node& node = Templates_[Index(Processes)].Nodes.at(static_cast<size_t>(NodeNo - 1));
  node.ResourceCaption = std::move(Resource);
  node.ProcessCaption = std::move(Process);
}

const std::string& DeadlockGraph::ResourceCaption(int Processes, int NodeNo) const {
  return Templates_[Index(Processes)].Nodes.at(static_cast<size_t>(NodeNo - 1)).ResourceCaption;
}

const std::string& DeadlockGraph::ProcessCaption(int Processes, int NodeNo) const {
  return Templates_[Index(Processes)].Nodes.at(static_cast<size_t>(NodeNo - 1)).ProcessCaption;
}

// Every element of a stored cycle, its closing -1 included, found anywhere in the new
// one makes the new one a duplicate: the same processes in any order or rotation.
std::optional<int> DeadlockGraph::StoreCycleIfNew(const std::vector<int16_t>& PList) {
  // The closing -1 is not a process: {3, 5, -1} has length 3 and belongs to the ring of two.
  const int processes = static_cast<int>(PList.size()) - 1;
  auto& slots = Slots_[Index(processes)];
  for (const CycleSlot& slot : slots) {
    if (!slot.InUse) continue;
    // Lists compared here have equal length, so with distinct pids containing them all means being
    // the same set. A stored {3, 5, -1} rejects {5, 3, -1} but not {5, 7, -1}, where 3 is not
    // found.
    if (std::all_of(slot.Pids.begin(), slot.Pids.end(),
                    [&](int16_t pid) { return std::find(PList.begin(), PList.end(), pid) != PList.end(); }))
      return std::nullopt;
  }
  for (int number = 0; number < kSlotsPerTemplate; ++number) {
    CycleSlot& slot = slots[static_cast<size_t>(number)];
    if (slot.InUse) continue;
    slot = CycleSlot{true, PList};
    // The slot number counts from 0 within this cycle size, so two sizes can give the same number.
    return number;
  }
  // Full slots give the same empty answer as a duplicate: the caller learns only that nothing was
  // stored.
  return std::nullopt;
}

void DeadlockGraph::ClearStoredCycles(int Processes) {
  for (CycleSlot& slot : Slots_[Index(Processes)]) slot = CycleSlot{};
}

int DeadlockGraph::SlotsInUse() const {
  int count = 0;
  for (const auto& slots : Slots_)
    for (const CycleSlot& slot : slots) count += slot.InUse ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------------------
// The picture

std::vector<GraphShape> DeadlockGraph::Shapes() const {
  std::vector<GraphShape> shapes;
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) {
    const bool active = Active(n);
    for (int node = 1; node <= n; ++node) {
      // An inactive ring is still drawn, filled with the pane's colour and outlined in the
      // inactive one, so the layout stays visible.
      shapes.push_back(GraphShape{GraphShapeKind::ResourceBox, ResourceBoxOf(n, node),
                                  active ? GraphColours::Resource : GraphColours::Pane,
                                  active ? GraphColours::Black : GraphColours::Inactive});
      shapes.push_back(GraphShape{GraphShapeKind::ProcessCircle, ProcessCircleOf(n, node),
                                  active ? GraphColours::Process : GraphColours::Pane,
                                  active ? GraphColours::Black : GraphColours::Inactive});
    }
  }
  return shapes;
}

std::vector<GraphLine> DeadlockGraph::Lines() const {
  std::vector<GraphLine> lines;
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) {
    const uint32_t colour = Active(n) ? GraphColours::Black : GraphColours::Inactive;
    for (int node = 1; node <= n; ++node) {
      // Each resource points to the process holding it and is requested by the process of the node
      // before. Node 1 wraps to the last, which closes the ring: with three nodes the requests are
      // P3 to R1, P1 to R2 and P2 to R3.
      const int requester = node == 1 ? n : node - 1;
      AddArrow(lines, ResourceBoxOf(n, node), ProcessCircleOf(n, node), colour);
      AddArrow(lines, ProcessCircleOf(n, requester), ResourceBoxOf(n, node), colour);
    }
  }
  return lines;
}

std::vector<GraphLabel> DeadlockGraph::Labels() const {
  std::vector<GraphLabel> labels;
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n)
    for (int node = 1; node <= n; ++node) {
      // The last value is false for a resource and true for a process, so whoever gets a label
      // from LabelAt can tell which was hit.
      labels.push_back(GraphLabel{ResourceBoxOf(n, node), ResourceCaption(n, node), false});
      labels.push_back(GraphLabel{ProcessCircleOf(n, node), ProcessCaption(n, node), true});
    }
  return labels;
}

namespace {
constexpr GraphRect kKeyCircle{7900, 160, kCircle, kCircle};
constexpr GraphRect kKeyBox{8700, 200, kBoxWidth, kBoxHeight};
}  // namespace

std::vector<GraphShape> DeadlockGraph::KeyShapes() const {
  return {GraphShape{GraphShapeKind::ProcessCircle, kKeyCircle, GraphColours::Process, GraphColours::Black},
          GraphShape{GraphShapeKind::ResourceBox, kKeyBox, GraphColours::Resource, GraphColours::Black}};
}

std::vector<GraphLabel> DeadlockGraph::KeyLabels() const {
  return {GraphLabel{{7400, 120, 480, 240}, "Key:", false},
          GraphLabel{{kKeyCircle.Left - 200, 660, kCircle + 400, 220}, "Process", false},
          GraphLabel{{kKeyBox.Left - 160, 660, kBoxWidth + 320, 220}, "Resource", false}};
}

std::optional<GraphLabel> DeadlockGraph::LabelAt(int X, int Y) const {
  for (const GraphLabel& label : Labels())
    if (X >= label.Box.Left && X < label.Box.Left + label.Box.Width && Y >= label.Box.Top &&
        Y < label.Box.Top + label.Box.Height)
      return label;
  return std::nullopt;
}

}  // namespace pentavore
