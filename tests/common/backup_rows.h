#pragma once
// Backup lists written as the settings file holds them: items from row texts, and the row
// texts of items, for tests that state a list row by row.

#include <string>
#include <vector>

#include "settings/backup_item.h"

namespace vw::testing {

inline std::vector<BackupItem> ItemsOfRows(const std::vector<std::string>& rows) {
  std::vector<BackupItem> items;
  items.reserve(rows.size());
  for (const std::string& row : rows) items.push_back(ParseBackupRow(row));
  return items;
}

inline std::vector<std::string> RowsOf(const std::vector<BackupItem>& items) {
  std::vector<std::string> rows;
  rows.reserve(items.size());
  for (const BackupItem& item : items) rows.push_back(FormatBackupRow(item));
  return rows;
}

}  // namespace vw::testing
