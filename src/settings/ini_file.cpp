/*
 * Holds an INI-style settings file in memory as sections of lines, each line keeping its own text
 * and its own ending, so Text of a file that was read and not written gives its text back
 * unchanged. The constructor reads and parses the file once. Section and key names are indexed
 * trimmed and lower-cased, and every lookup, read and write goes through those indexes. Reads cut
 * a value to kIniValueMaxChars code points. Writes replace a key's line in place or insert a new
 * one, and Save writes the whole text atomically unless the read had failed.
 */
#include "settings/ini_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// A settings file larger than this is not ours; reading it whole could exhaust memory.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string TrimBlanks(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsBlankLine(const std::string& line) {
  for (char c : line)
    if (!IsBlank(c)) return false;
  return true;
}

// The section name of a "[name]" line, or false when the line is no section header.
bool SectionName(const std::string& line, std::string& name) {
  // Leading blanks are allowed and text after "]" is ignored, so "  [ Main ] x" names "Main".
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != '[') return false;
  auto close = line.find(']', i + 1);
  if (close == std::string::npos) return false;
  name = TrimBlanks(line.substr(i + 1, close - i - 1));
  return true;
}

// The key of a "key=value" line (lower case), or false for comments and other lines.
bool KeyOf(const std::string& line, std::string& key) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // A ";" first after the blanks marks a comment; a line like "=value", with no key, is not a key
  // line either.
  if (i >= line.size() || line[i] == ';') return false;
  auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Lower(TrimBlanks(line.substr(0, eq)));
  return !key.empty();
}

// The whole file, or none when there is no such file; a failure says why a file that exists
// cannot be read. Opened without waiting, so a FIFO or a device in its place cannot hang the
// program.
Result<std::optional<std::string>> ReadWholeFile(const std::string& path) {
  Result<std::string> text = fs::ReadSmallFile(path, kMaxFileBytes);
  if (text.ok()) return std::optional<std::string>(std::move(text).value());
  // Only "no such file" or "a path part is no folder" count as absent. Any other failure, such as
  // a permission error, marks the file unreadable and so keeps Save from writing it.
  if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
  return Error(text.error());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIniInteger(const std::string& raw, int& value) {
  const std::string text = TrimBlanks(raw);
  std::size_t i = 0;
  bool negative = false;
  // The sign comes before the "$" or "0x" prefix, as in "-$1" or "+0x10".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // An empty text, or a sign or prefix with no digits after it, does not read.
  if (i >= text.size()) return false;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Stopping at 32 bits bounds the value, so a text of any length cannot overflow the 64-bit
    // sum.
    if (magnitude > 0xFFFFFFFFULL) return false;
  }
  std::int64_t result;
  if (hex) {
    // Hex names the 32 bits themselves: $FFFFFFFF is -1.
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    // The negation wraps in 32 bits: "-$1" becomes 0xFFFFFFFF, that is -1, and "-$FFFFFFFF"
    // becomes 1.
    if (negative) result = static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(result));
  } else {
    result =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // Decimal reaches down to "-2147483648", but "2147483648" and above do not read.
    if (result < INT32_MIN || result > INT32_MAX) return false;
  }
  value = static_cast<int>(result);
  return true;
}

std::string CutToCodePoints(std::string_view text, std::size_t maxChars) {
  std::size_t pos = 0, count = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < text.size() && count < maxChars) {
    unsigned char lead = bytes[pos];
    // The length follows the UTF-8 lead byte; a continuation byte, or a lead above four bytes,
    // counts as one character by itself.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    for (std::size_t k = 1; k < length; ++k) {
      if (pos + k >= text.size() || (bytes[pos + k] & 0xC0) != 0x80) {
        length = 1;  // a broken sequence: its lead byte counts alone
        break;
      }
    }
    pos += length;
    ++count;
  }
  // Example: "aéb", where é takes two bytes, cut to 2 characters gives "aé", which is three bytes.
  return std::string(text.substr(0, pos));
}

bool ReadsBackWhole(std::string_view value) {
  // The value is whole when the cut leaves every byte, that is when it has at most
  // kIniValueMaxChars characters as counted here.
  return CutToCodePoints(value, kIniValueMaxChars).size() == value.size();
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  // The first section has an empty header and holds the lines that come before any "[name]" line.
  sections_.emplace_back();
  const Result<std::optional<std::string>> read = ReadWholeFile(path_);
  if (!read.ok()) {
    readFailed_ = true;
    readError_ = read.error();
  } else if (const std::optional<std::string>& text = read.value()) {
    Parse(*text);
    // Sections that WriteString adds later sit past this count, which is how FileHadSection tells
    // them apart from the ones read.
    sectionsRead_ = sections_.size();
    // A file holding only spaces, tabs and line ends counts as blank; a missing file never reaches
    // this line.
    blank_ = text->find_first_not_of(" \t\r\n") == std::string::npos;
  }
}

void IniFile::Parse(const std::string& text) {
  bool newlineSeen = false;
  std::size_t start = 0;
  while (start < text.size()) {
    Line line;
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      line.text = text.substr(start);
      start = text.size();
    } else {
      line.text = text.substr(start, end - start);
      // "\r\n" is one ending, and a lone "\r" or "\n" is another: "a\r\rb" gives the line "a",
      // then an empty line, then "b".
      const std::size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
      line.end = text.substr(end, endLength);
      start = end + endLength;
      // The first ending the file uses is the one that new lines and headers get.
      if (!newlineSeen) newline_ = line.end;
      newlineSeen = true;
    }

    std::string name;
    // Headers are tried first, so "[a]=b" starts a section and is never a key.
    if (SectionName(line.text, name)) {
      sections_.emplace_back();
      sections_.back().header = std::move(line);
      // A later section with the same name still keeps its lines in the text that Text returns.
      sectionIndex_.emplace(Lower(name), sections_.size() - 1);  // the first one wins
    } else {
      AddLine(sections_.back(), std::move(line));
    }
  }
}

void IniFile::AddLine(Section& section, Line line) {
  std::string key;
  if (KeyOf(line.text, key)) section.keys.emplace(key, section.lines.size());
  section.lines.push_back(std::move(line));
}

const std::string* IniFile::FindLine(const std::string& section, const std::string& key) const {
  auto s = sectionIndex_.find(Lower(TrimBlanks(section)));
  if (s == sectionIndex_.end()) return nullptr;
  const Section& sec = sections_[s->second];
  auto k = sec.keys.find(Lower(TrimBlanks(key)));
  if (k == sec.keys.end()) return nullptr;
  // Returns the line's whole text; ValueOf takes what follows its first "=".
  return &sec.lines[k->second].text;
}

bool IniFile::FileHadSection(const std::string& section) const {
  auto s = sectionIndex_.find(Lower(TrimBlanks(section)));
  return s != sectionIndex_.end() && s->second < sectionsRead_;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
  return FindLine(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const std::string* line = FindLine(section, key);
  // The value is not trimmed, so "key = 5" reads as " 5"; ParseIniInteger trims it before reading.
  return line ? ValueOf(*line) : fallback;
}

std::string IniFile::ReadWholeString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  const std::string* line = FindLine(section, key);
  // Unlike ReadString, the text after the first "=" comes back whole, not cut to kIniValueMaxChars
  // characters.
  return line ? line->substr(line->find('=') + 1) : fallback;
}

std::string IniFile::ValueOf(const std::string& line) {
  std::string_view value(line);
  value.remove_prefix(line.find('=') + 1);
  return CutToCodePoints(value, kIniValueMaxChars);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const std::string* line = FindLine(section, key);
  if (!line) return fallback;
  int value = 0;
  return ParseIniInteger(ValueOf(*line), value) ? value : fallback;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  // Any integer other than 0 reads as true, and text that is no integer gives the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  const std::string lowerSection = Lower(TrimBlanks(section));
  auto s = sectionIndex_.find(lowerSection);
  if (s == sectionIndex_.end()) {
    sections_.emplace_back();
    // A new section's header keeps the name as passed; if the line before it has no ending, Text
    // adds one.
    sections_.back().header = {"[" + section + "]", newline_};
    s = sectionIndex_.emplace(lowerSection, sections_.size() - 1).first;
  }
  Section& sec = sections_[s->second];
  const std::string lowerKey = Lower(TrimBlanks(key));
  // The line is rebuilt from the key as passed, so a replaced line takes this spelling of the key
  // and loses any blanks around "=".
  std::string line = key + "=" + value;
  auto k = sec.keys.find(lowerKey);
  if (k != sec.keys.end()) {
    sec.lines[k->second].text = std::move(line);  // the line keeps its own end
    return;
  }
  // A new key goes after the section's last non-blank line; only blank lines move down.
  std::size_t at = sec.lines.size();
  while (at > 0 && IsBlankLine(sec.lines[at - 1].text)) --at;
  // Only blank lines shift, and blank lines are never key lines, so no index held in sec.keys goes
  // stale.
  sec.lines.insert(sec.lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{std::move(line), newline_});
  sec.keys.emplace(lowerKey, at);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  std::string text;
  // A last line without an end gets one only when a line now follows it.
  bool open = false;
  // Example: "a=1" read without a final line end, then "b=2" written after it, makes Text give
  // "a=1", newline_, "b=2", newline_.
  auto append = [&](const Line& line) {
    if (open) text += newline_;
    text += line.text;
    text += line.end;
    open = line.end.empty();
  };
  for (const Section& sec : sections_) {
    // The first section's header is empty and writes nothing.
    if (!sec.header.text.empty()) append(sec.header);
    for (const Line& line : sec.lines) append(line);
  }
  return text;
}

Status IniFile::Save() {
  // Saving after a failed read would replace a file this object never saw with only the keys
  // written since.
  if (readFailed_) return Error(path_ + " could not be read (" + readError_ + "); it is kept");
  return WriteFileAtomically(path_, Text());
}

}  // namespace vw
