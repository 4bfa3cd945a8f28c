// The tolerant reader of stored date-time texts. A settings file may move between users and
// locales, and older files were written by programs that did not share one locale set-up, so
// after the locale's own form the forms either program could have written are tried.
#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "util/date_formats.h"
#include "util/datetime.h"
#include "util/text.h"

namespace vw {
namespace {

constexpr const char* kCDate = "%m/%d/%Y";
constexpr const char* kIsoDate = "%Y-%m-%d";
constexpr const char* kDottedDate = "%d.%m.%Y";
constexpr const char* kColonTime = "%H:%M:%S";
constexpr const char* kDottedTime = "%H.%M.%S";

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Takes a trailing AM/PM marker (the C one or the locale's) off `text`; false when there is
// none. `pm` tells which one it was.
bool TakeDayHalfMarker(std::string& text, bool& pm) {
  std::string rest = text;
  while (!rest.empty() && IsSpaceOrTab(rest.back())) rest.pop_back();
  const char* am = nl_langinfo(AM_STR);
  const char* pmText = nl_langinfo(PM_STR);
  const struct {
    const char* marker;
    bool pm;
  } markers[] = {{am, false}, {pmText, true}, {"AM", false}, {"PM", true}};
  for (const auto& m : markers) {
    const std::size_t length = m.marker ? std::char_traits<char>::length(m.marker) : 0;
    if (length == 0 || rest.size() <= length) continue;
    const std::size_t at = rest.size() - length;
    if (strncasecmp(rest.c_str() + at, m.marker, length) != 0) continue;
    const char before = rest[at - 1];
    if (!IsSpaceOrTab(before) && (before < '0' || before > '9')) continue;
    text = rest.substr(0, at);
    pm = m.pm;
    return true;
  }
  return false;
}

// A 24-hour reading of a twelve-hour time: 12 AM is midnight, 1 PM is 13 o'clock.
bool ApplyDayHalf(DayNumber& value, bool pm) {
  DateTimeParts parts = DecodeDateTime(value);
  if (parts.hour < 1 || parts.hour > 12) return false;
  if (pm && parts.hour < 12) parts.hour += 12;
  if (!pm && parts.hour == 12) parts.hour = 0;
  value = EncodeDateTime(parts);
  return true;
}

}  // namespace

bool TextToDateTime(const std::string& text, DayNumber& value) {
  if (text.find_first_not_of(" \t") == std::string::npos) return false;  // never backed up
  const DateTimeFormats locale = LocaleDateTimeFormats();
  DayNumber result = 0;
  if (TextToDateTime(text, locale, result)) {
    value = result;
    return true;
  }

  std::vector<std::string> dates, times;
  for (const std::string& date :
       {locale.date, std::string(kCDate), std::string(kIsoDate), std::string(kDottedDate)})
    AddOnce(dates, date);
  for (const std::string& time : {locale.time, std::string(kColonTime), std::string(kDottedTime)})
    AddOnce(times, time);

  std::string withoutMarker = text;
  bool pm = false;
  const bool twelveHour = TakeDayHalfMarker(withoutMarker, pm);
  for (const std::string& date : dates) {
    for (const std::string& time : times) {
      if (TextToDateTime(text, {date, time}, result)) {
        value = result;
        return true;
      }
      if (twelveHour && TextToDateTime(withoutMarker, {date, time}, result) &&
          ApplyDayHalf(result, pm)) {
        value = result;
        return true;
      }
    }
  }
  return false;
}

}  // namespace vw
