/*
 * Converts request text to one byte per code point and reads integers from reply lines without
 * ever failing; LenientInt32 clamps LenientInt64's result, so both share one parse.
 */
#include "update/wire_text.h"

#include <algorithm>
#include <limits>

#include "util/text.h"

namespace vw {

std::string ToWireText(std::string_view utf8) {
  std::string wire;
  for (char32_t c : Utf8ToU32(utf8)) wire.push_back(c < 128 ? static_cast<char>(c) : '?');
  return wire;
}

std::int64_t LenientInt64(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  // Accumulate as a negative number so that the 64-bit minimum is reachable.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool overflow = false;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    const int digit = line[i] - '0';
    // (kMin + digit) / 10 rounds toward zero, so value * 10 - digit stays at or above kMin exactly
    // while value is not below this bound.
    if (value < (kMin + digit) / 10) {
      overflow = true;
      break;
    }
    value = value * 10 - digit;
  }
  if (overflow) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
  if (negative) return value;
  // "9223372036854775808" accumulates to kMin without overflow: after a "-" it is returned as is,
  // and without one it is held at the 64-bit maximum.
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::int32_t LenientInt32(std::string_view line) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(LenientInt64(line), std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace vw
