#pragma once
// INI text held in memory: sections and keys matched case-insensitively, values plain and
// unescaped, read back cut at 2047 characters. Writes change the memory copy; Save replaces
// the file once, atomically, so a crash or a full disk never leaves it half written.

#include <string>
#include <vector>

namespace vw {

class IniFile {
 public:
  explicit IniFile(std::string path);  // reads the file when it exists; missing = empty

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // Decimal with optional sign, or hex with "$" / "0x"; fallback when missing or unparsable.
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  bool HasKey(const std::string& section, const std::string& key) const;

  // Replaces the value in place, or appends the key to its section (the section to the file).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  bool Save();  // false when the file system refuses; the old file then stays whole
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
};

}  // namespace vw
