#include "schedule/archive_name.h"

#include "util/paths.h"
#include "util/text.h"

namespace vw {

std::string ArchiveSubfolderName(const Settings& settings, const std::string& folder) {
  // The engine's TargetSubfolderName applies the same rule but also logs a note on very long
  // names, which belongs to the copy pass and not to the archive's log lines.
  if (settings.dontcreatedir) return {};
  std::string name;
  for (char c : folder) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
  }
  return name;
}

std::string ArchiveFileName(const Settings& settings, const std::string& folder, DayNumber now) {
  std::string base = RemoveBackslash(AddBackslash(settings.autoarchivefolder) +
                                     ArchiveSubfolderName(settings, folder));
  if (settings.adddtmtoarchive) {
    // Appended piece by piece: "_" + a + b + c trips a false -Wrestrict in GCC 12 at -O2.
    const DateTimeParts parts = DecodeDateTime(now);
    const std::string year = IntToStrPad(4, parts.year);
    const std::string month = IntToStrPad(2, parts.month);
    const std::string day = IntToStrPad(2, parts.day);
    base += '_';
    base += settings.dateformatting ? year : day;
    base += month;
    base += settings.dateformatting ? day : year;
    if (settings.addtimestamp) {
      base += '_';
      base += TimeDigits(now);
    }
  }
  return LongPathName(base + ".zip");
}

}  // namespace vw
