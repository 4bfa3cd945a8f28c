/*
 * Finds a column by walking separator finds from the row's start; reading and replacing both take
 * the next separator after that start as the column's end.
 */
#include "util/row_columns.h"

namespace vw {
namespace {

// Byte offset where column `column` starts, or npos when the row has no such column.
std::size_t ColumnStart(const std::string& row, const std::string& separator, int column) {
  if (column < 0) return std::string::npos;
  // An empty separator leaves the whole row as column 0 and no other column.
  if (separator.empty()) return column == 0 ? 0 : std::string::npos;
  std::size_t start = 0;
  // For "a||b||c" and column 2, finds at 1 and 4 move start to 3 and then 6, the start of "c".
  for (int counter = 0; counter < column; ++counter) {
    const std::size_t found = row.find(separator, start);
    if (found == std::string::npos) return std::string::npos;
    start = found + separator.size();
  }
  return start;
}

std::size_t ColumnEnd(const std::string& row, const std::string& separator, std::size_t start) {
  return separator.empty() ? std::string::npos : row.find(separator, start);
}

}  // namespace

std::string RowColumnValue(const std::string& row, const std::string& separator, int column) {
  const std::size_t start = ColumnStart(row, separator, column);
  if (start == std::string::npos) return {};
  const std::size_t end = ColumnEnd(row, separator, start);
  return end == std::string::npos ? row.substr(start) : row.substr(start, end - start);
}

bool ReplaceRowColumn(std::string& row, const std::string& separator, int column,
                      const std::string& text) {
  const std::size_t start = ColumnStart(row, separator, column);
  if (start == std::string::npos) return false;
  const std::size_t end = ColumnEnd(row, separator, start);
  // Replacing column 1 of "a||b" with "x" gives "a||x||", since that column had no separator after
  // it.
  row = row.substr(0, start) + text + (end == std::string::npos ? separator : row.substr(end));
  return true;
}

int CountRowSeparators(const std::string& row, const std::string& separator) {
  if (separator.empty()) return 0;
  int count = 0;
  // The next search starts one byte after a find, so overlaps count: "|||" holds two "||".
  for (std::size_t found = row.find(separator); found != std::string::npos;
       found = row.find(separator, found + 1))
    ++count;
  return count;
}

}  // namespace vw
