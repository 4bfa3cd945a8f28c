// A settings file as a user may have edited it, then a few writes and a save. Whatever the
// file held: every value written reads back as written (cut to its length limit) before and
// after the save, the keys not written keep their values, and the saved text reads back to the
// same text.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "settings/ini_file.h"
#include "util/atomic_file.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    // The flush to disk proves nothing here and would slow every run down.
    vw::SetFlushToDiskForTesting([](int) { return 0; });
    const char* shm = "/dev/shm";
    std::string base = std::filesystem::is_directory(shm)
                           ? std::string(shm)
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/vwfuzz-ini-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return pattern;
  }();
  return folder;
}

// Control characters and bytes above ASCII as \xNN, line ends kept.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 0x20 && c < 0x7F) || c == '\n') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void Check(bool condition, const char* what, const std::string& detail = {}) {
  if (!condition) {
    std::fprintf(stderr, "ini_file_fuzzer: %s\n%s\n", what, Printable(detail).c_str());
    abort();
  }
}

// A section or key name as the program writes them: a few letters, digits and blanks, never
// only blanks (a key line needs a key).
std::string Name(FuzzedDataProvider& data) {
  static constexpr char kLetters[] = "abAB_1 ";
  std::string name;
  const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(1, 4);
  for (std::size_t i = 0; i < length; ++i)
    name += kLetters[data.ConsumeIntegralInRange<std::size_t>(0, sizeof kLetters - 2)];
  if (name.find_first_not_of(' ') == std::string::npos) name += 'k';
  return name;
}

// A value is one line: a line end (LF, or CR alone) cannot be stored in it, so the callers keep
// both out (backup items refuse folders holding one). Every other byte is kept.
std::string Value(FuzzedDataProvider& data) {
  std::string value = data.ConsumeRandomLengthString(3000);
  for (char& c : value)
    if (c == '\n' || c == '\r') c = ' ';
  return value;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  struct Write {
    std::string section, key, value;
    bool integer;
    int number;
  };
  std::vector<Write> writes(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (Write& w : writes) {
    w.section = Name(data);
    w.key = Name(data);
    w.integer = data.ConsumeBool();
    w.number = data.ConsumeIntegral<int>();
    w.value = w.integer ? std::to_string(w.number) : Value(data);
  }
  const std::string original = data.ConsumeRemainingBytesAsString();

  const std::string path = Folder() + "/Vaultwick.ini";
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) abort();
    std::fwrite(original.data(), 1, original.size(), file);
    std::fclose(file);
  }
  vw::IniFile ini(path);
  Check(!ini.ReadFailed(), "a small file was not read");

  // Keys are found by their trimmed lower-case text; the last write of each one counts.
  using Id = std::pair<std::string, std::string>;
  auto id = [](const Write& w) { return Id(Lower(Trim(w.section)), Lower(Trim(w.key))); };
  const std::string kMissing = "\x01missing";
  // Keys of the same alphabet that may or may not be in the file: those not written must keep
  // their values.
  std::map<Id, std::string> untouched, expected;
  for (const char* section : {"a", "b", "ab", "1"})
    for (const char* key : {"a", "b", "ab", "1"})
      untouched[Id(section, key)] = ini.ReadString(section, key, kMissing);
  for (const Write& w : writes) untouched.erase(id(w));

  for (const Write& w : writes) {
    if (w.integer)
      ini.WriteInteger(w.section, w.key, w.number);
    else
      ini.WriteString(w.section, w.key, w.value);
    expected[id(w)] = vw::CutToCodePoints(w.value, vw::kIniValueMaxChars);
    Check(ini.ReadString(w.section, w.key, kMissing) == expected[id(w)],
          "a value written does not read back");
    if (w.integer) Check(ini.ReadInteger(w.section, w.key, 0) == w.number, "integer changed");
  }
  for (const Write& w : writes)
    Check(ini.ReadString(w.section, w.key, kMissing) == expected[id(w)],
          "a later write changed an earlier key");

  Check(ini.Save().ok(), "save failed");
  vw::IniFile saved(path);
  Check(saved.Text() == ini.Text(), "the saved text reads back to another text",
        ini.Text() + "\n----- reads back as\n" + saved.Text());
  for (const Write& w : writes)
    Check(saved.ReadString(w.section, w.key, kMissing) == expected[id(w)],
          "a value written does not read back after the save");
  for (const auto& [key, value] : untouched) {
    Check(ini.ReadString(key.first, key.second, kMissing) == value, "a key not written changed");
    Check(saved.ReadString(key.first, key.second, kMissing) == value,
          "a key not written changed in the save");
  }
  return 0;
}
