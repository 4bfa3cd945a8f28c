/*
 * Tests ListFilesDetailed, which appends one separator-delimited entry per matching file in a
 * folder and returns the sum of their sizes, and ReadDetailItem, which parses such an entry back
 * into path, time, size and attributes. Each fixture test works in its own TempDir. Names reduces
 * each entry to its leading path field and sorts the result, because the listing order follows the
 * file system. The tests cover which names the pattern admits, the exact field layout written,
 * folders with nothing to list, and the error texts the parser returns.
 */
#include "util/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

using vw::testing::TempDir;

class UtilListFilesDetailedTest : public ::testing::Test {
 protected:
  // The file names the entries of `list` start with, sorted (the listing order is the
  // file system's).
  std::vector<std::string> Names(const std::vector<std::string>& list) {
    std::vector<std::string> names;
    // substr up to find(';') takes the whole entry when there is no ';', since npos as a length
    // means "to the end"; the separator is fixed here and matches the ';' every test passes.
    for (const std::string& entry : list) names.push_back(entry.substr(0, entry.find(';')));
    std::sort(names.begin(), names.end());
    return names;
  }
  // gtest builds a new fixture for each TEST_F, so every test starts from an empty folder.
  TempDir dir_;
};

TEST_F(UtilListFilesDetailedTest, ListsMatchingFilesOnly) {
  // The sizes are chosen so that the expected total of 10 + 2048 + 3 + 7 = 2068 shows exactly
  // which files were counted.
  dir_.WriteFile("b.zip", std::string(2048, 'b'));
  // An upper-case extension that the test expects "*.zip" to match, so the match ignores case.
  dir_.WriteFile("a.ZIP", std::string(10, 'a'));
  // This name ends in .zip but starts with a dot, and the expected list leaves it out.
  dir_.WriteFile(".hidden.zip", "h");
  dir_.WriteFile("note.txt", "t");
  // Neither of these names ends in .zip, so both must stay out of the listing even though their
  // names hold wildcard characters.
  dir_.WriteFile("keep*", "names that look like patterns are names");
  dir_.WriteFile("notes.zi?", "n");
  dir_.WriteFile("folder.zip/inner.zip", "i");  // neither a folder nor what is in it
  const std::string readOnly = dir_.WriteFile("r.zip", "rrr");
  // Mode 0444 makes the file read-only; it is still listed and adds its 3 bytes.
  ASSERT_TRUE(testing::SetModeOf(readOnly, 0444));
  const std::string outside = dir_.WriteFile("elsewhere/target.bin", "1234567");
  testing::LinkPlanter links;
  // The link points at a 7-byte file outside the folder and is listed with the target's size of 7.
  ASSERT_TRUE(links.Plant(outside, dir_ / "link.zip"));
  // A link whose target went away.
  const std::string gone = dir_.WriteFile("gone", "");
  ASSERT_TRUE(links.Plant(gone, dir_ / "dangling.zip"));
  // Removing the target leaves dangling.zip pointing nowhere, and the expected list omits it.
  std::filesystem::remove(gone);

  // The pre-filled entry checks that ListFilesDetailed appends to the list and does not clear it.
  std::vector<std::string> list = {"kept"};
  // 2068 is a.ZIP 10 + b.zip 2048 + r.zip 3 + link.zip 7; the hidden file, the folder and the
  // dangling link add nothing.
  EXPECT_EQ(ListFilesDetailed(list, dir_.path(), "*.zip", ';'), 10 + 2048 + 3 + 7);
  // Four new entries follow "kept".
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list.front(), "kept");  // appended to
  list.erase(list.begin());
  EXPECT_EQ(Names(list), (std::vector<std::string>{dir_ / "a.ZIP", dir_ / "b.zip",
                                                   dir_ / "link.zip", dir_ / "r.zip"}));

  // A trailing separator on the folder gives the same paths.
  std::vector<std::string> again;
  // The pattern is upper case this time, so case is ignored on the pattern side as well.
  ListFilesDetailed(again, dir_.path() + testing::kSeparator, "*.ZIP", ';');
  EXPECT_EQ(Names(again), Names(list));
}

TEST_F(UtilListFilesDetailedTest, EntryFieldsReadBack) {
  const std::string file = dir_.WriteFile("a.zip", std::string(2048, 'x'));
  // 678 milliseconds are set so that a later check can show the time survives the text round trip
  // to the millisecond.
  ASSERT_TRUE(SetFileTimeStamp(file, EncodeDateTime({2026, 1, 2, 3, 4, 5, 678})));
  const fs::FileStat st = testing::StatOf(file);

  std::vector<std::string> list;
  ASSERT_EQ(ListFilesDetailed(list, dir_.path(), "*.zip", ';'), 2048);
  ASSERT_EQ(list.size(), 1u);
  // The layout is the path, the time as FormatGeneral text, the size, and the mode, each followed
  // by the separator, so the entry ends with one.
  EXPECT_EQ(list[0], file + ";" + FormatGeneral(FileTimeStamp(file)) + ";2048;" +
                         std::to_string(st.st_mode) + ";");

  // The entry just written is parsed back, so the writer and the reader must agree on the format.
  const Result<DetailItem> read = ReadDetailItem(list[0], ';');
  ASSERT_TRUE(read.ok()) << read.error();
  const DetailItem& item = read.value();
  EXPECT_EQ(item.path, file);
  // Fifteen significant digits keep the time to well below a millisecond.
  EXPECT_NEAR(item.time, FileTimeStamp(file), 1e-9);
  EXPECT_EQ(DecodeDateTime(item.time).millisecond, 678);
  EXPECT_EQ(item.size, 2048);
  EXPECT_EQ(item.attributes, static_cast<std::int32_t>(st.st_mode));
}

TEST_F(UtilListFilesDetailedTest, NothingToList) {
  std::vector<std::string> list;
  EXPECT_EQ(ListFilesDetailed(list, dir_.path(), "*.zip", ';'), 0);  // empty folder
  dir_.WriteFile("a.txt", "x");
  EXPECT_EQ(ListFilesDetailed(list, dir_.path(), "*.zip", ';'), 0);  // none matching
  // A missing folder, a file given as the folder, and an empty path each return 0 and add nothing,
  // as the final check confirms.
  EXPECT_EQ(ListFilesDetailed(list, dir_ / "missing", "*", ';'), 0);
  EXPECT_EQ(ListFilesDetailed(list, dir_ / "a.txt", "*", ';'), 0);  // not a folder
  EXPECT_EQ(ListFilesDetailed(list, "", "*", ';'), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(UtilListFilesDetailedTest, SeparatorInsideANameSpoilsTheEntry) {
  // The separator inside the name ends the path field early, so the reader finds "b.zip" where the
  // time belongs and fails.
  dir_.WriteFile("a;b.zip", "x");
  std::vector<std::string> list;
  ListFilesDetailed(list, dir_.path(), "*.zip", ';');
  ASSERT_EQ(list.size(), 1u);
  const Result<DetailItem> read = ReadDetailItem(list[0], ';');
  ASSERT_FALSE(read.ok());
  // The parts of the error text are joined by '\r'.
  EXPECT_EQ(read.error(), "Internal error:\rb.zip\ris not valid floating point value.");
}

TEST(UtilReadDetailItem, ErrorTexts) {
  const std::string prefix = "Internal error:\r";
  // The cases follow the parse order. Each entry carries just enough to fail at the next field.
  // The time field needs a decimal comma, so "1.5" is rejected while "1,5" is accepted. Every
  // field, the attribute included, must be closed by its separator. An attribute of 4294967296,
  // which is beyond 32 bits, is rejected as an integer.
  const struct {
    const char* entry;
    std::string error;
  } cases[] = {
      {"", prefix + "Detail item file name position was not found."},
      {"/a/p", prefix + "Detail item file name position was not found."},
      {"/a/p;", prefix + "Detail item time position was not found."},
      {"/a/p;1,5", prefix + "Detail item time position was not found."},
      {"/a/p;x;", prefix + "x\ris not valid floating point value."},
      {"/a/p;1.5;", prefix + "1.5\ris not valid floating point value."},  // comma only
      {"/a/p;;", prefix + "\ris not valid floating point value."},
      {"/a/p;1,5;", prefix + "Detail item size position was not found."},
      {"/a/p;1,5;12a;", prefix + "12a\ris not valid integer value."},
      {"/a/p;1,5;12;", prefix + "Detail item attr was not found."},
      {"/a/p;1,5;12;33", prefix + "Detail item attr was not found."},
      {"/a/p;1,5;12;3x;", prefix + "3x\ris not valid integer value."},
      {"/a/p;1,5;12;4294967296;", prefix + "4294967296\ris not valid integer value."},
  };
  for (const auto& c : cases) {
    const Result<DetailItem> read = ReadDetailItem(c.entry, ';');
    ASSERT_FALSE(read.ok()) << c.entry;
    EXPECT_EQ(read.error(), c.error) << c.entry;
  }

  // Text after the fourth separator is ignored, a negative size is accepted, and 46000,25 reads as
  // 46000.25.
  const Result<DetailItem> read = ReadDetailItem("/a/p;46000,25;-1;33188;ignored", ';');
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().path, "/a/p");
  EXPECT_EQ(read.value().time, 46000.25);
  EXPECT_EQ(read.value().size, -1);
  EXPECT_EQ(read.value().attributes, 33188);
  // Another separator character works the same way, and an empty path field is accepted.
  const Result<DetailItem> empty = ReadDetailItem("|0|0|0|", '|');
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(empty.value().path, "");
}

}  // namespace
}  // namespace vw
