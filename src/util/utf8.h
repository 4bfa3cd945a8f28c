#pragma once
// Lossless UTF-8 <-> code point conversion for the text functions: an invalid byte becomes
// its own unit (0xDC00 + byte, never a real character here), so positions count code points,
// every unit maps back to its original bytes, and no multi-byte character is ever split.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vw::utf8 {

// Decodes `text`; when `offsets` is given it receives the byte offset of every unit plus one
// final entry holding text.size().
std::u32string Decode(std::string_view text, std::vector<std::size_t>* offsets = nullptr);
std::string Encode(std::u32string_view units);

// True for the units Decode makes of invalid bytes.
inline bool IsRawByte(char32_t unit) {
  return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Nordic folding of one unit: ASCII letters and Å Ä Ö Ü / å ä ö ü only.
char32_t LowerNordic(char32_t c);
char32_t UpperNordic(char32_t c);

}  // namespace vw::utf8
