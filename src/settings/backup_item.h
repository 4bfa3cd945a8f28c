#pragma once
// One backup item as the program uses it: its source and target folders, its schedule type,
// its interval (or time of day) in days and the time of its last backup, read once from the
// row text the settings file stores (five columns, each followed by "||", and a sixth that
// rows with "start when the target folder becomes available" add).
//
// Every text is a row: one edited by hand keeps whatever it holds. Missing columns read as
// empty, and a type, interval or date that does not read is taken as the scheduler has always
// taken it. The value keeps its row text, so writing it back never changes a row that nobody
// edited.

#include <optional>
#include <string>

#include "util/datetime.h"

namespace vw {

inline constexpr const char* kColumnSeparator = "||";
enum BackupColumn {
  kColSource = 0,
  kColTarget = 1,
  kColType = 2,
  kColInterval = 3,
  kColLastBackup = 4,
  kColTargetArrival = 5  // written only when on: rows without it read as off
};

inline constexpr const char* kTypeDefinedInterval = "Defined Interval";
inline constexpr const char* kTypeTimeOfDay = "Time of the Day";
inline constexpr const char* kTypeManual = "Manual";
inline constexpr const char* kDefaultInterval = "168:00:00";
// The text of the sixth column of an item that starts when its target folder becomes
// available. It is what the item lists show there; any other text reads as off.
inline constexpr const char* kTargetArrivalMark = "When target arrives";

enum class BackupType {
  DefinedInterval,  // "Defined Interval": due each time its interval has passed
  TimeOfDay,        // "Time of the Day": due once a day at the interval's time of day
  Manual,           // "Manual": runs only when started by hand
  Other             // a text typed into the Type box: runs only when started by hand
};

// The type a Type text names (exact text, letter case counting).
BackupType BackupTypeOf(const std::string& typeText);

// The settings window's fields for one item: Source, Target, Type, Interval, and whether a
// due item waits for its missing target folder and starts when it becomes available.
struct BackupItemFields {
  std::string source, target, type = kTypeDefinedInterval, interval = kDefaultInterval;
  bool startWhenTargetArrives = false;
  bool operator==(const BackupItemFields&) const = default;
};

// The row text: each column followed by the separator; the sixth only when it is on, so an
// item without it keeps the five-column row that every reader of the file knows.
std::string MakeBackupRow(const BackupItemFields& fields, const std::string& lastBackup);

class BackupItem {
 public:
  BackupItem() = default;  // the empty row
  // The item of the four fields as typed, last backed up at `lastBackup` (a date-time text).
  BackupItem(const BackupItemFields& fields, const std::string& lastBackup);

  const std::string& Source() const { return source_; }
  const std::string& Target() const { return target_; }
  BackupType Type() const { return type_; }
  // Days; none when the interval text does not read (ParseInterval).
  std::optional<double> Interval() const { return interval_; }
  // None when the Last Backup text is empty or does not read as a date-time.
  std::optional<DayNumber> LastBackup() const { return lastBackup_; }
  // A due item waits for its missing target folder instead of failing on it.
  bool StartsWhenTargetArrives() const { return startWhenTargetArrives_; }

  // The column texts as stored, for the fields that show them.
  const std::string& TypeText() const { return typeText_; }
  const std::string& IntervalText() const { return intervalText_; }
  const std::string& LastBackupText() const { return lastBackupText_; }
  BackupItemFields Fields() const {
    return {source_, target_, typeText_, intervalText_, startWhenTargetArrives_};
  }

  // Puts `stamp` into the Last Backup column as SetColValue does: a column without its
  // separator gains one, and a row without that column stays as it is.
  void SetLastBackupText(const std::string& stamp);

  // Items are equal when their rows are.
  friend bool operator==(const BackupItem& a, const BackupItem& b) { return a.row_ == b.row_; }

  friend BackupItem ParseBackupRow(std::string row);
  friend const std::string& FormatBackupRow(const BackupItem& item) { return item.row_; }

 private:
  void ReadColumns();

  std::string row_;
  std::string source_, target_, typeText_, intervalText_, lastBackupText_;
  BackupType type_ = BackupType::Other;
  std::optional<double> interval_;
  std::optional<DayNumber> lastBackup_;
  bool startWhenTargetArrives_ = false;
};

// The item a stored row holds; every text is one.
BackupItem ParseBackupRow(std::string row);
// The row text to store: the row as it was read, with the stamps and edits made since.
const std::string& FormatBackupRow(const BackupItem& item);

}  // namespace vw
