#pragma once
// How the result windows lead the user to the source: the token kept with the chosen row
// or node is selected in the current source box, and the box's click handling then runs
// as if the user had clicked there (it shows the line and finds the line's code).

#include <cstdint>

namespace pentavore {

class Simulator;
class TreeView;

namespace SupportModule {

// Nothing happens for a negative token index.
void JumpToSourceToken(Simulator& Sim, int16_t TokenIndex);
// The same for the token kept as the Tag of a tree's selected node.
void JumpToSelectedNode(Simulator& Sim, const TreeView& Tree);

}  // namespace SupportModule
}  // namespace pentavore
