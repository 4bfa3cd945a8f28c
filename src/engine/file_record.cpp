/*
 * Writes a record as path, time, size and attributes, each followed by the separator, and reads
 * path, time and size back. Split is the one parser behind all three readers: it finds the
 * separators and cuts the fields between them. A missing or unreadable field reads as -1, and no
 * reader looks at the attributes field.
 */
#include "engine/file_record.h"

#include <array>

#include "util/text.h"

namespace vw {
namespace {

// The text of the path and of the time and size fields, or empty views when missing.
struct Fields {
  std::string_view path;
  bool hasTime = false, hasSize = false;
  std::string_view time, size;
};

Fields Split(std::string_view record) {
  Fields f;
  // seps holds the separator positions that close path, time, size and attributes, in that order.
  std::array<std::size_t, 4> seps{};
  std::size_t count = 0;
  for (char c : record)
    if (c == kRecordSeparator) ++count;
  if (count == 0) {
    f.path = record;
    return f;
  }
  if (count >= 4) {
    // The last four separators close path, time, size and attributes.
    std::size_t found = 0;
    // From the right, "a|b|5|100|33|" gives separators at 3, 5, 9 and 12, so the path is "a|b",
    // the time "5" and the size "100".
    for (std::size_t i = record.size(); i-- > 0 && found < 4;)
      if (record[i] == kRecordSeparator) seps[3 - found++] = i;
  } else {
    // With one to three separators there is no name to protect, so the first ones are taken from
    // the left.
    std::size_t found = 0;
    for (std::size_t i = 0; i < record.size() && found < count; ++i)
      if (record[i] == kRecordSeparator) seps[found++] = i;
  }
  f.path = record.substr(0, seps[0]);
  // Two separators are needed before the time field is closed: "x|" gives a path and no time.
  if (count >= 2) {
    f.hasTime = true;
    f.time = record.substr(seps[0] + 1, seps[1] - seps[0] - 1);
  }
  if (count >= 3) {
    f.hasSize = true;
    f.size = record.substr(seps[1] + 1, seps[2] - seps[1] - 1);
  }
  return f;
}

}  // namespace

std::string RecordPath(std::string_view record) {
  return std::string(Split(record).path);
}

DayNumber RecordTime(std::string_view record) {
  Fields f = Split(record);
  if (!f.hasTime) return -1;
  return ParseDecimal(f.time).value_or(-1);
}

std::int64_t RecordSize(std::string_view record) {
  Fields f = Split(record);
  if (!f.hasSize) return -1;
  return ParseInt64(f.size).value_or(-1);
}

std::string FormatRecord(std::string_view path, DayNumber time, std::int64_t size,
                         std::uint32_t attributes) {
  std::string text(path);
  // Every separator is written, the last one included, so a path holding "|" is read back from the
  // right.
  text += kRecordSeparator;
  text += FormatGeneral(time);
  text += kRecordSeparator;
  text += std::to_string(size);
  text += kRecordSeparator;
  text += std::to_string(attributes);
  text += kRecordSeparator;
  return text;
}

}  // namespace vw
