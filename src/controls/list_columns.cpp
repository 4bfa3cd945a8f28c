/*
 * Computes where each separator-delimited piece of a list row is written and where the column
 * lines are drawn, using a running x that adds up the column widths.
 */
#include "list_columns.h"

namespace vw::controls {
namespace {

std::size_t ColumnEnd(const std::string& row, const std::string& separator, std::size_t start) {
  // An empty separator finds no column end, so the whole row becomes the final piece.
  return separator.empty() ? std::string::npos : row.find(separator, start);
}

}  // namespace

// E.g. "a||bc||d" with widths {50} and a default of 40 gives "a" at 1 clipped at 48, "bc" at 51
// unclipped, and "d" at 90.
std::vector<ListPiece> LayoutListRow(const std::string& row, const std::string& separator,
                                     const std::vector<int>& widths, int defaultWidth) {
  std::vector<ListPiece> pieces;
  std::size_t start = 0;
  int x = 0;
  for (std::size_t column = 0;; ++column) {
    const std::size_t end = ColumnEnd(row, separator, start);
    if (end == std::string::npos) break;
    std::string text = row.substr(start, end - start);
    if (column < widths.size()) {
      const int width = widths[column];
      pieces.push_back({std::move(text), x + 1, x + width - 2});
      x += width;
    } else {
      pieces.push_back({std::move(text), x + 1, -1});
      x += defaultWidth;
    }
    start = end + separator.size();
  }
  // A row ending in the separator, or an empty row, adds no final piece.
  if (start < row.size()) pieces.push_back({row.substr(start), x, -1});
  return pieces;
}

std::vector<int> ColumnLineOffsets(const std::vector<int>& widths) {
  std::vector<int> lines;
  int x = 0;
  for (int width : widths) {
    x += width;
    // Widths {50, 30} give lines at 49 and 79, the last pixel of each column.
    lines.push_back(x - 1);
  }
  return lines;
}

}  // namespace vw::controls
