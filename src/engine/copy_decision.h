#pragma once
// The change rule of the whole program: whether the copy pass copies a source file over its
// backup copy, decided from the two inventories' records alone, and the log lines the
// decision implies. Nothing here looks at the disk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_inventory.h"

namespace vw {

// Same size and last-write times no further apart than this count as unchanged: file
// systems with 2-second time stamps keep a copy's time only to that.
inline constexpr std::int64_t kChangeToleranceMs = 2000;

// What an inventory knows of one file.
struct FileFacts {
  std::int64_t size = 0;    // below 0: could not be read
  std::int64_t timeMs = 0;  // FileInventory::kUnreadableTime: the same
  std::uint32_t mode = 0;   // st_mode: file type and permission bits
};
FileFacts FactsOf(const FileInventory& list, std::size_t i);
std::optional<FileFacts> FactsOf(const FileInventory& list, std::optional<std::size_t> i);

enum class CopyVerdict {
  Skip,  // unchanged: the backup copy stays
  Copy,  // new or changed
  Fail,  // the backup copy's time or size could not be read: a failure, and no copy
};

// Why, one log line each.
enum class CopyNote {
  TimeUnreadable,  // "..couldn't retrieve X time"
  SizeUnreadable,  // "..couldn't retrieve X size"
  TimeChanged,     // "..file X time is changed (A to B)", with all actions shown
  SizeChanged,     // "..file X size is changed (A to B)", with all actions shown
  HourShift,       // unchanged by the hour-shift rule; a line with all actions shown
};

struct CopyDecision {
  CopyVerdict verdict = CopyVerdict::Skip;
  // Unchanged, but the copy's permission bits differ from the source's: they alone are
  // carried over.
  bool carryModeBits = false;
  std::vector<CopyNote> notes;  // in the order they are logged
};

// FAT drives store local time: at each daylight-saving change every file's time moves by
// an hour. With the setting `ignorehourshift` on and a target whose file system stores local
// times, times that far apart (within the tolerance) count as the same. Elsewhere the rule
// would hide for good an edit of the same size made exactly an hour later.
inline constexpr std::int64_t kHourShiftMs = std::int64_t{3600} * 1000;
struct HourShiftRule {
  bool ignoreHourShift = false;         // the setting
  bool targetStoresLocalTimes = false;  // the target's file system, as the run found it
};

// `copy` is the backup's record of the same path, if it has one.
CopyDecision DecideCopy(const FileFacts& source, const std::optional<FileFacts>& copy,
                        HourShiftRule hourShift = {});

// The log line of a note; `sourcePath` and `copyPath` name the two files as the pass does.
std::string CopyNoteLine(CopyNote note, const FileFacts& source, const FileFacts& copy,
                         const std::string& sourcePath, const std::string& copyPath);
// True for the lines written only with "Show all actions in Log book".
bool IsActionNote(CopyNote note);

}  // namespace vw
