#pragma once
// The column list box's row text without a widget: where each column piece is written and
// clipped, where the column lines fall, and the column operations on one row's text.
// A row is column texts joined by a separator ("||"); columns count from 0.

#include <string>
#include <vector>

#include "util/row_columns.h"

namespace vw::controls {

// One piece of a row as the list box writes it, in pixels from the row's left edge.
struct ListPiece {
  std::string text;
  int x = 0;           // where the text starts
  int clipRight = -1;  // first pixel not written, or -1 when the piece is not clipped
  friend bool operator==(const ListPiece&, const ListPiece&) = default;
};

// Pieces of `row` under columns of the given widths: a piece ended by the separator is
// written 1 pixel inside its column and clipped 2 pixels before the column's right edge;
// beyond the known columns each piece takes `defaultWidth` and is not clipped; the text after
// the last separator starts where the next column would and is not clipped (left out when
// empty). An empty separator leaves the row whole.
std::vector<ListPiece> LayoutListRow(const std::string& row, const std::string& separator,
                                     const std::vector<int>& widths, int defaultWidth);

// x of the 1-pixel line at the right edge of each known column.
std::vector<int> ColumnLineOffsets(const std::vector<int>& widths);

// The column operations on one row's text are the core's own.
using vw::CountRowSeparators;
using vw::ReplaceRowColumn;
using vw::RowColumnValue;

}  // namespace vw::controls
