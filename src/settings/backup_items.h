#pragma once
// The backup list: the column operations on row texts, the settings window's edits of the
// list (Add, Modify, Remove, the moves, selecting a row) and the stamp of a run.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/backup_item.h"
#include "settings/item_folders.h"
#include "util/datetime.h"
#include "util/result.h"

namespace vw {

// The entries of the Type box, the first being the default, and the list's column headers.
inline constexpr const char* kBackupTypes[] = {kTypeDefinedInterval, kTypeTimeOfDay, kTypeManual};
inline constexpr const char* kBackupColumnHeaders[] = {"Source", "Target", "Type", "Interval",
                                                       "Last Backup"};

inline constexpr const char* kInvalidIntervalOrTime = "Invalid interval or time setting.";
inline constexpr const char* kInvalidInterval = "Invalid interval setting.";
// The line after either refusal when the text is no time at all (such as "13:55").
inline constexpr const char* kIntervalForm = "Type the time as h:mm:ss, for example 13:55:00.";
inline constexpr const char* kTargetMissingQuestion =
    "Target folder doesn't exist,\rContinue anyway?";
// Folder names here may hold the column separator, which the row format cannot carry, and
// a line break, which the settings file cannot carry. A "|" at either edge of a name would
// join its neighbour separator and shift the columns.
inline constexpr const char* kFolderNameUnstorable =
    "A folder name cannot contain \"||\" or a line break, nor begin or end with \"|\".";

// A row must read back whole from the settings file (values read back cut at 2047
// characters). Add and Modify keep room for any Last Backup stamp.
inline constexpr std::size_t kLastBackupRoom = 64;
// The refusal names the room the four fields have: 1973 characters, less the column that
// marks an item started when its target arrives.
std::string BackupItemTooLong(bool startWhenTargetArrives);

inline constexpr const char* kBackupListFull =
    "The backup list is full: it cannot hold more than 100000 items.";

// Column operations on a list of row texts (rows and columns from 0).
std::string GetColValue(const std::vector<std::string>& rows, int row, int column);
void SetColValue(std::vector<std::string>& rows, int row, int column, const std::string& text);
int CountColumns(const std::vector<std::string>& rows, int row);

// Move a row (a row text or a backup item); `selected` follows the moved item when it was the
// one selected.
template <typename Row>
bool MoveItemUp(std::vector<Row>& rows, int row, int& selected) {
  if (row < 1 || static_cast<std::size_t>(row) >= rows.size()) return false;
  if (selected == row) selected = row - 1;
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row - 1)]);
  return true;
}
template <typename Row>
bool MoveItemDown(std::vector<Row>& rows, int row, int& selected) {
  if (row < 0 || static_cast<std::size_t>(row) + 1 >= rows.size()) return false;
  if (selected == row) selected = row + 1;
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row) + 1]);
  return true;
}

// Whether an edit changed the list (false: it did nothing, and there is nothing to say); a
// failure is the text of the error box the window shows.
using BackupListEdit = Result<bool>;

// Asked "Target folder doesn't exist,\rContinue anyway?"; true only for Yes.
using ConfirmFn = std::function<bool(const std::string& question)>;

// Add: checks the fields, appends the item stamped with `now` and selects it. `rules` are the
// settings its folders are checked under (CheckItemFolders). Add and Modify store a relative
// Source or Target made absolute against the current folder (AbsolutePathText).
BackupListEdit AddBackupItem(const BackupItemFields& typed, std::vector<BackupItem>& items,
                             int& selected, const ConfirmFn& confirm, DayNumber now,
                             const ItemFolderRules& rules = {});
// Modify: replaces the selected item, keeping its Last Backup text.
BackupListEdit ModifyBackupItem(const BackupItemFields& typed, std::vector<BackupItem>& items,
                                int selected, const ItemFolderRules& rules = {});
// Remove: deletes the selected item (if any) and returns the fields' reset values.
BackupItemFields RemoveBackupItem(std::vector<BackupItem>& items, int& selected);
// Selecting a row: the item's Source, Target, Type and Interval for the four fields (empty
// ones when there is no such row).
BackupItemFields FieldsOfRow(const std::vector<BackupItem>& items, int row);

// Sets the item's Last Backup text (BackupItem::SetLastBackupText). Fails, with the item
// unchanged, when there is no such row or its row would then not read back whole: such a row
// (written by hand or by an older program) is kept as it stands and never run.
Status StampLastBackup(std::vector<BackupItem>& items, int row, const std::string& stamp);
// Whether StampLastBackup would take this stamp (the scheduler passes such items over).
bool BackupItemRunnable(const BackupItem& item, const std::string& stamp);
// The run's log line for such an item.
std::string OverlongBackupItemLine(const std::string& source, const std::string& target);

// The first item whose Source and Target equal these texts exactly; -1 when none.
int FindBackupRow(const std::vector<BackupItem>& items, const std::string& source,
                  const std::string& target);

}  // namespace vw
