#include "settings/backup_items.h"

#include <string_view>
#include <utility>

#include "settings/ini_file.h"
#include "settings/settings_store.h"
#include "util/paths.h"
#include "util/row_columns.h"
#include "util/text.h"

namespace vw {
namespace {

constexpr std::string_view kSep = kColumnSeparator;

bool HasRow(const std::vector<std::string>& rows, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < rows.size();
}

bool Unstorable(const std::string& folder) {
  return folder.find(kSep) != std::string::npos ||
         folder.find_first_of("\r\n") != std::string::npos ||
         (!folder.empty() && (folder.front() == '|' || folder.back() == '|'));
}

static_assert(kMaxListRows == 100000, "kBackupListFull names the cap");

// Add and Modify refuse a row that would not read back whole once stamped.
std::string RowStorageRefusal(const BackupItemFields& fields) {
  const std::string row = MakeBackupRow(fields, std::string(kLastBackupRoom, '0'));
  return ReadsBackWhole(row) ? "" : kBackupItemTooLong;
}

std::string FolderRefusal(const BackupItemFields& fields, const std::vector<std::string>& rows,
                          int ownRow, const ItemFolderRules& rules) {
  return ItemFolderRefusal(CheckItemFolders(fields.source, fields.target, rows, ownRow, rules));
}

}  // namespace

std::string GetColValue(const std::vector<std::string>& rows, int row, int column) {
  if (!HasRow(rows, row)) return "";
  return RowColumnValue(rows[static_cast<std::size_t>(row)], kColumnSeparator, column);
}

void SetColValue(std::vector<std::string>& rows, int row, int column, const std::string& text) {
  if (HasRow(rows, row))
    ReplaceRowColumn(rows[static_cast<std::size_t>(row)], kColumnSeparator, column, text);
}

int CountColumns(const std::vector<std::string>& rows, int row) {
  if (!HasRow(rows, row)) return 0;
  return CountRowSeparators(rows[static_cast<std::size_t>(row)], kColumnSeparator);
}

bool MoveItemUp(std::vector<std::string>& rows, int row, int& selected) {
  if (row < 1 || !HasRow(rows, row)) return false;
  if (selected == row) selected = row - 1;
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row - 1)]);
  return true;
}

bool MoveItemDown(std::vector<std::string>& rows, int row, int& selected) {
  if (row < 0 || !HasRow(rows, row + 1)) return false;
  if (selected == row) selected = row + 1;
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row + 1)]);
  return true;
}

std::string MakeBackupRow(const BackupItemFields& f, const std::string& lastBackup) {
  std::string row;
  for (const std::string* column : {&f.source, &f.target, &f.type, &f.interval, &lastBackup}) {
    row += *column;
    row += kSep;
  }
  return row;
}

BackupListEdit AddBackupItem(const BackupItemFields& fields, std::vector<std::string>& rows,
                             int& selected, const ConfirmFn& confirm, DayNumber now,
                             const ItemFolderRules& rules) {
  if (fields.source.empty()) return {};
  if (Unstorable(fields.source) || Unstorable(fields.target)) return {false, kFolderNameUnstorable};
  if (std::string refusal = RowStorageRefusal(fields); !refusal.empty()) return {false, refusal};
  // A row beyond the cap would be lost at the next load.
  if (rows.size() >= static_cast<std::size_t>(kMaxListRows)) return {false, kBackupListFull};
  double days = 0;
  if (!ParseInterval(fields.interval, days) || days < 0) return {false, kInvalidIntervalOrTime};
  // A defined interval runs at most once a day; a time of day is any time from 0:00:00 on.
  if (fields.type == kTypeDefinedInterval && days < 1) return {false, kInvalidIntervalOrTime};
  if (std::string refusal = FolderRefusal(fields, rows, -1, rules); !refusal.empty())
    return {false, refusal};
  if (!IsDirectory(fields.target) && !(confirm && confirm(kTargetMissingQuestion))) return {};
  rows.push_back(MakeBackupRow(fields, DateTimeToText(now)));
  selected = static_cast<int>(rows.size()) - 1;
  return {true, ""};
}

BackupListEdit ModifyBackupItem(const BackupItemFields& fields, std::vector<std::string>& rows,
                                int selected, const ItemFolderRules& rules) {
  if (!HasRow(rows, selected) || fields.source.empty()) return {};
  if (Unstorable(fields.source) || Unstorable(fields.target)) return {false, kFolderNameUnstorable};
  if (std::string refusal = RowStorageRefusal(fields); !refusal.empty()) return {false, refusal};
  double days = 0;
  if (!ParseInterval(fields.interval, days)) return {false, kInvalidInterval};
  if (std::string refusal = FolderRefusal(fields, rows, selected, rules); !refusal.empty())
    return {false, refusal};
  std::string lastBackup = GetColValue(rows, selected, kColLastBackup);
  rows[static_cast<std::size_t>(selected)] = MakeBackupRow(fields, lastBackup);
  return {true, ""};
}

BackupItemFields RemoveBackupItem(std::vector<std::string>& rows, int& selected) {
  if (HasRow(rows, selected)) {
    rows.erase(rows.begin() + selected);
    selected = -1;
  }
  return BackupItemFields{};
}

BackupItemFields FieldsOfRow(const std::vector<std::string>& rows, int row) {
  return BackupItemFields{GetColValue(rows, row, kColSource), GetColValue(rows, row, kColTarget),
                          GetColValue(rows, row, kColType), GetColValue(rows, row, kColInterval)};
}

namespace {
std::string Stamped(const std::string& row, const std::string& stamp) {
  std::vector<std::string> rows{row};
  SetColValue(rows, 0, kColLastBackup, stamp);
  return rows[0];
}
}  // namespace

bool StampLastBackup(std::vector<std::string>& rows, int row, const std::string& stamp) {
  if (!HasRow(rows, row)) return false;
  std::string stamped = Stamped(rows[static_cast<std::size_t>(row)], stamp);
  if (!ReadsBackWhole(stamped)) return false;
  rows[static_cast<std::size_t>(row)] = std::move(stamped);
  return true;
}

bool BackupRowRunnable(const std::string& row, const std::string& stamp) {
  // Bytes are never fewer than characters: most rows need no closer look.
  if (row.size() + stamp.size() + kSep.size() <= kIniValueMaxChars) return true;
  return ReadsBackWhole(Stamped(row, stamp));
}

std::string OverlongBackupItemLine(const std::string& source, const std::string& target) {
  return "Backup item longer than " + std::to_string(kIniValueMaxChars) +
         " characters, kept as it stands and not run: S:" + source + " T:" + target;
}

int FindBackupRow(const std::vector<std::string>& rows, const std::string& source,
                  const std::string& target) {
  for (std::size_t n = 0; n < rows.size(); ++n) {
    int row = static_cast<int>(n);
    if (GetColValue(rows, row, kColSource) == source &&
        GetColValue(rows, row, kColTarget) == target)
      return row;
  }
  return -1;
}

}  // namespace vw
