// Dates on Windows: the system's time zone with the rules of each year, and the user's
// regional short date, long time, names and AM/PM texts (GetLocaleInfoEx), written and read by
// the project's own strftime-style functions (date_text.h). While LC_TIME is "C" the invariant
// locale serves, whose forms are the C locale's.
#include <windows.h>

#include <clocale>
#include <cstring>

#include "util/date_formats.h"
#include "util/date_platform.h"
#include "util/windows_path.h"
#include "util/windows_time_zone.h"

namespace vw {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
// Seconds from 1601-01-01, the FILETIME origin, to 1970-01-01.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

bool UsesCLocale() {
  const char* current = std::setlocale(LC_TIME, nullptr);
  // A null locale name is treated as "C".
  return current == nullptr || std::strcmp(current, "C") == 0;
}

std::string LocaleText(LCTYPE type) {
  const wchar_t* locale = UsesCLocale() ? LOCALE_NAME_INVARIANT : LOCALE_NAME_USER_DEFAULT;
  wchar_t buffer[256] = {};
  // The returned length counts the terminating null: 0 (failure) or 1 (empty) gives "", and values
  // over 256 characters fail.
  const int length = GetLocaleInfoEx(locale, type, buffer, 256);
  return length > 1 ? Utf8FromWide(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)))
                    : std::string();
}

std::optional<SYSTEMTIME> SystemTimeOf(std::int64_t utcSeconds) {
  // FILETIME is unsigned from 1601, so earlier times are refused. utcSeconds = 0 gives
  // 116444736000000000 ticks.
  if (utcSeconds < -kSecondsFrom1601To1970) return std::nullopt;
  const auto ticks = static_cast<std::uint64_t>(utcSeconds + kSecondsFrom1601To1970) *
                     static_cast<std::uint64_t>(kTicksPerSecond);
  FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME system{};
  if (!FileTimeToSystemTime(&file, &system)) return std::nullopt;
  return system;
}

TIME_ZONE_INFORMATION SystemZone(int year) {
  TIME_ZONE_INFORMATION zone{};
  // Years outside SYSTEMTIME's 1601..30827, or a failed lookup, use the zone's current rules.
  if (year < 1601 || year > 30827 ||
      !GetTimeZoneInformationForYear(static_cast<USHORT>(year), nullptr, &zone))
    GetTimeZoneInformation(&zone);
  return zone;
}

// The cached values below hold for the LC_TIME setting they were made under.
template <typename Value, typename Make>
const Value& CachedForLocale(Make make) {
  // Each Value type has its own cache per thread. Only "C" versus not "C" is compared, matching
  // LocaleText, which chooses only between the invariant and the user-default locale.
  thread_local std::optional<Value> cached;
  thread_local bool cachedForC = false;
  if (!cached || cachedForC != UsesCLocale()) {
    cachedForC = UsesCLocale();
    cached = make();
  }
  return *cached;
}

}  // namespace

std::optional<DateTimeParts> LocalTimeIn(const TIME_ZONE_INFORMATION& zone,
                                         std::int64_t utcSeconds) {
  const std::optional<SYSTEMTIME> utc = SystemTimeOf(utcSeconds);
  SYSTEMTIME local{};
  if (!utc || !SystemTimeToTzSpecificLocalTime(&zone, &*utc, &local)) return std::nullopt;
  // Milliseconds are left at 0; FileTimeToDayNumber fills them from the nanoseconds.
  return DateTimeParts{local.wYear,   local.wMonth,  local.wDay, local.wHour,
                       local.wMinute, local.wSecond, 0};
}

std::optional<std::int64_t> UtcSecondsIn(const TIME_ZONE_INFORMATION& zone,
                                         const DateTimeParts& p) {
  // Same range as SYSTEMTIME; the date fields are not checked further here, so the conversion
  // calls decide.
  if (p.year < 1601 || p.year > 30827) return std::nullopt;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(p.year);
  local.wMonth = static_cast<WORD>(p.month);
  local.wDay = static_cast<WORD>(p.day);
  local.wHour = static_cast<WORD>(p.hour);
  local.wMinute = static_cast<WORD>(p.minute);
  local.wSecond = static_cast<WORD>(p.second);
  SYSTEMTIME utc{};
  FILETIME file{};
  if (!TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) || !SystemTimeToFileTime(&utc, &file))
    return std::nullopt;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  // Division by ticks truncates toward zero; the seconds are then shifted from 1601 back to 1970.
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

std::optional<DateTimeParts> LocalTimeOf(std::int64_t utcSeconds) {
  const std::optional<SYSTEMTIME> utc = SystemTimeOf(utcSeconds);
  if (!utc) return std::nullopt;
  // The year's zone rules are chosen by the UTC year, not the local one.
  return LocalTimeIn(SystemZone(utc->wYear), utcSeconds);
}

std::optional<std::int64_t> UtcSecondsOf(const DateTimeParts& local) {
  return UtcSecondsIn(SystemZone(local.year), local);
}

DateTimeFormats LocaleDateTimeFormats() {
  return CachedForLocale<DateTimeFormats>([] {
    // AM/PM counts as usable only when both texts are present and differ; otherwise a 12-hour
    // picture falls back to "%H:%M:%S".
    const std::string am = LocaleText(LOCALE_S1159), pm = LocaleText(LOCALE_S2359);
    return DateTimeFormats{
        NormalizeDateFormat(FormatFromLocalePicture(LocaleText(LOCALE_SSHORTDATE))),
        NormalizeTimeFormat(FormatFromLocalePicture(LocaleText(LOCALE_STIMEFORMAT)),
                            !am.empty() && !pm.empty() && am != pm)};
  });
}

DateNames LocaleDateNames() {
  return CachedForLocale<DateNames>([] {
    DateNames names;
    for (int i = 0; i < 12; ++i) {
      const auto n = static_cast<std::size_t>(i);
      names.months[n] = LocaleText(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + i));
      names.shortMonths[n] = LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + i));
    }
    // Windows counts the weekdays from Monday, the C library from Sunday.
    for (int i = 0; i < 7; ++i) {
      // i = 0 (Monday) goes to index 1, and i = 6 (Sunday) to index 0.
      const auto n = static_cast<std::size_t>((i + 1) % 7);
      names.weekdays[n] = LocaleText(static_cast<LCTYPE>(LOCALE_SDAYNAME1 + i));
      names.shortWeekdays[n] = LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVDAYNAME1 + i));
    }
    names.am = LocaleText(LOCALE_S1159);
    names.pm = LocaleText(LOCALE_S2359);
    return names;
  });
}

std::string WriteDateFields(const DateTimeParts& parts, const std::string& format) {
  // The names come from the per-thread cache, so each call does not query the locale again.
  return WriteDateText(parts, format, LocaleDateNames());
}

const char* ReadDateFields(const char* text, const std::string& format, DateTimeParts& parts) {
  return ReadDateText(text, format, LocaleDateNames(), parts);
}

}  // namespace vw
