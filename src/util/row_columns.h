#pragma once
// The column operations on one row of text whose columns are joined by a separator (the
// backup items' "||"): read a column, replace one, count the separators. Columns count
// from 0; a row is never quoted or escaped.

#include <string>

namespace vw {

// The text of column `column` of `row`; empty when the row has no such column.
std::string RowColumnValue(const std::string& row, const std::string& separator, int column);

// Replaces the text of column `column` and keeps the rest of the row; a column that no
// separator ends gets one after the new text. False, row unchanged, when there is no such
// column.
bool ReplaceRowColumn(std::string& row, const std::string& separator, int column,
                      const std::string& text);

// How many separators the row holds, searching again one character after each find.
int CountRowSeparators(const std::string& row, const std::string& separator);

}  // namespace vw
