/*
 * Builds and reads the row text of one backup item. A value comes either from typed fields through
 * MakeBackupRow or from a stored row through ParseBackupRow, and either way ReadColumns then fills
 * the cached fields from that row. The row stays the one source of truth: SetLastBackupText edits
 * it and reads it again.
 */
#include "settings/backup_item.h"

#include <utility>

#include "util/row_columns.h"
#include "util/text.h"

namespace vw {

// Only an exact match counts, so "manual", an empty text or any other text gives Other.
BackupType BackupTypeOf(const std::string& typeText) {
  if (typeText == kTypeDefinedInterval) return BackupType::DefinedInterval;
  if (typeText == kTypeTimeOfDay) return BackupType::TimeOfDay;
  if (typeText == kTypeManual) return BackupType::Manual;
  return BackupType::Other;
}

std::string MakeBackupRow(const BackupItemFields& f, const std::string& lastBackup) {
  std::string row;
  // Example: source "a", target "b", type "Manual", interval "1:00:00" and last backup "x" give
  // "a||b||Manual||1:00:00||x||".
  for (const std::string* column : {&f.source, &f.target, &f.type, &f.interval, &lastBackup}) {
    row += *column;
    row += kColumnSeparator;
  }
  if (f.startWhenTargetArrives) {
    row += kTargetArrivalMark;
    row += kColumnSeparator;
  }
  return row;
}

BackupItem::BackupItem(const BackupItemFields& fields, const std::string& lastBackup)
    : row_(MakeBackupRow(fields, lastBackup)) {
  ReadColumns();
}

BackupItem ParseBackupRow(std::string row) {
  BackupItem item;
  item.row_ = std::move(row);
  item.ReadColumns();
  return item;
}

void BackupItem::SetLastBackupText(const std::string& stamp) {
  // Reading the columns again only when the row changed keeps the cached fields in step with it.
  if (ReplaceRowColumn(row_, kColumnSeparator, kColLastBackup, stamp)) ReadColumns();
}

// The one place the columns are read and their texts parsed: the scheduler asks every second.
void BackupItem::ReadColumns() {
  source_ = RowColumnValue(row_, kColumnSeparator, kColSource);
  target_ = RowColumnValue(row_, kColumnSeparator, kColTarget);
  typeText_ = RowColumnValue(row_, kColumnSeparator, kColType);
  intervalText_ = RowColumnValue(row_, kColumnSeparator, kColInterval);
  lastBackupText_ = RowColumnValue(row_, kColumnSeparator, kColLastBackup);
  startWhenTargetArrives_ =
      RowColumnValue(row_, kColumnSeparator, kColTargetArrival) == kTargetArrivalMark;
  type_ = BackupTypeOf(typeText_);
  double days = 0;
  // ParseInterval fills days, and a false return leaves the interval empty whatever days then
  // holds.
  interval_ = ParseInterval(intervalText_, days) ? std::optional<double>(days) : std::nullopt;
  lastBackup_ = TextToDateTime(lastBackupText_);
}

}  // namespace vw
