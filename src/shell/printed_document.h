#pragma once
// A listing as the printer receives it: pages of lines in one fixed-pitch font, each line
// bold or not, set from the top left corner of the printable area.

#include <string>
#include <vector>

namespace pentavore {

struct PrintedLine {
  std::string Text;
  bool Bold = false;
  bool operator==(const PrintedLine&) const = default;
};

struct PrintedPage {
  std::vector<PrintedLine> Lines;
};

struct PrintedDocument {
  std::string Title;  // the name of the print job
  std::string FontName = "Courier New";
  int FontSize = 10;
  int LeftMargin = 400;  // twips from the left of the printable area
  int TopMargin = 400;   // twips from its top
  std::vector<PrintedPage> Pages;
};

}  // namespace pentavore
