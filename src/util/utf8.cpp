/*
 * Converts between UTF-8 bytes and code point units without loss. DecodeOne checks one sequence
 * against the strict UTF-8 ranges. Decode turns each byte it rejects into the unit 0xDC00 + byte
 * and can record the byte offset of every unit. Encode writes the units back, turning each
 * raw-byte unit into its single original byte. LowerNordic and UpperNordic fold one unit at a
 * time, for ASCII letters and four Nordic letters only.
 */
#include "util/utf8.h"

namespace vw::utf8 {

namespace {

// Continuation bytes have the form 10xxxxxx, that is 0x80..0xBF.
bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length and value of the valid sequence at text[i], or 0 when the byte there starts none.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t length = 0;
  // The tighter second-byte ranges set below reject overlong forms, surrogates and values above
  // U+10FFFF. The lead bytes 0x80..0xC1 and 0xF5..0xFF fall through to the final else and return
  // 0.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text returns 0, so Decode turns each of its bytes into a
  // raw unit.
  if (i + length > text.size()) return 0;
  const unsigned char b1 = byte(i + 1);
  if (b1 < low || b1 > high) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
  // For example, C3 A9 gives 0x03, and then (0x03 << 6) | 0x29 = 0xE9.
  char32_t value = b0 & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(i + k))) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  out = value;
  return length;
}

}  // namespace

std::u32string Decode(std::string_view text, std::vector<std::size_t>* offsets) {
  std::u32string units;
  units.reserve(text.size());
  if (offsets) {
    offsets->clear();
    // There is at most one unit per byte, plus the closing entry.
    offsets->reserve(text.size() + 1);
  }
  std::size_t i = 0;
  while (i < text.size()) {
    if (offsets) offsets->push_back(i);
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, i, value);
    if (length == 0) {
      // Bytes below 0x80 always decode, so raw units lie in 0xDC80..0xDCFF, the range IsRawByte
      // tests.
      units.push_back(0xDC00 + static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      units.push_back(value);
      i += length;
    }
  }
  // With this closing entry, offsets[k + 1] - offsets[k] is the byte length of every unit, the
  // last one included.
  if (offsets) offsets->push_back(text.size());
  return units;
}

std::string Encode(std::u32string_view units) {
  std::string out;
  out.reserve(units.size());
  for (const char32_t c : units) {
    // This test must come before the range tests; otherwise 0xDC80..0xDCFF would be written as a
    // three-byte sequence.
    if (IsRawByte(c)) {
      out.push_back(static_cast<char>(c - 0xDC00));
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

char32_t LowerNordic(char32_t c) {
  // An ASCII capital and its lower-case letter are 32 apart.
  if (c >= U'A' && c <= U'Z') return c + 32;
  switch (c) {
    case U'\u00C5':
      return U'\u00E5';  // Å
    case U'\u00C4':
      return U'\u00E4';  // Ä
    case U'\u00D6':
      return U'\u00F6';  // Ö
    case U'\u00DC':
      return U'\u00FC';  // Ü
    default:
      return c;
  }
}

char32_t UpperNordic(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  switch (c) {
    case U'\u00E5':
      return U'\u00C5';
    case U'\u00E4':
      return U'\u00C4';
    case U'\u00F6':
      return U'\u00D6';
    case U'\u00FC':
      return U'\u00DC';
    default:
      return c;
  }
}

}  // namespace vw::utf8
