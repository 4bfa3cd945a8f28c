#include "archive/archive_name.h"

#include "settings/item_folders.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {

std::string ArchiveFileName(const Settings& settings, const std::string& folder, DayNumber now) {
  // The folder with the native separators first: on Windows a trailing "/" is a separator too.
  std::string base = RemoveBackslash(AddBackslash(LongPathName(settings.autoArchiveFolder)) +
                                     MirrorFolderName(folder, settings.dontCreateDir));
  if (settings.addDateTimeToArchive) {
    // Appended piece by piece: "_" + a + b + c trips a false -Wrestrict in GCC 12 at -O2.
    const DateTimeParts parts = DecodeDateTime(now);
    const std::string year = IntToStrPad(4, parts.year);
    const std::string month = IntToStrPad(2, parts.month);
    const std::string day = IntToStrPad(2, parts.day);
    base += '_';
    base += settings.dateFormatting ? year : day;
    base += month;
    base += settings.dateFormatting ? day : year;
    if (settings.addTimestamp) {
      base += '_';
      base += TimeDigits(now);
    }
  }
  return LongPathName(base + ".zip");
}

}  // namespace vw
