#pragma once
// Backup items: rows of five "||"-terminated columns (Source, Target, Type, Interval,
// Last Backup) and the column and list operations every reader of the list uses.

#include <string>
#include <vector>

namespace vw {

inline constexpr const char* kColumnSeparator = "||";
enum BackupColumn { kColSource = 0, kColTarget = 1, kColType = 2, kColInterval = 3, kColLastBackup = 4 };

// Column operations on a list of rows (rows and columns from 0).
std::string GetColValue(const std::vector<std::string>& rows, int row, int column);
void SetColValue(std::vector<std::string>& rows, int row, int column, const std::string& text);
int CountColumns(const std::vector<std::string>& rows, int row);
// Move a row; `selected` follows the moved item when it was the one selected.
bool MoveItemUp(std::vector<std::string>& rows, int row, int& selected);
bool MoveItemDown(std::vector<std::string>& rows, int row, int& selected);

}  // namespace vw
