// A backup item's row as a hand-edited settings file may hold it, and a stamp. Whatever the
// row holds: the item writes it back byte for byte, its typed columns are what the column
// operations and the text readers make of the row, and the stamp changes the row exactly as
// SetColValue does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/backup_items.h"
#include "util/row_columns.h"
#include "util/text.h"

namespace {

void Check(bool condition, const char* what, const std::string& row) {
  if (!condition) {
    std::fprintf(stderr, "backup_row_fuzzer: %s: \"%s\"\n", what, row.c_str());
    abort();
  }
}

std::string Column(const std::string& row, int column) {
  return vw::RowColumnValue(row, vw::kColumnSeparator, column);
}

void CheckColumns(const vw::BackupItem& item, const std::string& row) {
  Check(vw::FormatBackupRow(item) == row, "the row is not written back as read", row);
  Check(item.Source() == Column(row, vw::kColSource), "source", row);
  Check(item.Target() == Column(row, vw::kColTarget), "target", row);
  Check(item.TypeText() == Column(row, vw::kColType), "type text", row);
  Check(item.Type() == vw::BackupTypeOf(item.TypeText()), "type", row);
  Check(item.IntervalText() == Column(row, vw::kColInterval), "interval text", row);
  Check(item.LastBackupText() == Column(row, vw::kColLastBackup), "last backup text", row);
  Check(item.StartsWhenTargetArrives() ==
            (Column(row, vw::kColTargetArrival) == vw::kTargetArrivalMark),
        "target arrival", row);

  double days = 0;
  const bool interval = vw::ParseInterval(item.IntervalText(), days);
  Check(item.Interval().has_value() == interval && (!interval || *item.Interval() == days),
        "interval", row);
  const std::optional<vw::DayNumber> last = vw::TextToDateTime(item.LastBackupText());
  Check(item.LastBackup() == last, "last backup", row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // The row, then after the first line feed the stamp.
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const std::size_t split = input.find('\n');
  const std::string row = input.substr(0, split);
  const std::string stamp = split == std::string::npos ? "" : input.substr(split + 1);

  vw::BackupItem item = vw::ParseBackupRow(row);
  CheckColumns(item, row);

  std::vector<std::string> rows{row};
  vw::SetColValue(rows, 0, vw::kColLastBackup, stamp);
  item.SetLastBackupText(stamp);
  CheckColumns(item, rows[0]);

  std::vector<vw::BackupItem> items{vw::ParseBackupRow(row)};
  const bool runnable = vw::BackupItemRunnable(items[0], stamp);
  Check(vw::StampLastBackup(items, 0, stamp).ok() == runnable, "runnable and stamp disagree", row);
  Check(vw::FormatBackupRow(items[0]) == (runnable ? rows[0] : row), "stamped row", row);
  return 0;
}
