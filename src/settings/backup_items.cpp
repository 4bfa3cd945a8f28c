/*
 * Checks and applies the settings window's edits to a list of BackupItem values, and stamps runs.
 * Add and Modify first make the folders absolute. They then check, in order, that the names fit
 * the row format, that the stamped row reads back within the settings file's value limit, that the
 * interval reads, and that the folders pass their rules; only then do they change the list.
 * StampLastBackup and BackupItemRunnable share that read-back test, so a row too long to store is
 * never stamped. The column helpers work on raw row texts and, for a row out of range, do nothing
 * or return empty or 0.
 */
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

template <typename Row>
bool HasRow(const std::vector<Row>& rows, int row) {
  // The sign test comes first so that a negative row never wraps to a huge size_t.
  return row >= 0 && static_cast<std::size_t>(row) < rows.size();
}

bool Unstorable(const std::string& folder) {
  return folder.find(kSep) != std::string::npos ||
         folder.find_first_of("\r\n") != std::string::npos ||
         (!folder.empty() && (folder.front() == '|' || folder.back() == '|'));
}

// As typed, and as stored once made absolute (the current folder's name may hold "||").
bool UnstorableFolders(const BackupItemFields& typed, const BackupItemFields& stored) {
  return Unstorable(typed.source) || Unstorable(typed.target) || Unstorable(stored.source) ||
         Unstorable(stored.target);
}

// Ties the count written into kBackupListFull to the cap, so changing one fails the build until
// the other follows.
static_assert(kMaxListRows == 100000, "kBackupListFull names the cap");

// Add and Modify refuse a row that would not read back whole once stamped.
Status CheckRowStorable(const BackupItemFields& fields) {
  // Stamping with kLastBackupRoom zeros reserves the room a later Last Backup stamp may take, so
  // the check holds for the stamps to come and not only for the current one.
  const std::string row = MakeBackupRow(fields, std::string(kLastBackupRoom, '0'));
  if (!ReadsBackWhole(row)) return Error(BackupItemTooLong(fields.startWhenTargetArrives));
  return {};
}

Status CheckFolders(const BackupItemFields& fields, const std::vector<BackupItem>& items,
                    int ownRow, const ItemFolderRules& rules) {
  return ItemFoldersAllowed(CheckItemFolders(fields.source, fields.target, items, ownRow, rules));
}

// A run started by a timer, from another folder, must find the same folders: a relative
// name is stored as the folder it named when the item was added.
BackupItemFields WithAbsoluteFolders(BackupItemFields fields) {
  fields.source = AbsolutePathText(fields.source);
  fields.target = AbsolutePathText(fields.target);
  return fields;
}

}  // namespace

std::string BackupItemTooLong(bool startWhenTargetArrives) {
  // The row of four empty fields, stamped, shows what the columns themselves take.
  BackupItemFields empty{"", "", "", ""};
  empty.startWhenTargetArrives = startWhenTargetArrives;
  // Four empty fields, type and interval included, stamped take 74 characters: five separators and
  // 64 zeros. The arrival column adds 19 for its mark and 2 for its separator, 95 in all. What
  // remains of kIniValueMaxChars is the room the fields have.
  const std::size_t taken = MakeBackupRow(empty, std::string(kLastBackupRoom, '0')).size();
  return "This backup item is too long to be stored: Source, Target, Type and Interval may hold "
         "at most " +
         std::to_string(kIniValueMaxChars - taken) + " characters together.";
}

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
  // Each column is followed by one separator, so the separator count gives the column count:
  // "a||b||" has 2.
  return CountRowSeparators(rows[static_cast<std::size_t>(row)], kColumnSeparator);
}

BackupListEdit AddBackupItem(const BackupItemFields& typed, std::vector<BackupItem>& items,
                             int& selected, const ConfirmFn& confirm, DayNumber now,
                             const ItemFolderRules& rules) {
  // The checks run on the absolute folders, but the unstorable test also looks at the typed ones.
  const BackupItemFields fields = WithAbsoluteFolders(typed);
  // An empty Source refuses with false, so no error box is shown.
  if (fields.source.empty()) return false;
  if (UnstorableFolders(typed, fields)) return Error(kFolderNameUnstorable);
  if (Status storable = CheckRowStorable(fields); !storable.ok()) return Error(storable.error());
  // An item beyond the cap would be lost at the next load.
  if (items.size() >= static_cast<std::size_t>(kMaxListRows)) return Error(kBackupListFull);
  double days = 0;
  if (!ParseInterval(fields.interval, days))
    return Error(std::string(kInvalidIntervalOrTime) + "\r" + kIntervalForm);
  // A time that reads but is negative gets the refusal without the form line.
  if (days < 0) return Error(kInvalidIntervalOrTime);
  // A defined interval runs at most once a day; a time of day is any time from 0:00:00 on.
  if (BackupTypeOf(fields.type) == BackupType::DefinedInterval && days < 1)
    return Error(kInvalidIntervalOrTime);
  // Passes -1 because the new item is not yet in the list; Modify passes its own row.
  if (Status folders = CheckFolders(fields, items, -1, rules); !folders.ok())
    return Error(folders.error());
  // An item that waits for its target expects it to be missing now and then.
  if (!fields.startWhenTargetArrives && !IsDirectory(fields.target) &&
      !(confirm && confirm(kTargetMissingQuestion)))
    return false;
  // Reached only when the target exists, when the item waits for it, or when confirm answered Yes;
  // an unset confirm counts as No. The new item is stamped with now and selected as the last row.
  items.emplace_back(fields, DateTimeToText(now));
  selected = static_cast<int>(items.size()) - 1;
  return true;
}

BackupListEdit ModifyBackupItem(const BackupItemFields& typed, std::vector<BackupItem>& items,
                                int selected, const ItemFolderRules& rules) {
  const BackupItemFields fields = WithAbsoluteFolders(typed);
  // Unlike Add, there is no list cap check, because the list does not grow, and no question is
  // asked about a missing target.
  if (!HasRow(items, selected) || fields.source.empty()) return false;
  if (UnstorableFolders(typed, fields)) return Error(kFolderNameUnstorable);
  if (Status storable = CheckRowStorable(fields); !storable.ok()) return Error(storable.error());
  double days = 0;
  if (!ParseInterval(fields.interval, days))
    return Error(std::string(kInvalidInterval) + "\r" + kIntervalForm);
  if (Status folders = CheckFolders(fields, items, selected, rules); !folders.ok())
    return Error(folders.error());
  BackupItem& item = items[static_cast<std::size_t>(selected)];
  // Rebuilding from the fields writes the row anew, with five or six columns, while the old Last
  // Backup text carries over unchanged.
  item = BackupItem(fields, item.LastBackupText());
  return true;
}

BackupItemFields RemoveBackupItem(std::vector<BackupItem>& items, int& selected) {
  if (HasRow(items, selected)) {
    items.erase(items.begin() + selected);
    // The selection clears only when a row was removed. The returned fields are the defaults:
    // empty folders, Defined Interval and 168:00:00.
    selected = -1;
  }
  return BackupItemFields{};
}

BackupItemFields FieldsOfRow(const std::vector<BackupItem>& items, int row) {
  // When there is no such row, all four fields come back empty, not with the defaults that Remove
  // hands back.
  if (!HasRow(items, row)) return BackupItemFields{"", "", "", ""};
  return items[static_cast<std::size_t>(row)].Fields();
}

Status StampLastBackup(std::vector<BackupItem>& items, int row, const std::string& stamp) {
  if (!HasRow(items, row)) return Error("no backup item in row " + std::to_string(row));
  // The stamp is tried on a copy, so a failure leaves the list unchanged.
  BackupItem stamped = items[static_cast<std::size_t>(row)];
  stamped.SetLastBackupText(stamp);
  if (!ReadsBackWhole(FormatBackupRow(stamped)))
    return Error("the item's row would be too long to read back whole");
  items[static_cast<std::size_t>(row)] = std::move(stamped);
  return {};
}

bool BackupItemRunnable(const BackupItem& item, const std::string& stamp) {
  const std::string& row = FormatBackupRow(item);
  // Bytes are never fewer than characters: most rows need no closer look.
  if (row.size() + stamp.size() + kSep.size() <= kIniValueMaxChars) return true;
  std::string stamped = row;
  ReplaceRowColumn(stamped, kColumnSeparator, kColLastBackup, stamp);
  return ReadsBackWhole(stamped);
}

std::string OverlongBackupItemLine(const std::string& source, const std::string& target) {
  return "Backup item longer than " + std::to_string(kIniValueMaxChars) +
         " characters, kept as it stands and not run: S:" + source + " T:" + target;
}

int FindBackupRow(const std::vector<BackupItem>& items, const std::string& source,
                  const std::string& target) {
  // The scan is linear, compares exactly with letter case counting, and the first match wins.
  for (std::size_t n = 0; n < items.size(); ++n)
    if (items[n].Source() == source && items[n].Target() == target) return static_cast<int>(n);
  return -1;
}

}  // namespace vw
