#include "engine/versions/version_stamp.h"

#include <cstdio>

namespace vw {
namespace {

// "YYYY-MM-DD HHMMSS": where each digit and each separator stands.
constexpr std::string_view kStampShape = "dddd-dd-dd dddddd";

bool HasStampShape(std::string_view text) {
  if (text.size() != kStampShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kStampShape[i] == 'd' ? !digit : text[i] != kStampShape[i]) return false;
  }
  return true;
}

int Number(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  for (std::size_t i = first; i < first + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

std::string VersionStampText(DayNumber when) {
  const DateTimeParts p = DecodeDateTime(when);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

bool ReadVersionStamp(std::string_view text, DayNumber& when) {
  if (!HasStampShape(text)) return false;
  DateTimeParts parts;
  parts.year = Number(text, 0, 4);
  parts.month = Number(text, 5, 2);
  parts.day = Number(text, 8, 2);
  parts.hour = Number(text, 11, 2);
  parts.minute = Number(text, 13, 2);
  parts.second = Number(text, 15, 2);
  if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.hour > 23 ||
      parts.minute > 59 || parts.second > 59)
    return false;
  const DayNumber value = EncodeDateTime(parts);
  // A day the month does not have (2023-02-30) comes back as another date.
  if (VersionStampText(value) != text) return false;
  when = value;
  return true;
}

}  // namespace vw
