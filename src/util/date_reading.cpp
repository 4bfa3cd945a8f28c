// The tolerant reader of stored date-time texts. A settings file may move between users and
// locales, and older files were written by programs that did not share one locale set-up, so
// after the locale's own form the forms either program could have written are tried.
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
const std::string kAm = "AM", kPm = "PM";

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t length) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  for (std::size_t i = 0; i < length; ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Takes a trailing AM/PM marker (the C one or the locale's) off `text`; false when there is
// none. `pm` tells which one it was.
bool TakeDayHalfMarker(std::string& text, bool& pm) {
  std::string rest = text;
  while (!rest.empty() && IsSpaceOrTab(rest.back())) rest.pop_back();
  const DateNames names = LocaleDateNames();
  const struct {
    const std::string& marker;
    bool pm;
  } markers[] = {{names.am, false}, {names.pm, true}, {kAm, false}, {kPm, true}};
  for (const auto& m : markers) {
    const std::size_t length = m.marker.size();
    if (length == 0 || rest.size() <= length) continue;
    const std::size_t at = rest.size() - length;
    if (!SameIgnoringAsciiCase(rest.c_str() + at, m.marker.c_str(), length)) continue;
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

std::optional<DayNumber> TextToDateTime(const std::string& text) {
  if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;  // never backed up
  const DateTimeFormats locale = LocaleDateTimeFormats();
  if (std::optional<DayNumber> result = TextToDateTime(text, locale)) return result;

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
      if (std::optional<DayNumber> result = TextToDateTime(text, {date, time})) return result;
      if (!twelveHour) continue;
      if (std::optional<DayNumber> result = TextToDateTime(withoutMarker, {date, time});
          result && ApplyDayHalf(*result, pm))
        return result;
    }
  }
  return std::nullopt;
}

}  // namespace vw
