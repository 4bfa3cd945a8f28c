// Pure texts of the protocol: numbers in reply lines, request text, and download paths.
#include <gtest/gtest.h>

#include <limits>

#include "common/file_tools.h"
#include "update/download_paths.h"
#include "update/wire_text.h"

namespace vw {
namespace {

TEST(UpdateWireText, RepliesAreReadAsLenientNumbers) {
  struct Case {
    const char* line;
    std::int64_t value;
  } cases[] = {
      {"42", 42},
      {"  17", 17},
      {"\t+8x", 8},
      {"-5", -5},
      {"abc", 0},
      {"", 0},
      {"12 34", 12},
      {"- 3", 0},
      {"1000000000000000000", 1000000000000000000},
      {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(LenientInt64(c.line), c.value) << c.line;
  EXPECT_EQ(LenientInt32("99999999999"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(LenientInt32("-4"), -4);
}

TEST(UpdateWireText, CodePointsAbove127AreSentAsOneQuestionMarkEach) {
  EXPECT_EQ(ToWireText("Änderung €1.txt"), "?nderung ?1.txt");
  EXPECT_EQ(ToWireText("plain\x7f"), "plain\x7f");
  EXPECT_EQ(ToWireText("😀"), "?");
}

// A path of the table below as this system writes it: with native separators, and on
// Windows on drive C: when whole.
std::string Local(const std::string& path) {
  const std::string native = testing::Native(path);
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') return "C:" + native;
#endif
  return native;
}

TEST(UpdateDownloadPaths, TargetPathsCombineOrDropTheFolderPart) {
  struct Case {
    const char* toPath;
    const char* name;
    bool doNotCombine;
    const char* expected;
  } cases[] = {
      {"/x", "sub/a.txt", false, "/x/sub/a.txt"},
      {"/x", "sub/a.txt", true, "/x/a.txt"},
      {"/x/", "/x/a.txt", false, "/x/a.txt"},                   // already starts with the folder
      {"/data/x/", "x/setup.txt", false, "/data/x/setup.txt"},  // the overlap is written once
      {"/data/X/", "x/setup.txt", false, "/data/x/setup.txt"},  // compared ignoring case
      {"/data/Å/", "å/setup.txt", false, "/data/å/setup.txt"},
      // Only overlaps that start before the name's length are looked for.
      {"/data/x/", "x/a.txt", false, "/data/x/x/a.txt"},
      {"/data", "a.txt", false, "/data/a.txt"},
      {"/data", "C:\\dir\\setup.run", true, "/data/setup.run"},
      {"/data", "a", false, "/data/a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DownloadTargetPath(Local(c.toPath), c.name, c.doNotCombine), Local(c.expected))
        << c.toPath << " + " << c.name;
  EXPECT_EQ(FileNamePart("a/b\\c:d.txt"), "d.txt");
  EXPECT_EQ(FolderPart("/x/sub/a.txt"), "/x/sub/");
}

}  // namespace
}  // namespace vw
