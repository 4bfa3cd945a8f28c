#pragma once
// INI text held in memory: sections and keys matched case-insensitively, values plain and
// unescaped, read back cut at 2047 characters. Writes change the memory copy; Save replaces
// the file once, atomically, so a crash or a full disk never leaves it half written.
//
// Values are kept verbatim (no trimming, no quote removal) so that a folder path with
// leading or trailing blanks survives a write and a read; numbers tolerate blanks around them.
// Lines end in LF, CR LF or CR alone; each keeps its own end, so every line a write does not
// replace is written back byte for byte, and new lines take the file's first line end.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/result.h"

namespace vw {

inline constexpr std::size_t kIniValueMaxChars = 2047;

class IniFile {
 public:
  explicit IniFile(std::string path);  // reads the file when it exists; missing = empty

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // The value as it stands, not cut: a line that would not read back whole can then still be
  // written back unchanged.
  std::string ReadWholeString(const std::string& section, const std::string& key,
                              const std::string& fallback) const;
  // Decimal with optional sign, or hex with "$" / "0x"; fallback when missing or unparsable.
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  // Whether the file held the section when it was read (writes since do not count).
  bool FileHadSection(const std::string& section) const;

  // Replaces the value in place, or appends the key to its section (the section to the file).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // A failure when the file system refuses, or the file could not be read (ReadFailed); the
  // old file then stays whole.
  Status Save();
  const std::string& Path() const { return path_; }
  // The file exists but could not be read (or is implausibly large): Save then refuses,
  // so a file we never saw is not replaced by our few keys.
  bool ReadFailed() const { return readFailed_; }
  const std::string& ReadError() const { return readError_; }  // why, when ReadFailed()
  // The file holds nothing but blanks and line ends (or does not exist).
  bool Blank() const { return blank_; }
  std::string Text() const;  // the whole file as Save would write it

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", "\r", or "" for a last line without one
  };
  struct Section {
    Line header;  // the raw "[name]" line; empty text for the lines before any section
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> keys;  // lower-case key -> first line
  };

  void Parse(const std::string& text);
  void AddLine(Section& section, Line line);
  const std::string* FindLine(const std::string& section, const std::string& key) const;
  static std::string ValueOf(const std::string& line);  // the text after "=", cut to length

  std::string path_;
  bool readFailed_ = false;
  std::string readError_;
  bool blank_ = true;
  std::size_t sectionsRead_ = 1;   // sections_[0] and those the file held
  std::string newline_ = "\n";     // the end of the lines a write adds
  std::vector<Section> sections_;  // [0]: lines before any section
  std::unordered_map<std::string, std::size_t> sectionIndex_;  // lower-case name -> first
};

// Integer text as the settings file reads it: optional blanks and sign, then decimal digits,
// or hex digits after "$" or "0x"; a 32-bit result. None when it is not such a text.
[[nodiscard]] std::optional<int> ParseIniInteger(const std::string& raw);

// At most `maxChars` code points of UTF-8 text; bytes are kept as they are, and an invalid
// byte counts as one character.
std::string CutToCodePoints(std::string_view text, std::size_t maxChars);
// Whether a value reads back whole, i.e. holds at most kIniValueMaxChars characters.
bool ReadsBackWhole(std::string_view value);

}  // namespace vw
