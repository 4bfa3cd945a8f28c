/*
 * Writes and reads the names of run folders: a local date and time in a fixed shape, optionally
 * followed by a sequence number. ReadVersionStamp checks the shape slot by slot and the sequence,
 * converts the parts, then writes the value back to reject dates that do not exist.
 * VersionStampBefore orders names by the stamp text and then by sequence.
 */
#include "engine/versions/version_stamp.h"

#include <cstdio>
#include <string>

namespace vw {
namespace {

// "YYYY-MM-DD HHMMSS": where each digit and each separator stands.
constexpr std::string_view kStampShape = "dddd-dd-dd dddddd";

bool HasStampShape(std::string_view text) {
  if (text.size() != kStampShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // Each 'd' slot needs a digit, and every other slot must match its separator exactly.
    if (kStampShape[i] == 'd' ? !digit : text[i] != kStampShape[i]) return false;
  }
  return true;
}

int Number(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  // No checks here: callers pass only slots already shown to hold digits.
  for (std::size_t i = first; i < first + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The sequence after a stamp ("-2" to "-99", no leading zero); 1 for none, 0 when it is no
// sequence.
int SequenceOf(std::string_view text) {
  if (text.size() == kStampShape.size()) return 1;
  const std::string_view rest = text.substr(kStampShape.size());
  // The rest must be "-" plus one or two digits with no leading zero, so "-05" and "-100" give 0;
  // "-1" passes this test but fails the range test below.
  if (rest.size() < 2 || rest.size() > 3 || rest[0] != '-' || rest[1] == '0') return 0;
  for (const char c : rest.substr(1))
    if (c < '0' || c > '9') return 0;
  const int sequence = Number(rest, 1, rest.size() - 1);
  return sequence >= 2 && sequence <= kMaxRunsPerStamp ? sequence : 0;
}

}  // namespace

std::string VersionStampText(DayNumber when) {
  const DateTimeParts p = DecodeDateTime(when);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

std::string VersionStampWithSequence(const std::string& stamp, int sequence) {
  return sequence <= 1 ? stamp : stamp + "-" + std::to_string(sequence);
}

bool VersionStampBefore(std::string_view a, std::string_view b) {
  const std::string_view aStamp = a.substr(0, kStampShape.size());
  const std::string_view bStamp = b.substr(0, kStampShape.size());
  // The fixed-width, zero-padded text sorts the same way as the time it names, so plain string
  // comparison orders the stamps.
  if (aStamp != bStamp) return aStamp < bStamp;
  return SequenceOf(a) < SequenceOf(b);
}

std::optional<DayNumber> ReadVersionStamp(std::string_view text) {
  if (text.size() < kStampShape.size() || SequenceOf(text) == 0) return std::nullopt;
  text = text.substr(0, kStampShape.size());
  if (!HasStampShape(text)) return std::nullopt;
  DateTimeParts parts;
  parts.year = Number(text, 0, 4);
  parts.month = Number(text, 5, 2);
  parts.day = Number(text, 8, 2);
  parts.hour = Number(text, 11, 2);
  parts.minute = Number(text, 13, 2);
  parts.second = Number(text, 15, 2);
  if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.hour > 23 ||
      parts.minute > 59 || parts.second > 59)
    return std::nullopt;
  const DayNumber value = EncodeDateTime(parts);
  // A day the month does not have (2023-02-30) comes back as another date.
  if (VersionStampText(value) != text) return std::nullopt;
  return value;
}

}  // namespace vw
