/*
 * Converts text between the program's UTF-8 and the UTF-16 that wide Windows calls take, keeping
 * unpaired surrogates as their own three-byte forms so that names survive both directions.
 * WideFromUtf8 decodes one sequence at a time, checking the lead byte, the continuation bytes and
 * the smallest allowed value, and splits points above 0xFFFF into surrogate pairs. It stops with
 * false at the first bad sequence. Utf8FromWide joins valid pairs back into one point and encodes
 * every other unit on its own.
 */
#include "platform/wide_text.h"

namespace vw::platform {

static_assert(sizeof(wchar_t) == 2, "UTF-16 wide text (Windows)");

bool WideFromUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  // There are never more UTF-16 units than UTF-8 bytes: a four-byte sequence gives two units, and
  // shorter sequences give one.
  wide.reserve(text.size());
  bool after_lone_high = false;  // the last unit was a high surrogate of its own
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      wide.push_back(static_cast<wchar_t>(lead));
      after_lone_high = false;
      ++i;
      continue;
    }
    std::size_t length;
    char32_t point;
    char32_t least;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; 0xF4 is
    // the last lead byte that can reach 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, point = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused rather than read past the end.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF) return false;  // overlong, or beyond Unicode
    // For example, U+1F600 less 0x10000 is 0xF600, which gives a high unit of 0xD800+0x3D and a
    // low unit of 0xDC00+0x200.
    if (point >= 0x10000) {
      point -= 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
      after_lone_high = false;
    } else {
      // A lone surrogate (WTF-8). A pair written as two such forms would read back as one
      // character, another name: refused.
      if (after_lone_high && point >= 0xDC00 && point <= 0xDFFF) return false;
      after_lone_high = point >= 0xD800 && point <= 0xDBFF;
      wide.push_back(static_cast<wchar_t>(point));
    }
    i += length;
  }
  return true;
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t point = static_cast<char16_t>(wide[i]);
    // A high unit without a following low unit falls through and is written as a lone three-byte
    // form.
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // This is the inverse of the split in WideFromUtf8: 0xD83D followed by 0xDE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (point < 0x80) {
      text.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (point >> 6)));
      text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (point >> 12)));
      text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (point >> 18)));
      text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return text;
}

}  // namespace vw::platform
