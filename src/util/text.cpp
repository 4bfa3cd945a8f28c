/*
 * Works on UTF-8 text by decoding it to code points, searching, cutting and folding case there,
 * then encoding back, so positions count characters, not bytes. Numbers go through std::to_chars
 * and std::from_chars, which know only the point, so the point and the decimal comma are swapped
 * on the way. Time spans are day fractions converted through whole seconds; ParseInterval splits
 * its text with TakeField and reads the fields with LeadingInteger and ParseDecimal.
 */
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "util/utf8.h"

namespace vw {

namespace {

constexpr std::int64_t kKB = 1024;
constexpr std::int64_t kMB = 1048576;
constexpr std::int64_t kGB = 1073741824;

// Hours, minutes and seconds may be separated by any of these.
constexpr std::string_view kIntervalSeparators = ":;-/\\*'\u00B4`";

// Decodes to code points so positions found in the result count characters; with ignoreCase both
// sides go through the same Nordic lowering.
std::u32string Folded(std::string_view text, bool ignoreCase) {
  std::u32string units = utf8::Decode(text);
  if (ignoreCase) std::transform(units.begin(), units.end(), units.begin(), utf8::LowerNordic);
  return units;
}

// to_chars writes at most one point, so every point replaced is the decimal one.
std::string CommaForPoint(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsSpaceOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrControl(text.back())) text.remove_suffix(1);
  return text;
}

// Leading blanks, a sign and the leading digits; whatever follows is ignored and a text
// without leading digits reads 0. Saturates instead of overflowing.
std::int64_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // value > (kMax - digit) / 10 means value * 10 + digit would pass kMax, so the value stays at
    // kMax from there; a minus sign then gives -kMax.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

// --- UTF-8 ---

std::u32string Utf8ToU32(std::string_view text) {
  // Units the decoder marks as raw bytes become U+FFFD, so no invalid byte reaches the caller.
  std::u32string units = utf8::Decode(text);
  for (char32_t& c : units)
    if (utf8::IsRawByte(c)) c = 0xFFFD;
  return units;
}

std::string U32ToUtf8(std::u32string_view text) {
  std::u32string units(text);
  for (char32_t& c : units)
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  return utf8::Encode(units);
}

std::size_t CodePointCount(std::string_view text) {
  return utf8::Decode(text).size();
}

std::string Utf8Substr(std::string_view text, std::size_t first, std::size_t count) {
  std::vector<std::size_t> offsets;
  const std::size_t units = utf8::Decode(text, &offsets).size();
  if (first >= units) return {};
  // Compared without adding, so a count of npos cannot overflow: for 3 code points, first 1 and
  // count npos, last is 3.
  const std::size_t last = count >= units - first ? units : first + count;
  return std::string(text.substr(offsets[first], offsets[last] - offsets[first]));
}

// --- Sizes and numbers ---

std::string FormatSize(std::int64_t bytes) {
  // Integer division picks the largest unit with one whole step: 1536 / 1024 = 1, so 1,50 KB.
  // Negative sizes give a quotient of zero or below and fall through to bytes.
  if (bytes / kGB > 0) return FormatFixed(static_cast<double>(bytes) / kGB, 2) + " GB";
  if (bytes / kMB > 0) return FormatFixed(static_cast<double>(bytes) / kMB, 2) + " MB";
  if (bytes / kKB > 0) return FormatFixed(static_cast<double>(bytes) / kKB, 2) + " KB";
  return std::to_string(bytes) + " Byte(s)";
}

// The sign goes before the padding: (3, -5) gives "-005"; digits of 0 or below add no zeros.
std::string IntToStrPad(int digits, std::int64_t value) {
  // The magnitude as unsigned, so the smallest int64 does not overflow.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text = std::to_string(magnitude);
  if (digits > 0 && text.size() < static_cast<std::size_t>(digits))
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return value < 0 ? "-" + text : text;
}

std::int64_t RoundUp(double value) {
  if (std::isnan(value)) return 0;
  const double up = std::ceil(value);
  // Converting a double outside the int64 range is undefined behaviour, so such values are clamped
  // before the cast.
  if (up >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (up <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(up);
}

std::string FormatFixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 100);
  // A fixed-notation double has at most 309 digits before the point; 400 plus the decimals leaves
  // room for those, the sign and the point.
  std::string buffer(400 + static_cast<std::size_t>(decimals), '\0');
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
  return CommaForPoint(std::move(buffer));
}

std::string FormatGeneral(double value) {
  char buffer[64];
  // Precision 15 in general format gives at most 15 significant digits plus sign, point and
  // exponent, well within 64 bytes.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return CommaForPoint(std::string(buffer, result.ptr));
}

// Reads only the comma as the decimal separator: in a text written with the decimal comma a
// point can only be a thousands separator, and reading "1.500" as 1,5 would be a silent misread.
std::optional<double> ParseDecimal(std::string_view text) {
  text = TrimView(text);
  std::string number;
  std::size_t i = 0;
  // A '+' is dropped and a '-' kept, as from_chars refuses a leading plus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number.push_back('-');
    ++i;
  }
  bool digits = false, comma = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number.push_back(c);
    } else if (c == ',' && !comma) {
      comma = true;
      number.push_back('.');
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.push_back(text[i++]);
    bool exponentDigits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponentDigits = true;
      number.push_back(text[i]);
    }
    if (!exponentDigits) return std::nullopt;
  }
  // Example: " 1,5e3 " is trimmed, rebuilt as "1.5e3" and reads 1500; "1.500" stops at the point
  // and is refused here.
  if (i != text.size()) return std::nullopt;
  double parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  return parsed;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // from_chars refuses a '+', so it is removed; a '-' right after it is refused, or "+-5" would
  // read -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Only leading spaces are skipped; trailing blanks, a leading tab or a value beyond int64 leave
  // ptr short or ec set and give nullopt.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return parsed;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
  return ParseInt64(text).value_or(fallback);
}

// --- Time spans ---

std::string FormatInterval(double span) {
  // Extended precision and truncation: a span a hair below a whole second shows the second
  // below it, so eight hours (8/24, not exact in binary) shows 7:59:59.
  const long double seconds = static_cast<long double>(span) * 86400.0L;
  std::int64_t s = 0;
  if (std::isnan(seconds)) {
    s = 0;
  } else if (seconds >= 9.2e18L) {
    s = std::numeric_limits<std::int64_t>::max();
  } else if (seconds <= -9.2e18L) {
    // One above the minimum, so negating it below cannot overflow.
    s = std::numeric_limits<std::int64_t>::min() + 1;
  } else {
    s = static_cast<std::int64_t>(seconds);
  }
  std::string sign;
  if (s < 0) {
    sign = "-";
    s = -s;
  }
  // Example: 1.5 days is 129600 s, so "36:00:00"; hours never wrap at 24.
  return sign + std::to_string(s / 3600) + ":" + IntToStrPad(2, (s / 60) % 60) + ":" +
         IntToStrPad(2, s % 60);
}

bool ParseInterval(const std::string& text, double& span) {
  span = 0;
  if (text.empty()) return false;
  const std::string separators(kIntervalSeparators);
  std::string rest = text, hoursField, minutesField, secondsField;
  // The first two fields must each end with a separator, so "1:30" is refused while "1:30:" and
  // "1:30:00" pass.
  if (!TakeField(rest, hoursField, separators, true)) return false;
  if (!TakeField(rest, minutesField, separators, true)) return false;
  TakeField(rest, secondsField, separators, true);  // without a separator: the whole rest

  const std::int64_t hours = LeadingInteger(hoursField);
  const std::int64_t minutes = LeadingInteger(minutesField);
  // Hours and minutes read their leading digits only; seconds must be a whole decimal with a
  // comma, else they count as 0.
  const double seconds = ParseDecimal(secondsField).value_or(0);

  // Fields of zero or below add nothing: "2:15:30,5" gives 2/24 + 15/1440 + 30,5/86400 days.
  if (hours > 0) span += static_cast<double>(hours) / 24;
  if (minutes > 0) span += static_cast<double>(minutes) / 1440;
  if (seconds > 0) span += seconds / 86400;
  return true;
}

// --- Searches and splits ---

int PosFrom(const std::string& part, const std::string& text, bool ignoreCase, int start) {
  if (part.empty()) return 0;
  const std::u32string p = Folded(part, ignoreCase);
  const std::u32string t = Folded(text, ignoreCase);
  // start counts from 1, and 0 and 1 both search from the first character: PosFrom("b", "abcb",
  // false, 3) searches from index 2 and returns 4.
  const std::size_t from = start < 2 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= t.size()) return 0;
  const std::size_t found = t.find(p, from);
  return found == std::u32string::npos ? 0 : static_cast<int>(found) + 1;
}

int LastPos(const std::string& part, const std::string& text, bool ignoreCase) {
  if (part.empty()) return 0;
  const std::u32string p = Folded(part, ignoreCase);
  const std::u32string t = Folded(text, ignoreCase);
  int last = 0;
  // Go on one character after each occurrence, so overlapping occurrences count.
  for (std::size_t found = t.find(p); found != std::u32string::npos; found = t.find(p, found + 1))
    last = static_cast<int>(found) + 1;
  return last;
}

int FirstPosOfAny(const std::string& text, const std::string& characters) {
  if (text.empty() || characters.empty()) return 0;
  const std::size_t found = utf8::Decode(text).find_first_of(utf8::Decode(characters));
  return found == std::u32string::npos ? 0 : static_cast<int>(found) + 1;
}

void SplitBy(const std::string& text, std::vector<std::string>& list,
             const std::string& separator) {
  list.clear();
  if (separator.empty()) return;
  const std::u32string t = utf8::Decode(text);
  const std::u32string sep = utf8::Decode(separator);
  std::size_t start = 0;
  // A piece after the last separator is not ended by one and is dropped.
  for (std::size_t found = t.find(sep); found != std::u32string::npos; found = t.find(sep, start)) {
    list.push_back(utf8::Encode(std::u32string_view(t).substr(start, found - start)));
    start = found + sep.size();
  }
}

bool TakeField(std::string& text, std::string& field, const std::string& separators,
               bool skipLeading) {
  // True only when a separator ended the field; with none, the whole trimmed text becomes the
  // field, text is cleared and the result is false.
  if (text.empty() || separators.empty()) return false;
  const std::u32string seps = utf8::Decode(separators);
  std::u32string copy = utf8::Decode(text);
  std::size_t first = 0;
  if (skipLeading) {
    // Two equal separators in a row leave one: it then ends an empty field.
    char32_t removed = 0;
    bool any = false;
    while (first < copy.size() && seps.find(copy[first]) != std::u32string::npos) {
      // For ";;x;" the first ';' is skipped and the second stops the loop, so the field is empty
      // and text becomes "x;"; for ";:x;" both go and the field is "x".
      if (any && copy[first] == removed) break;
      removed = copy[first];
      any = true;
      ++first;
    }
  }
  const std::size_t found = copy.find_first_of(seps, first);
  if (found == std::u32string::npos) {
    field = TrimSpacesAndControls(text);
    text.clear();
    return false;
  }
  const std::u32string_view view(copy);
  field = TrimSpacesAndControls(utf8::Encode(view.substr(first, found - first)));
  text = TrimSpacesAndControls(utf8::Encode(view.substr(found + 1)));
  return true;
}

std::string TrimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string TrimSpacesAndControls(std::string_view text) {
  return std::string(TrimView(text));
}

std::string TrimSpacesAndLineBreaks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

// --- Nordic letter case ---

std::string LowerNordic(std::string_view text) {
  std::u32string units = utf8::Decode(text);
  std::transform(units.begin(), units.end(), units.begin(), utf8::LowerNordic);
  return utf8::Encode(units);
}

std::string UpperNordic(std::string_view text) {
  std::u32string units = utf8::Decode(text);
  std::transform(units.begin(), units.end(), units.begin(), utf8::UpperNordic);
  return utf8::Encode(units);
}

bool SameTextNordic(const std::string& a, const std::string& b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  return LowerNordic(a) == LowerNordic(b);
}

}  // namespace vw
