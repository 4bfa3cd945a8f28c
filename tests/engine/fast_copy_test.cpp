/*
 * Checks the file copy used by backups and restores. Most cases run twice, once letting
 * FastCopyFile choose its own transfer and once forcing writes through a CopyIo. A recording
 * progress handler stores each report's total, copied bytes and error text. It can also set the
 * stop flag, so the tests can stop a copy or change its source mid-copy. After successes, stops
 * and failures the target folder is searched for copy temporaries, and a previous copy must
 * survive every failed run. Chunk sizes, injected write faults, link targets and the Linux read
 * capability are checked separately.
 */
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure_text.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"
#ifndef _WIN32
#include "engine/backup_read_capability.h"
#endif
#include "engine/fast_copy.h"
#include "engine_fixture.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;

// The arguments of one progress call, kept in order of arrival.
struct Report {
  std::int64_t total, copied;
  std::string error;
};

class FastCopyTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter forces plain read/write instead of the in-kernel copy.
  const CopyIo* Io() {
    // Without the parameter a null pointer is returned, leaving the transfer method to
    // FastCopyFile.
    if (!GetParam()) return nullptr;
    // Every write goes straight to fs::Write; the fault test below swaps this for a failing one.
    io_.write = [](int fd, const void* data, std::size_t count) {
      return fs::Write(fd, data, count);
    };
    return &io_;
  }
  // onCall gets the copy's stop flag; setting it true stops the copy after the current report.
  CopyProgressHandler Recorder(std::function<void(bool&)> onCall = {}) {
    return [this, onCall](const std::string&, const std::string&, std::int64_t total,
                          std::int64_t copied, const std::string& error, bool& stop) {
      // The report is stored before onCall runs, so the chunk at which a stop is asked still shows
      // up in reports.
      reports.push_back({total, copied, error});
      if (onCall) onCall(stop);
    };
  }
  // Files left in the target folder besides the target itself.
  std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    UniqueFd open(fs::OpenFolder(folder));
    std::vector<fs::FolderEntry> entries;
    // A listing failure returns one non-empty entry, so every emptiness check on the result fails
    // instead of passing silently.
    if (!open.valid() || fs::ReadFolderEntries(open.get(), entries) != 0)
      return {"(cannot list " + folder + ")"};
    for (const fs::FolderEntry& entry : entries)
      if (IsCopyTemporaryName(entry.name)) names.push_back(entry.name);
    return names;
  }

  TempDir temp;
  CopyIo io_;
  std::vector<Report> reports;
};

// Below 61440 bytes, and for an unknown size of -1, the chunk stays 4096. At 61440 and 122880 it
// is a third of the size. From 24 MiB it stays at 8 MiB.
TEST(CopyChunkSizeTest, GrowsWithTheFile) {
  struct Case {
    std::int64_t size;
    std::size_t chunk;
  } cases[] = {{-1, 4096},      {0, 4096},           {61439, 4096},       {61440, 20480},
               {122880, 40960}, {25165824, 8388608}, {1LL << 34, 8388608}};
  for (const Case& c : cases) EXPECT_EQ(CopyChunkSize(c.size), c.chunk) << c.size;
}

TEST_P(FastCopyTest, CopiesInChunksWithProgressAndTimes) {
  // A repeating alphabet, so chunks written at the wrong offset or out of order would show in the
  // compared content.
  std::string content(61439, 'x');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  std::string src = temp.WriteFile("s/file", content);
  // A time with nanoseconds, to check that the copy carries the source's time down to what the
  // platform keeps.
  testing::SetMtime(src, 1600000000, 123456789);
  // Windows keeps file times in steps of 100 ns.
  const long nanoseconds = testing::kSeparator == '/' ? 123456789 : 123456700;
  std::string dst = temp.MakeDir("t") + "/file";
  // 61439 bytes in 4096-byte chunks is 14 full chunks plus 4095 bytes, hence 15 reports.
  ASSERT_TRUE(FastCopyFile(src, dst, Recorder(), Io()));
  EXPECT_EQ(ReadFile(dst), content);
  ASSERT_EQ(reports.size(), 15u);  // 4096-byte chunks, the last one short
  EXPECT_EQ(reports[0].copied, 4096);
  EXPECT_EQ(reports.back().copied, 61439);
  EXPECT_EQ(reports.back().total, 61439);
  const fs::FileStat st = testing::StatOf(dst);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, nanoseconds);
  // A successful copy leaves no temporary behind.
  EXPECT_TRUE(Leftovers(temp / "t").empty());

  // 61440 bytes: three chunks of 20480; the mode bits carried over when asked.
  reports.clear();
  temp.WriteFile("s/file2", std::string(61440, 'y'));
  testing::SetModeOf(temp / "s/file2", 0640);
  // Passing a CopyReport asks for the mode bits. read and set report that they were read from the
  // source and applied to the copy.
  CopyReport attributes;
  ASSERT_TRUE(FastCopyFile(temp / "s/file2", temp / "t/file2", Recorder(), Io(), &attributes));
  EXPECT_TRUE(attributes.read && attributes.set);
  // Windows keeps the owner's write bit only (as the read-only attribute).
  EXPECT_EQ(testing::StatOf(temp / "t/file2").st_mode & 07777,
            testing::StatOf(temp / "s/file2").st_mode & 07777);
#ifndef _WIN32
  // On POSIX the exact bits survive, not just equality with the source.
  EXPECT_EQ(testing::StatOf(temp / "t/file2").st_mode & 07777, 0640u);
#endif
  ASSERT_EQ(reports.size(), 3u);
  // Three chunks of 20480: the second report counts 40960 bytes copied.
  EXPECT_EQ(reports[1].copied, 40960);
}

// A restore copies from the descriptor it checked: a file renamed away and another put in its
// place meanwhile change nothing in what is copied.
TEST_P(FastCopyTest, AnOpenFileIsCopiedWhateverTakesItsNameMeanwhile) {
  const std::string src = temp.WriteFile("s/version", "kept");
  // Creates folder t so it can be opened below; .keep is no temporary name, so Leftovers ignores
  // it.
  temp.WriteFile("t/.keep", "");
  // The descriptor is taken before the rename, so it keeps pointing at the file holding "kept".
  UniqueFd open(fs::OpenPathForReading(src));
  ASSERT_TRUE(open.valid());
  std::error_code ec;
  std::filesystem::rename(src, temp / "s/moved", ec);
  ASSERT_FALSE(ec) << ec.message();
  temp.WriteFile("s/version", "someone else's");
  UniqueFd target(fs::OpenFolder(temp / "t"));
  ASSERT_TRUE(target.valid());
  // The path is passed only for reports. The data comes from the open descriptor, and the copy is
  // made as "restored" inside the folder descriptor.
  const CopyOutcome copied = FastCopyOpenFileAt(open.get(), src, target.get(), "restored",
                                                temp / "t/restored", Recorder(), Io());
  EXPECT_TRUE(copied.copied);
  EXPECT_EQ(ReadFile(temp / "t/restored"), "kept");
  EXPECT_TRUE(Leftovers(temp / "t").empty());
}

TEST_P(FastCopyTest, EmptySourceAndLongerTarget) {
  std::string src = temp.WriteFile("s/empty", "");
  std::string dst = temp.WriteFile("t/empty", "previous, longer content");
  EXPECT_TRUE(FastCopyFile(src, dst, Recorder(), Io()));
  EXPECT_EQ(ReadFile(dst), "");
  // An empty source has no chunks, so the handler is never called.
  EXPECT_TRUE(reports.empty());
  temp.WriteFile("s/short", "abc");
  EXPECT_TRUE(FastCopyFile(temp / "s/short", dst, Recorder(), Io()));
  EXPECT_EQ(ReadFile(dst), "abc");
}

TEST_P(FastCopyTest, StopKeepsThePreviousCopy) {
  std::string src = temp.WriteFile("s/f", std::string(100000, 'n'));
  std::string dst = temp.WriteFile("t/f", "old good copy");
  // The stop is asked at the very first report, so the copy returns false.
  ASSERT_FALSE(FastCopyFile(src, dst, Recorder([](bool& stop) { stop = true; }), Io()));
  EXPECT_EQ(reports.size(), 1u);  // one chunk, then the stop is seen
  // A stop is not an error: the report that asked for it carries no error text.
  EXPECT_EQ(reports[0].error, "");
  EXPECT_EQ(ReadFile(dst), "old good copy");
  EXPECT_TRUE(Leftovers(temp / "t").empty());
}

TEST_P(FastCopyTest, ShrunkSourceEndsWithNothingRead) {
  // 3 MiB: chunks of 1 MiB, each its own call, so the file shrinks between two of them.
  std::string src = temp.WriteFile("s/f", std::string(3 << 20, 'n'));
  std::string dst = temp / "t/f";
  temp.MakeDir("t");
  bool first = true;
  auto shrink = [&](bool&) {
    // Only the first report shrinks the file, to 1.5 MiB. The copy still expects the size it saw
    // at the start, so data ending early is a failure, reported at the offset where reading found
    // nothing.
    if (first) std::filesystem::resize_file(src, 1572864);
    first = false;
  };
  EXPECT_FALSE(FastCopyFile(src, dst, Recorder(shrink), Io()));
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0].copied, 1048576);
  EXPECT_EQ(reports.back().error, "Nothing read at 1572864");
  // The target did not exist before, and a failed copy removes its temporary instead of renaming
  // it into place.
  EXPECT_FALSE(Exists(dst));  // no partial file under the target's name
  EXPECT_TRUE(Leftovers(temp / "t").empty());
}

// The whole file at once: megabytes read a character at a time are slow under the sanitizers.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A sparse source keeps its holes in the copy: only its data is written, the copy reads the
// same, and the progress handler hears of the same chunks as for the same bytes without holes.
TEST_P(FastCopyTest, SparseSourceKeepsItsHoles) {
  // Each case lists where data is written; every other byte up to size is a hole.
  struct Case {
    const char* name;
    std::int64_t size;
    std::vector<std::pair<std::int64_t, std::size_t>> data;  // offset, length
  } cases[] = {
      {"data, holes between and after", 3 << 20, {{0, 10000}, {(3 << 19) + 12345, 5000}}},
      {"no data at all", (2 << 20) + 5, {}},
      {"a hole first, small chunks", 614400, {{307200, 4096}}},
  };
  temp.MakeDir("s");
  temp.MakeDir("t");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = temp / "s/sparse", dst = temp / "t/sparse";
    {
      UniqueFd fd(fs::CreateOrEmptyFile(src, 0644));
      ASSERT_TRUE(fd.valid());
      for (const auto& [offset, length] : c.data)
        ASSERT_EQ(fs::WriteAt(fd.get(), std::string(length, 'd').data(), length, offset),
                  static_cast<ssize_t>(length));
      // Truncate extends the file to its full size without writing, leaving holes after the last
      // data. Closing the scope closes the descriptor before the file is examined.
      ASSERT_EQ(fs::Truncate(fd.get(), c.size), 0);
    }
    const fs::FileStat source = testing::StatOf(src);
    // With as many blocks as bytes, the file system kept no holes. The skip ends the whole test,
    // including the remaining cases.
    if (source.st_blocks * 512 >= c.size) GTEST_SKIP() << "the file system keeps no holes";
    reports.clear();
    ASSERT_TRUE(FastCopyFile(src, dst, Recorder(), Io()));
    const std::vector<Report> sparseReports = reports;
    const fs::FileStat copy = testing::StatOf(dst);
    EXPECT_EQ(copy.st_size, c.size);
    // The copy may take at most 8 blocks of 512 bytes more than the source, so writing the holes
    // out would fail this check.
    EXPECT_LE(copy.st_blocks, source.st_blocks + 8);
    const std::string content = Contents(src);
    // Compared with == inside EXPECT_TRUE, so a failure does not print both megabyte-long strings.
    EXPECT_TRUE(Contents(dst) == content);

    // The same bytes written out in full are copied in full, with the same calls.
    const std::string dense = temp.WriteFile("s/dense", content);
    reports.clear();
    ASSERT_TRUE(FastCopyFile(dense, temp / "t/dense", Recorder(), Io()));
    // The dense file has all its blocks, which shows the sparse copy's small size came from the
    // holes.
    EXPECT_GE(testing::StatOf(temp / "t/dense").st_blocks * 512, c.size);
    EXPECT_TRUE(Contents(temp / "t/dense") == content);
    // Progress must not depend on holes: same count, totals, copied bytes and errors.
    ASSERT_EQ(sparseReports.size(), reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(sparseReports[i].total, reports[i].total) << i;
      EXPECT_EQ(sparseReports[i].copied, reports[i].copied) << i;
      EXPECT_EQ(sparseReports[i].error, reports[i].error) << i;
    }
  }
}

// false uses FastCopyFile's own transfer; true forces writes through the CopyIo.
INSTANTIATE_TEST_SUITE_P(KernelAndPlain, FastCopyTest, ::testing::Bool());

TEST(FastCopyFaultTest, FullDiskKeepsThePreviousCopy) {
  TempDir temp;
  std::string src = temp.WriteFile("s/f", std::string(70000, 'd'));
  std::string dst = temp.WriteFile("t/f", "old good copy");
  int writes = 0;
  CopyIo io;
  // The first write succeeds and every later one fails with ENOSPC, as a full disk would.
  io.write = [&](int fd, const void* data, std::size_t count) -> ssize_t {
    if (++writes > 1) {
      errno = ENOSPC;
      return -1;
    }
    return fs::Write(fd, data, count);
  };
  std::vector<std::string> errors;
  CopyProgressHandler handler = [&](const std::string&, const std::string&, std::int64_t,
                                    std::int64_t, const std::string& error, bool& stop) {
    if (!error.empty()) errors.push_back(error);
    // The handler stops at the first error, so exactly one error is recorded.
    if (!error.empty()) stop = true;
  };
  EXPECT_FALSE(FastCopyFile(src, dst, handler, &io));
  ASSERT_EQ(errors.size(), 1u);
  // For 70000 bytes the first chunk is 20480 bytes, so the second write fails at that offset.
  EXPECT_EQ(errors[0], "Write failed at pos 20480");
  EXPECT_EQ(ReadFile(dst), "old good copy");
}

TEST(FastCopyFaultTest, MissingSourceAndLinkedTarget) {
  TempDir temp;
  std::vector<std::string> errors;
  // Every call is recorded, with or without an error, so the missing source must give exactly one
  // call.
  CopyProgressHandler handler = [&](const std::string&, const std::string&, std::int64_t,
                                    std::int64_t, const std::string& error,
                                    bool&) { errors.push_back(error); };
  temp.MakeDir("t");
  EXPECT_FALSE(FastCopyFile(temp / "s/none", temp / "t/x", handler));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Failed to open source for reading");
  // A source that cannot be opened creates nothing under the target's name.
  EXPECT_FALSE(Exists(temp / "t/x"));

  // A link at the target's name is replaced; the file it points to stays as it was.
  std::string victim = temp.WriteFile("victim", "do not touch");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(victim, temp / "t/link"));
  std::string src = temp.WriteFile("s/data", "new data");
  // The copy replaces the link itself rather than writing through it. The victim is checked before
  // the wine skip, so it is verified everywhere.
  const bool copied = FastCopyFile(src, temp / "t/link", handler);
  EXPECT_EQ(ReadFile(victim), "do not touch");
  if (testing::UnderWine()) GTEST_SKIP() << testing::kWineKeepsHostLinks;
  EXPECT_TRUE(copied);
  // The link's name now holds a regular file with the new data.
  EXPECT_TRUE(S_ISREG(testing::StatOf(temp / "t/link").st_mode));
  EXPECT_EQ(ReadFile(temp / "t/link"), "new data");
}

TEST(BackupReadCapabilityTest, EffectiveExactlyWhenPermitted) {
#ifdef _WIN32
  GTEST_SKIP() << "CAP_DAC_READ_SEARCH is Linux's: Windows reads with the backup privilege";
#else
  // Root holds CAP_DAC_READ_SEARCH; the user nobody does not.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  // As root the capability can be made effective.
  EXPECT_TRUE(EnableBackupReadCapability().ok());
  // Run as the user nobody, enabling must fail with exactly this text, since the capability is not
  // in that process's permitted set.
  EXPECT_TRUE(testing::AsNobody({}, [] {
    return testing::FailureText(EnableBackupReadCapability()) ==
           "CAP_DAC_READ_SEARCH is not permitted to this process";
  }));
#endif
}

}  // namespace
}  // namespace vw
