#pragma once
// How texts cross the update protocol: request lines in 7-bit ASCII, numbers in reply lines
// read leniently.

#include <cstdint>
#include <string>
#include <string_view>

namespace vw {

// One byte per code point: ASCII as is, every code point of 128 and above as "?".
std::string ToWireText(std::string_view utf8);

// Leading blanks skipped, an optional sign, then digits as far as they go; 0 when no digit
// follows. Values beyond the 64-bit range are held at its ends.
std::int64_t LenientInt64(std::string_view line);
// The same, held at the ends of the 32-bit range.
std::int32_t LenientInt32(std::string_view line);

}  // namespace vw
