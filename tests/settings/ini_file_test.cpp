/*
 * Exercises IniFile, a settings-file reader and writer that keeps every line it does not replace,
 * through its constructor, its read and write methods and Save, and also the free helpers
 * ParseIniInteger and CutToCodePoints. Each fixture test gets a fresh temporary folder and seeds
 * the file with tmp.WriteFile before it builds an IniFile, because the object reads the file when
 * it is constructed. Writes change only the object's copy until Save, so tests check both what
 * reads return and the exact bytes Save leaves on disk. The failure tests check that a Save that
 * cannot finish leaves the old file whole and no temporary file beside it.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <string>

#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"
#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using testing::ReadFile;
using testing::TempDir;

class IniFileTest : public ::testing::Test {
 protected:
  TempDir tmp;
  // This must stay declared after tmp: members initialise in declaration order, and this one is
  // built from tmp's folder.
  std::string path = tmp / "Vaultwick.ini";
};

// Lookup ignores letter case in both section and key names. A line without '=' is skipped on read
// but kept on write, and a key is found only in its own section, so spacelimit under [changes]
// falls back to the default.
TEST_F(IniFileTest, MatchesSectionsAndKeysWithoutCaseAndReplacesInPlace) {
  tmp.WriteFile("Vaultwick.ini",
                "; a comment\n"
                "[Settings]\n"
                "SynChronize=0\n"
                "garbage line\n"
                "spacelimit=5\n"
                "\n"
                "[changes]\n"
                "top=3\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("settings", "SYNCHRONIZE", "x"), "0");
  EXPECT_EQ(ini.ReadString("CHANGES", "Top", "x"), "3");
  EXPECT_EQ(ini.ReadString("changes", "spacelimit", "missing"), "missing");

  ini.WriteString("settings", "synchronize", "1");  // in place, under the caller's spelling
  ini.WriteString("settings", "showactions", "1");  // after the section's last line
  ini.WriteString("changes", "left", "4");
  ini.WriteString("other", "k", "v");  // a new section at the end
  ASSERT_TRUE(ini.Save().ok());
  // showactions lands after spacelimit and ahead of the blank line, so the blank line still sits
  // before [changes]. The header keeps its own spelling "[Settings]" while the replaced key takes
  // the caller's.
  EXPECT_EQ(ReadFile(path),
            "; a comment\n"
            "[Settings]\n"
            "synchronize=1\n"
            "garbage line\n"
            "spacelimit=5\n"
            "showactions=1\n"
            "\n"
            "[changes]\n"
            "top=3\n"
            "left=4\n"
            "[other]\n"
            "k=v\n");
}

// Blanks around a section name count as little as blanks around a key, in the file and in a
// name asked for or written.
TEST_F(IniFileTest, SectionNamesAreTrimmedLikeKeys) {
  tmp.WriteFile("Vaultwick.ini", "[ Spaced ]\nk=1\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("spaced", " K ", "x"), "1");
  EXPECT_EQ(ini.ReadString(" spaced\t", "k", "x"), "1");
  // The padded name makes a new section, and both the padded and the trimmed name then find it, so
  // the name is trimmed before it is stored or matched.
  ini.WriteString("new ", "k", "2");
  EXPECT_EQ(ini.ReadString("new ", "k", "x"), "2");
  EXPECT_EQ(ini.ReadString("new", "k", "x"), "2");
}

// A missing file is not an error: writes build a file that holds just the new section.
// WriteInteger writes plain decimal and WriteBool writes 1.
TEST_F(IniFileTest, CreatesTheFileAndTakesTheFirstOfDuplicates) {
  IniFile fresh(path);
  fresh.WriteInteger("settings", "a", -7);
  fresh.WriteBool("settings", "b", true);
  ASSERT_TRUE(fresh.Save().ok());
  EXPECT_EQ(ReadFile(path), "[settings]\na=-7\nb=1\n");

  // With k and K in [s] and a second [S] section, both the read and the write use the first match
  // only; the other two lines come back unchanged.
  tmp.WriteFile("Vaultwick.ini", "[s]\nk=1\nK=2\n[S]\nk=3\n");
  IniFile dup(path);
  EXPECT_EQ(dup.ReadString("s", "k", ""), "1");
  dup.WriteString("s", "k", "9");
  ASSERT_TRUE(dup.Save().ok());
  EXPECT_EQ(ReadFile(path), "[s]\nk=9\nK=2\n[S]\nk=3\n");
}

// Blanks, '=' and ';', quotes, backslashes and non-ASCII text all come back unchanged, and an
// empty value reads as empty rather than as the default "?".
TEST_F(IniFileTest, KeepsValuesVerbatim) {
  const std::string values[] = {
      " /home/me/My Files ", "a=b;c", "\"quoted\"", "C:\\x\\", "Åäö 日本", ""};
  {
    // The writer is destroyed before the reader is built, so only the file carries the values
    // across.
    IniFile ini(path);
    for (std::size_t n = 0; n < std::size(values); ++n)
      ini.WriteString("settings", "v" + std::to_string(n), values[n]);
    ASSERT_TRUE(ini.Save().ok());
  }
  IniFile back(path);
  for (std::size_t n = 0; n < std::size(values); ++n)
    EXPECT_EQ(back.ReadString("settings", "v" + std::to_string(n), "?"), values[n]);
}

// ReadString returns mask0 without the CR, and ReadInteger parses spacelimit as 12.
TEST_F(IniFileTest, ReadsWindowsLineEndings) {
  tmp.WriteFile("Vaultwick.ini", "[settings]\r\nspacelimit=12\r\nmask0=*.bak\r\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("settings", "mask0", ""), "*.bak");
  EXPECT_EQ(ini.ReadInteger("settings", "spacelimit", 0), 12);
}

// Every line a write does not replace is written back byte for byte, its line end included;
// a replaced line keeps its end, new lines take the file's first one. CR alone ends a line.
TEST_F(IniFileTest, RewritesKeepEveryLineEnd) {
  // Each case gives the file before, and the exact bytes after x is set to 2 and y=3 is added. In
  // "mixed, no end at the end" the file's first end is LF, so y=3 gets LF and goes after x=2's CR
  // LF, ahead of the blank line. In "no end, new key after it" the last line z=1 first gets that
  // LF so that y=3 can follow it.
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"CR LF, with a stray CR",
       "[settings]\r\nkeep=\r\r\n; comment \r\r\nx=1\r\n[changes]\r\ntop=1\r\n",
       "[settings]\r\nkeep=\r\r\n; comment \r\r\nx=2\r\ny=3\r\n[changes]\r\ntop=1\r\n"},
      {"CR alone", "[settings]\rx=1\rjunk\r", "[settings]\rx=2\rjunk\ry=3\r"},
      {"mixed, no end at the end", "[settings]\nx=1\r\n\r\n[changes]\rtop=1",
       "[settings]\nx=2\r\ny=3\n\r\n[changes]\rtop=1"},
      {"no end, new key after it", "[settings]\nx=0\nz=1", "[settings]\nx=2\nz=1\ny=3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.WriteFile("Vaultwick.ini", c.before);
    IniFile ini(path);
    ini.WriteString("settings", "x", "2");
    ini.WriteString("settings", "y", "3");
    ASSERT_TRUE(ini.Save().ok());
    EXPECT_EQ(ReadFile(path), c.after);
    IniFile back(path);
    EXPECT_EQ(back.ReadString("settings", "x", "?"), "2");
    EXPECT_EQ(back.ReadString("settings", "y", "?"), "3");
    // The default is empty too, so this passes when keep is missing or empty. It fails only if a
    // CR has stayed in the value.
    EXPECT_EQ(back.ReadString("settings", "keep", ""), "");
    // The default equals the written value, so this catches only a changed value, such as one with
    // a line-end byte left on it.
    EXPECT_EQ(back.ReadString("changes", "top", "1"), "1");
  }
}

// Accepts an optional sign, decimal or $/0x hex, and blanks around the number; any other leftover
// text fails. Hex is read as 32 bits and taken as signed, so $FFFFFFFF gives -1. Decimal past the
// int range fails, and so does hex with more than 8 digits.
TEST(ParseIniIntegerTest, DecimalAndHexForms) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"12", true, 12},
      {"-5", true, -5},
      {"+7", true, 7},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      {"0X10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {" 42 ", true, 42},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"12abc", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"1,5", false, 0},
      {"yes", false, 0},
      {"- 1", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<int> value = ParseIniInteger(c.text);
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    // The value is compared only when success was both expected and given, so a wrong has_value is
    // reported once and an empty optional is never dereferenced.
    if (c.ok && value) {
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

// ReadBool parses the value as an integer with the same rules: any non-zero value is true and zero
// is false. Text that does not parse gives the default, which is why e comes back false and f
// comes back true.
TEST_F(IniFileTest, BooleansAreIntegers) {
  tmp.WriteFile("Vaultwick.ini", "[settings]\na=2\nb=-1\nc=0x10\nd=0\ne=yes\nf=true\n");
  IniFile ini(path);
  EXPECT_TRUE(ini.ReadBool("settings", "a", false));
  EXPECT_TRUE(ini.ReadBool("settings", "b", false));
  EXPECT_TRUE(ini.ReadBool("settings", "c", false));
  EXPECT_FALSE(ini.ReadBool("settings", "d", true));
  EXPECT_FALSE(ini.ReadBool("settings", "e", false));  // not a number: the default
  EXPECT_TRUE(ini.ReadBool("settings", "f", true));
  EXPECT_TRUE(ini.ReadBool("settings", "missing", true));
}

// The cut counts code points, not bytes: 3000 two-byte characters come back as 2047 * 2 = 4094
// bytes, and a value of exactly 2047 is left whole.
TEST_F(IniFileTest, ValuesAreReadBackCutAt2047Characters) {
  std::string ascii(3000, 'a');
  std::string wide;
  for (int n = 0; n < 3000; ++n) wide += "é";
  std::string huge(10 * 1024 * 1024, 'x');
  {
    IniFile ini(path);
    ini.WriteString("settings", "ascii", ascii);
    ini.WriteString("settings", "wide", wide);
    ini.WriteString("settings", "huge", huge);
    ini.WriteString("settings", "exact", std::string(2047, 'b'));
    ASSERT_TRUE(ini.Save().ok());
  }
  IniFile back(path);
  EXPECT_EQ(back.ReadString("settings", "ascii", ""), std::string(2047, 'a'));
  EXPECT_EQ(back.ReadString("settings", "wide", ""), wide.substr(0, 2047 * 2));
  EXPECT_EQ(back.ReadString("settings", "huge", ""), std::string(2047, 'x'));
  EXPECT_EQ(back.ReadString("settings", "exact", ""), std::string(2047, 'b'));
}

// A complete UTF-8 sequence counts as one point, and each byte outside a valid sequence counts as
// one point of its own. So a limit of 2 over "a", a two-byte sequence and "z" keeps 3 bytes, and a
// truncated sequence is kept byte by byte.
TEST(CutToCodePointsTest, KeepsBytesAndCountsBrokenOnesSingly) {
  EXPECT_EQ(CutToCodePoints("a\xC3\xA9z", 2), "a\xC3\xA9");
  EXPECT_EQ(CutToCodePoints("\xFF\xFE"
                            "abc",
                            3),
            "\xFF\xFE"
            "a");
  EXPECT_EQ(CutToCodePoints("\xE6\x97", 1), "\xE6");  // a cut-off sequence
  EXPECT_EQ(CutToCodePoints("", 5), "");
}

TEST_F(IniFileTest, GarbageAndBinaryLinesSurviveAWrite) {
  // The explicit length keeps the embedded NUL byte, where a plain C string would stop.
  const std::string junk = std::string("\x00\x01\xFF[broken\nno equals here\n=novalue\n", 35) +
                           "key before section=1\n[settings]\nx=\x01\x02\n";
  tmp.WriteFile("Vaultwick.ini", junk);
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("settings", "x", ""), "\x01\x02");
  // A key above every section header belongs to no section, so it is not found.
  EXPECT_EQ(ini.ReadString("settings", "key before section", "none"), "none");
  ini.WriteString("settings", "y", "2");
  ASSERT_TRUE(ini.Save().ok());
  EXPECT_EQ(ReadFile(path), junk + "y=2\n");
}

// Save writes through a symbolic link into its target, and it keeps both the link and the target's
// mode bits.
TEST_F(IniFileTest, SaveKeepsPermissionsAndSymbolicLinks) {
  const std::string real = tmp.WriteFile("real/settings.ini", "[settings]\na=1\n");
  ASSERT_TRUE(testing::SetModeOf(real, 0640));
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(real, path));
  IniFile ini(path);
  ini.WriteString("settings", "a", "2");
  ASSERT_TRUE(ini.Save().ok());

  EXPECT_EQ(ReadFile(real), "[settings]\na=2\n");
  EXPECT_EQ(ReadFile(path), "[settings]\na=2\n");
#ifdef _WIN32
  if (testing::UnderWine()) GTEST_SKIP() << testing::kWineKeepsHostLinks;
  GTEST_SKIP() << "Windows keeps no permission bits but read-only";
#else
  // The path must still be a link, not a regular file put in its place.
  EXPECT_TRUE(S_ISLNK(testing::StatOf(path).st_mode));
  EXPECT_EQ(testing::StatOf(real).st_mode & 07777, 0640u);
#endif
}

TEST_F(IniFileTest, ARefusedWriteLeavesTheOldFileWhole) {
  // A folder that is really a file: no temporary file can be made beside the settings file.
  tmp.WriteFile("folder", "not a folder");
  IniFile blocked(tmp / "folder/Vaultwick.ini");
  blocked.WriteString("settings", "a", "1");
  EXPECT_FALSE(blocked.Save().ok());

#ifdef _WIN32
  GTEST_SKIP() << "no file size limit (setrlimit) on Windows to stand in for a full disk";
#else
  // A disk that fills up while the new text is written (a file size limit stands in for it,
  // and works for root too): the old file stays as it was, and no temporary file is left.
  const std::string old = "[settings]\nkeep=me\n";
  tmp.WriteFile("Vaultwick.ini", old);
  // The size limit is set in a forked child so it does not bind the test process. The child's exit
  // code carries the result, and 0 means that Save failed as required.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Without this, going over the size limit would kill the child with SIGXFSZ instead of making
    // the write fail with an error.
    signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes cannot hold the 100000-byte value, so the write runs out partway through.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    IniFile ini(path);
    ini.WriteString("settings", "big", std::string(100000, 'z'));
    // _exit skips the exit handlers and test teardown the child inherited from the parent.
    _exit(ini.Save().ok() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Save reported success on a full disk";
  EXPECT_EQ(ReadFile(path), old);
  // There are two entries: this settings file and the plain file "folder" from the first half. A
  // leftover temporary file would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                          std::filesystem::directory_iterator()),
            2);
#endif
}

// The new text must be on the disk before it replaces the old: a flush that fails (an I/O
// error, a full disk found late) fails the save, before the rename.
TEST_F(IniFileTest, AFailedFlushFailsTheSaveAndKeepsTheOldFile) {
  const std::string old = "[settings]\nkeep=me\n";
  tmp.WriteFile("Vaultwick.ini", old);
  IniFile ini(path);
  ini.WriteString("settings", "keep", "changed");
  // The replacement returns -1 with errno EIO. The old hook is returned so it can be put back
  // right after Save, before any assertion can end the test.
  const FlushToDisk previous = SetFlushToDiskForTesting([](int) {
    errno = EIO;
    return -1;
  });
  const bool saved = ini.Save().ok();
  SetFlushToDiskForTesting(previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(path), old);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(ini.Save().ok());  // with a working flush the same save succeeds
  EXPECT_EQ(ReadFile(path), "[settings]\nkeep=changed\n");
}

// A file over the size cap counts as a failed read: reads give their defaults and Save refuses, so
// those defaults never replace the file.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverReplaced) {
  // Too large to be a settings file (sparse, so it costs no disk).
  {
    UniqueFd fd(fs::CreateOrEmptyFile(path, 0644));
    ASSERT_TRUE(fd.valid());
    // Truncate extends the empty file to 65 MiB without writing any data.
    ASSERT_EQ(fs::Truncate(fd.get(), 65LL * 1024 * 1024), 0);
  }
  IniFile ini(path);
  EXPECT_TRUE(ini.ReadFailed());
  EXPECT_EQ(ini.ReadString("settings", "a", "default"), "default");
  ini.WriteString("settings", "a", "1");
  EXPECT_FALSE(ini.Save().ok());
  // The size is unchanged, so the file was not rewritten.
  EXPECT_EQ(testing::StatOf(path).st_size, 65LL * 1024 * 1024);
}

TEST_F(IniFileTest, ReadProtectedFileIsNeverReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no write-only permission bits: a file is read-only or not";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  tmp.WriteFile("Vaultwick.ini", "[settings]\na=1\n");
  // Mode 0200 allows writing but not reading, so construction cannot read the file.
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  IniFile ini(path);
  EXPECT_TRUE(ini.ReadFailed());
  ini.WriteString("settings", "b", "2");
  EXPECT_FALSE(ini.Save().ok());
  ::chmod(path.c_str(), 0600);
  // The unread content is still there after the refused Save.
  EXPECT_EQ(ReadFile(path), "[settings]\na=1\n");
#endif
}

}  // namespace
}  // namespace vw
