/*
 * Decides from two inventory records whether a source file is copied, skipped or counted as
 * failed, and turns each reason into its log line. DecideCopy checks first that the backup has a
 * record and that its time and size could be read, then lets Compare weigh size and time. Its
 * notes come out in the order they are logged, for CopyNoteLine to word and IsActionNote to sort.
 */
#include "engine/copy_decision.h"

#include "platform/file_mode.h"
#include "util/datetime.h"
#include "util/text.h"

namespace vw {
namespace {

enum class Sameness { Different, Same, SameButAnHour };

// A size mismatch or an unreadable source time is always a difference; otherwise the gap decides.
// Source 10000 ms, copy 11500 ms: a gap of 1500, within 2000, is Same.
Sameness Compare(const FileFacts& source, const FileFacts& copy, HourShiftRule hourShift) {
  if (source.size != copy.size || source.timeMs == FileInventory::kUnreadableTime)
    return Sameness::Different;
  const std::int64_t apart =
      copy.timeMs > source.timeMs ? copy.timeMs - source.timeMs : source.timeMs - copy.timeMs;
  if (apart <= kChangeToleranceMs) return Sameness::Same;
  // How far the gap is from exactly one hour: a copy 3601000 ms ahead gives 1000, which counts as
  // SameButAnHour only when both rule flags are on.
  const std::int64_t offHour = apart > kHourShiftMs ? apart - kHourShiftMs : kHourShiftMs - apart;
  return hourShift.ignorehourshift && hourShift.targetStoresLocalTimes &&
                 offHour <= kChangeToleranceMs
             ? Sameness::SameButAnHour
             : Sameness::Different;
}

std::string TimeText(std::int64_t timeMs) {
  return DateTimeToText(FileTimeMsToDayNumber(timeMs));
}

}  // namespace

FileFacts FactsOf(const FileInventory& list, std::size_t i) {
  return {list.Size(i), list.TimeMs(i), list.Attributes(i)};
}

std::optional<FileFacts> FactsOf(const FileInventory& list, std::optional<std::size_t> i) {
  if (!i) return std::nullopt;
  return FactsOf(list, *i);
}

CopyDecision DecideCopy(const FileFacts& source, const std::optional<FileFacts>& copy,
                        HourShiftRule hourShift) {
  if (!copy) return {CopyVerdict::Copy, false, {}};  // a new file
  const bool timeUnreadable = copy->timeMs == FileInventory::kUnreadableTime;
  const bool sizeUnreadable = copy->size < 0;
  // Both readability notes can be present, time before size, and neither leads to a copy.
  if (timeUnreadable || sizeUnreadable) {
    CopyDecision failed{CopyVerdict::Fail, false, {}};
    if (timeUnreadable) failed.notes.push_back(CopyNote::TimeUnreadable);
    if (sizeUnreadable) failed.notes.push_back(CopyNote::SizeUnreadable);
    return failed;
  }
  // A link in the backup is never a copy of a file: it is replaced.
  const Sameness sameness =
      S_ISLNK(copy->mode) ? Sameness::Different : Compare(source, *copy, hourShift);
  if (sameness != Sameness::Different) {
    // Only a regular-file copy carries bits over; 07777 drops the file type. Modes 0100644 and
    // 0100600 XOR to 044, so the bits are carried.
    const bool modeBitsDiffer = S_ISREG(copy->mode) && ((source.mode ^ copy->mode) & 07777) != 0;
    CopyDecision unchanged{CopyVerdict::Skip, modeBitsDiffer, {}};
    if (sameness == Sameness::SameButAnHour) unchanged.notes.push_back(CopyNote::HourShift);
    return unchanged;
  }
  // With equal sizes the difference must lie in the time.
  return {CopyVerdict::Copy,
          false,
          {source.size == copy->size ? CopyNote::TimeChanged : CopyNote::SizeChanged}};
}

std::string CopyNoteLine(CopyNote note, const FileFacts& source, const FileFacts& copy,
                         const std::string& sourcePath, const std::string& copyPath) {
  switch (note) {
    case CopyNote::TimeUnreadable:
      return "..couldn't retrieve " + copyPath + " time";
    case CopyNote::SizeUnreadable:
      return "..couldn't retrieve " + copyPath + " size";
    case CopyNote::TimeChanged:
      return "..file " + sourcePath + " time is changed (" + TimeText(copy.timeMs) + " to " +
             TimeText(source.timeMs) + ")";
    case CopyNote::SizeChanged:
      return "..file " + sourcePath + " size is changed (" + FormatSize(copy.size) + " to " +
             FormatSize(source.size) + ")";
    case CopyNote::HourShift:
      return "..file " + sourcePath + " time is an hour from its copy's (" + TimeText(copy.timeMs) +
             " to " + TimeText(source.timeMs) +
             "), taken as unchanged on a drive that stores local times";
  }
  // Reached only for a value outside the enumerators; the line is then empty.
  return {};
}

bool IsActionNote(CopyNote note) {
  return note == CopyNote::TimeChanged || note == CopyNote::SizeChanged ||
         note == CopyNote::HourShift;
}

}  // namespace vw
