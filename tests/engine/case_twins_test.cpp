// Names that differ only in case on a target that ignores case (NTFS, FAT, and every folder
// under wine): no run replaces one name's backup with the other's and reports success, and no
// backup is deleted while its source, under another case, is still there. Where the target
// keeps case apart (Linux's usual file systems) the tests are skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/host_shell.h"
#include "engine_run_fixture.h"

namespace vw::testing {
namespace {

namespace stdfs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// The project's paths are UTF-8 whatever the platform's encoding of names.
stdfs::path P(const std::string& text) {
  return stdfs::path(std::u8string(text.begin(), text.end()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(P(path), std::ios::binary);
  out << text;
  EXPECT_TRUE(out.good()) << path;
}

std::string ReadText(const std::string& path) {
  return ReadFile(path);
}

// True when `folder` finds a name in another case: the target ignores case.
bool IgnoresCase(const std::string& folder) {
  WriteText(folder + "/CaseProbe", "");
  std::error_code error;
  const bool same = stdfs::exists(P(folder + "/caseprobe"), error);
  stdfs::remove(P(folder + "/CaseProbe"), error);
  return same;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class CaseTwins : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!IgnoresCase(f.target))
      GTEST_SKIP() << "the target keeps names differing only in case apart here";
    f.settings.keepVersionsDays = GetParam() ? 7 : 0;
    f.settings.showActions = true;  // the lines of every copy and deletion
    mirror = f.target + kSep + MirrorNameOf(f.source);
  }
  EngineFixture f;
  std::string mirror;  // as the engine writes it in its lines
};

// A source file renamed from Report.txt to report.txt: its backup is kept (neither deleted
// nor copied again while unchanged), and a later change replaces it as any change does.
TEST_P(CaseTwins, ARenameOfOnlyTheCaseKeepsTheBackupsCopy) {
  WriteText(f.source + "/Report.txt", "first");
  ASSERT_EQ(ReadText(f.source + "/Report.txt"), "first");
  ASSERT_TRUE(f.RunBackup());
  ASSERT_EQ(ReadText(f.Mirror() + "/Report.txt"), "first") << ::testing::PrintToString(f.Lines());
  const auto written = stdfs::last_write_time(P(f.source + "/Report.txt"));
  stdfs::remove(P(f.source + "/Report.txt"));
  WriteText(f.source + "/report.txt", "first");
  stdfs::last_write_time(P(f.source + "/report.txt"), written);
  f.ClearLog();

  EXPECT_TRUE(f.RunBackup());
  const std::vector<std::string> lines = f.Lines();
  EXPECT_FALSE(AnyContains(lines, "Report.txt deleted")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(AnyContains(lines, "..copying")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(AnyContains(lines, "failed")) << ::testing::PrintToString(lines);
  EXPECT_EQ(ReadText(f.Mirror() + "/report.txt"), "first");

  WriteText(f.source + "/report.txt", "second, longer");
  f.ClearLog();
  EXPECT_TRUE(f.RunBackup());
  EXPECT_EQ(ReadText(f.Mirror() + "/report.txt"), "second, longer");
}

// A source on a file system that keeps case apart holds a.txt and A.txt: one of them gets
// the backup's single entry, the other fails with its line, run after run; neither copy is
// replaced by the other.
TEST_P(CaseTwins, TwoSourceNamesDifferingOnlyInCaseFailInsteadOfReplacingEachOther) {
  const std::string host = HostPath(f.source);
  if (host.empty()) GTEST_SKIP() << "no host file system to make a.txt and A.txt side by side";
  if (!RunHostShell("printf lower > " + ShellQuoted(host + "/a.txt") + " && printf UPPER! > " +
                    ShellQuoted(host + "/A.txt") + " && test -f " + ShellQuoted(host + "/a.txt")))
    GTEST_SKIP() << "the host's shell could not make a.txt and A.txt side by side";

  for (int run = 0; run < 2; ++run) {
    f.ClearLog();
    EXPECT_FALSE(f.RunBackup()) << "run " << run;
    const std::vector<std::string> lines = f.Lines();
    const std::string kept = ReadText(f.Mirror() + "/a.txt");
    ASSERT_TRUE(kept == "lower" || kept == "UPPER!") << kept;
    const std::string lost = kept == "lower" ? "A.txt" : "a.txt";
    const std::string other = kept == "lower" ? "a.txt" : "A.txt";
    const std::string size = lost == "a.txt" ? "5 Byte(s)" : "6 Byte(s)";
    EXPECT_TRUE(Has(lines, "..failed to copy " + f.source + kSep + lost + " (" + size +
                               "): " + mirror + kSep + lost + " is the backup of " + f.source +
                               kSep + other + ", whose name differs only in case"))
        << ::testing::PrintToString(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(VersionsOffAndOn, CaseTwins, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Versions" : "NoVersions"; });

}  // namespace
}  // namespace vw::testing
