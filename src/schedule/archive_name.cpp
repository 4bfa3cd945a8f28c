#include "schedule/archive_name.h"

#include "util/paths.h"
#include "util/text.h"

namespace vw {

std::string ArchiveSubfolderName(const Settings& settings, const std::string& folder) {
  // TODO(engine): use the engine's TargetSubfolderName once it is declared in src/engine.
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
    DateTimeParts parts = DecodeDateTime(now);
    if (settings.dateformatting) {
      base += "_" + IntToStrPad(4, parts.year) + IntToStrPad(2, parts.month) +
              IntToStrPad(2, parts.day);
    } else {
      base += "_" + IntToStrPad(2, parts.day) + IntToStrPad(2, parts.month) +
              IntToStrPad(4, parts.year);
    }
    if (settings.addtimestamp) base += "_" + TimeDigits(now);
  }
  return LongPathName(base + ".zip");
}

}  // namespace vw
