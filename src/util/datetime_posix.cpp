// Dates on POSIX: the C library's zone rules (TZ) and the formats and names of the LC_TIME
// locale (nl_langinfo), written and read by strftime and strptime.
#include <langinfo.h>

#include <clocale>
#include <vector>

#include "util/date_formats.h"
#include "util/date_platform.h"

namespace vw {
namespace {

struct tm ToTm(const DateTimeParts& p) {
  struct tm t {};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  const auto days = static_cast<long long>(EncodeDateTime({p.year, p.month, p.day}));
  t.tm_wday = static_cast<int>(((days % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
  t.tm_yday = static_cast<int>(days - static_cast<long long>(EncodeDateTime({p.year, 1, 1})));
  t.tm_isdst = -1;
  return t;
}

const char* LangInfo(nl_item item) {
  const char* text = nl_langinfo(item);
  return text ? text : "";
}

}  // namespace

std::optional<DateTimeParts> LocalTimeOf(std::int64_t utcSeconds) {
  const auto seconds = static_cast<time_t>(utcSeconds);
  struct tm local {};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  DateTimeParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec;
  p.millisecond = 0;
  return p;
}

std::optional<std::int64_t> UtcSecondsOf(const DateTimeParts& local) {
  struct tm fields = ToTm(local);
  fields.tm_isdst = -1;  // the zone rules in force on that date decide
  fields.tm_wday = -1;   // mktime sets it on success; -1 is also a valid time_t
  const time_t seconds = mktime(&fields);
  if (fields.tm_wday == -1) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

std::string WriteDateFields(const DateTimeParts& parts, const std::string& format) {
  const struct tm t = ToTm(parts);
  std::vector<char> buffer(128);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::size_t length = strftime(buffer.data(), buffer.size(), format.c_str(), &t);
    if (length > 0) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 4);
  }
  return {};
}

const char* ReadDateFields(const char* text, const std::string& format, DateTimeParts& parts) {
  struct tm t {};
  const char* rest = strptime(text, format.c_str(), &t);
  if (!rest) return nullptr;
  parts.year = t.tm_year + 1900;
  parts.month = t.tm_mon + 1;
  parts.day = t.tm_mday;
  parts.hour = t.tm_hour;
  parts.minute = t.tm_min;
  parts.second = t.tm_sec;
  return rest;
}

DateTimeFormats LocaleDateTimeFormats() {
  // Asked for every text read or written (the scheduler reads every row each second): kept
  // per thread for the LC_TIME locale it was made for.
  thread_local std::string cachedFor;
  thread_local DateTimeFormats cached;
  const char* current = std::setlocale(LC_TIME, nullptr);
  if (current && !cached.date.empty() && cachedFor == current) return cached;
  const std::string am = LangInfo(AM_STR), pm = LangInfo(PM_STR);
  std::string time = LangInfo(T_FMT);
  if (time.find("%r") != std::string::npos) {
    const std::string ampm = LangInfo(T_FMT_AMPM);
    if (!ampm.empty()) time.replace(time.find("%r"), 2, ampm);
  }
  cached = {NormalizeDateFormat(LangInfo(D_FMT)),
            NormalizeTimeFormat(time, !am.empty() && !pm.empty() && am != pm)};
  cachedFor = current ? current : "";
  return cached;
}

DateNames LocaleDateNames() {
  DateNames names;
  for (int i = 0; i < 12; ++i) {
    names.months[static_cast<std::size_t>(i)] = LangInfo(static_cast<nl_item>(MON_1 + i));
    names.shortMonths[static_cast<std::size_t>(i)] = LangInfo(static_cast<nl_item>(ABMON_1 + i));
  }
  for (int i = 0; i < 7; ++i) {
    names.weekdays[static_cast<std::size_t>(i)] = LangInfo(static_cast<nl_item>(DAY_1 + i));
    names.shortWeekdays[static_cast<std::size_t>(i)] = LangInfo(static_cast<nl_item>(ABDAY_1 + i));
  }
  names.am = LangInfo(AM_STR);
  names.pm = LangInfo(PM_STR);
  return names;
}

}  // namespace vw
