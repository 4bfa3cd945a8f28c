#pragma once
// Backup items: rows of five "||"-terminated columns (Source, Target, Type, Interval,
// Last Backup) and the column and list operations every reader of the list uses.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "settings/item_folders.h"
#include "util/datetime.h"

namespace vw {

inline constexpr const char* kColumnSeparator = "||";
enum BackupColumn {
  kColSource = 0,
  kColTarget = 1,
  kColType = 2,
  kColInterval = 3,
  kColLastBackup = 4
};

inline constexpr const char* kTypeDefinedInterval = "Defined Interval";
inline constexpr const char* kTypeTimeOfDay = "Time of the Day";
inline constexpr const char* kTypeManual = "Manual";
inline constexpr const char* kDefaultInterval = "168:00:00";
// The entries of the Type box, the first being the default, and the list's column headers.
inline constexpr const char* kBackupTypes[] = {kTypeDefinedInterval, kTypeTimeOfDay, kTypeManual};
inline constexpr const char* kBackupColumnHeaders[] = {"Source", "Target", "Type", "Interval",
                                                       "Last Backup"};

inline constexpr const char* kInvalidIntervalOrTime = "Invalid interval or time setting.";
inline constexpr const char* kInvalidInterval = "Invalid interval setting.";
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
inline constexpr const char* kBackupItemTooLong =
    "This backup item is too long to be stored: Source, Target, Type and Interval may hold at "
    "most 1973 characters together.";

inline constexpr const char* kBackupListFull =
    "The backup list is full: it cannot hold more than 100000 items.";

// Column operations on a list of rows (rows and columns from 0).
std::string GetColValue(const std::vector<std::string>& rows, int row, int column);
void SetColValue(std::vector<std::string>& rows, int row, int column, const std::string& text);
int CountColumns(const std::vector<std::string>& rows, int row);
// Move a row; `selected` follows the moved item when it was the one selected.
bool MoveItemUp(std::vector<std::string>& rows, int row, int& selected);
bool MoveItemDown(std::vector<std::string>& rows, int row, int& selected);

// The settings window's fields for one item: Source, Target, Type, Interval.
struct BackupItemFields {
  std::string source, target, type = kTypeDefinedInterval, interval = kDefaultInterval;
  bool operator==(const BackupItemFields&) const = default;
};

// What an edit asks the window to show: an error box with `error` when it is not empty.
struct BackupListEdit {
  bool changed = false;
  std::string error;
};

// Asked "Target folder doesn't exist,\rContinue anyway?"; true only for Yes.
using ConfirmFn = std::function<bool(const std::string& question)>;

// The row text: each column followed by the separator.
std::string MakeBackupRow(const BackupItemFields& fields, const std::string& lastBackup);

// Add: checks the fields, appends the row stamped with `now` and selects it. `rules` are the
// settings its folders are checked under (CheckItemFolders).
BackupListEdit AddBackupItem(const BackupItemFields& fields, std::vector<std::string>& rows,
                             int& selected, const ConfirmFn& confirm, DayNumber now,
                             const ItemFolderRules& rules = {});
// Modify: replaces the selected row, keeping its Last Backup column.
BackupListEdit ModifyBackupItem(const BackupItemFields& fields, std::vector<std::string>& rows,
                                int selected, const ItemFolderRules& rules = {});
// Remove: deletes the selected row (if any) and returns the fields' reset values.
BackupItemFields RemoveBackupItem(std::vector<std::string>& rows, int& selected);
// Selecting a row: columns 0 to 3 for the four fields.
BackupItemFields FieldsOfRow(const std::vector<std::string>& rows, int row);

// Sets the row's Last Backup column (as SetColValue does). False, with the row unchanged, when
// the row would then not read back whole: such a row (written by hand or by an older program)
// is kept as it stands and never run.
bool StampLastBackup(std::vector<std::string>& rows, int row, const std::string& stamp);
// Whether StampLastBackup would take this stamp (the scheduler passes such rows over).
bool BackupRowRunnable(const std::string& row, const std::string& stamp);
// The run's log line for such a row.
std::string OverlongBackupItemLine(const std::string& source, const std::string& target);

// The first row whose Source and Target equal these texts exactly; -1 when none.
int FindBackupRow(const std::vector<std::string>& rows, const std::string& source,
                  const std::string& target);

}  // namespace vw
