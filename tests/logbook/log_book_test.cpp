/*
 * Tests LogBook, which stamps each added text with the clock's date and time, keeps recent lines
 * in memory, hands each line to an optional sink and, when saveLog is on, appends it to
 * Vaultwick.log in its data folder, first moving an oversized file to Vaultwick.log.old. The
 * fixture pins the clock through SetClock, so Line can rebuild every expected line. Tests change
 * settings after the book is built and expect the change to apply at the next Add. LogFile and
 * Exists look at the data folder directly, apart from the book.
 */
#include "logbook/log_book.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using testing::ReadFile;
using testing::TempDir;

class LogBookTest : public ::testing::Test {
 protected:
  // tmp and settings are declared before book, so both exist when its constructor runs. The clock
  // lambda returns the current value of clock, so a test can move time by assigning to clock.
  LogBookTest() : book(settings, tmp.path()) {
    book.SetClock([this] { return clock; });
  }

  // Builds the exact line the book should produce for the pinned clock: the date, a space, the
  // time, then "> " and the text.
  std::string Line(const std::string& text) const {
    return DateToText(clock) + " " + TimeToText(clock) + "> " + text;
  }
  std::string LogFile() const { return ReadFile(tmp / "Vaultwick.log"); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(tmp / name); }

  TempDir tmp;
  Settings settings;
  DayNumber clock = EncodeDateTime({2026, 5, 4, 13, 2, 1, 0});
  LogBook book;
};

TEST_F(LogBookTest, LineForm) {
  book.Add("Vaultwick Started.");
  book.Add("");
  EXPECT_EQ(book.Lines(), (std::vector<std::string>{Line("Vaultwick Started."), Line("")}));
  // An empty text still ends in "> ", with nothing trimmed.
  EXPECT_EQ(book.Lines()[1].substr(book.Lines()[1].size() - 2), "> ");
}

TEST_F(LogBookTest, DateAndTimeAreTwoReadingsOfTheClock) {
  const DayNumber beforeMidnight = EncodeDateTime({2026, 12, 31, 23, 59, 59, 999});
  const DayNumber afterMidnight = EncodeDateTime({2027, 1, 1, 0, 0, 0, 0});
  int reading = 0;
  // The first reading must feed the date and the second the time. The expected line pairs the last
  // moment of 2026's date with midnight's time, which is only possible if the clock is read twice
  // in that order.
  book.SetClock([&] { return reading++ == 0 ? beforeMidnight : afterMidnight; });
  book.Add("x");
  EXPECT_EQ(book.Lines()[0], DateToText(beforeMidnight) + " " + TimeToText(afterMidnight) + "> x");
}

TEST_F(LogBookTest, KeepsAtMost2501Lines) {
  // With 3000 adds against a cap of 2501, the first 499 are dropped, so "499" is the oldest line
  // kept and "2999" the newest.
  for (int n = 0; n < 3000; ++n) book.Add(std::to_string(n));
  auto lines = book.Lines();
  ASSERT_EQ(lines.size(), 2501u);
  EXPECT_EQ(lines.front(), Line("499"));
  EXPECT_EQ(lines.back(), Line("2999"));
  book.Clear();
  EXPECT_TRUE(book.Lines().empty());
}

TEST_F(LogBookTest, SavelogOffTouchesNoFile) {
  book.Add("a");
  EXPECT_FALSE(Exists("Vaultwick.log"));

  // A 4096-byte file is already past a 1 KB limit, yet with saveLog off the book neither appends
  // to it nor rotates it.
  const std::string big(4096, 'x');
  tmp.WriteFile("Vaultwick.log", big);
  settings.logFileSizeLimitKb = WholeNumberSetting("1");
  book.Add("b");
  EXPECT_EQ(LogFile(), big);
  EXPECT_FALSE(Exists("Vaultwick.log.old"));
}

TEST_F(LogBookTest, AppendsUtf8LinesWithCrLfAndClearLeavesTheFile) {
  settings.saveLog = true;
  book.Add("Kopierar Åäö 日本");
  book.Add("");
  EXPECT_EQ(LogFile(), Line("Kopierar Åäö 日本") + "\r\n" + Line("") + "\r\n");
  EXPECT_FALSE(Exists("Vaultwick.log.old"));  // a missing file is created, not rotated
  book.Clear();
  // Clear empties only the in-memory lines; the file keeps every byte written so far.
  EXPECT_EQ(LogFile().size(), (Line("Kopierar Åäö 日本") + "\r\n" + Line("") + "\r\n").size());
}

TEST_F(LogBookTest, RotatesOnlyPastTheLimit) {
  settings.saveLog = true;
  // A limit of 1 KB means 1024 bytes. This test leaves limitLogFileSize at its default, so it
  // relies on rotation being switched on by default.
  settings.logFileSizeLimitKb = WholeNumberSetting("1");
  const std::string exact(1024, 'e');
  tmp.WriteFile("Vaultwick.log", exact);
  book.Add("one");  // exactly the limit: no rotation
  EXPECT_EQ(LogFile(), exact + Line("one") + "\r\n");
  EXPECT_FALSE(Exists("Vaultwick.log.old"));

  book.Add("two");  // now past the limit: moved away first
  EXPECT_EQ(ReadFile(tmp / "Vaultwick.log.old"), exact + Line("one") + "\r\n");
  EXPECT_EQ(LogFile(), Line("two") + "\r\n");

  // A 1025-byte file is one byte past the limit, so the next Add rotates it and the earlier .old
  // file is replaced.
  tmp.WriteFile("Vaultwick.log", std::string(1025, 's'));
  book.Add("three");  // a second rotation replaces the old file
  EXPECT_EQ(ReadFile(tmp / "Vaultwick.log.old"), std::string(1025, 's'));
  EXPECT_EQ(LogFile(), Line("three") + "\r\n");
}

TEST_F(LogBookTest, NoRotationWithoutAPositiveLimit) {
  settings.saveLog = true;
  struct Case {
    bool on;
    const char* kb;
  };
  // Rotation needs limitLogFileSize on and a limit that reads as a whole number above zero. A
  // switch that is off, a zero, a negative number or a non-number each leave a 5000-byte file to
  // grow. The file is rewritten for each case because all cases share one book and one log name.
  for (const Case& c : {Case{false, "1"}, Case{true, "0"}, Case{true, "-3"}, Case{true, "word"}}) {
    settings.limitLogFileSize = c.on;
    settings.logFileSizeLimitKb = WholeNumberSetting(c.kb);
    const std::string big(5000, 'b');
    tmp.WriteFile("Vaultwick.log", big);
    book.Add("x");
    EXPECT_EQ(LogFile(), big + Line("x") + "\r\n") << c.on << " " << c.kb;
    EXPECT_FALSE(Exists("Vaultwick.log.old"));
  }
}

TEST_F(LogBookTest, TheLimitIsComputedIn64Bits) {
  // 4 GiB as kilobytes overflows 32 bits; a 3 GiB (sparse) file is below it.
  settings.saveLog = true;
  // 4194304 KB times 1024 is 4294967296 bytes, one more than the largest unsigned 32-bit value.
  settings.logFileSizeLimitKb = WholeNumberSetting("4194304");
  const std::string path = tmp / "Vaultwick.log";
  {
    UniqueFd fd(fs::CreateOrEmptyFile(path, 0644));
    ASSERT_TRUE(fd.valid());
    // 3LL << 30 is 3221225472 bytes. Truncate grows the empty file without writing data; on a file
    // system that refuses this, the test is skipped.
    if (fs::Truncate(fd.get(), 3LL << 30) != 0) GTEST_SKIP() << "no sparse files here";
  }
  book.Add("x");
  EXPECT_FALSE(Exists("Vaultwick.log.old"));
  EXPECT_EQ(testing::StatOf(path).st_size,
            (3LL << 30) + static_cast<long long>(Line("x").size()) + 2);
}

TEST_F(LogBookTest, AnUnopenableFileIsReportedInTheBookOnly) {
  tmp.WriteFile("file", "");
  Settings s;
  s.saveLog = true;
  // Using a plain file as the data folder makes every attempt to open the log fail.
  LogBook blocked(s, tmp / "file");  // the data folder is a file
  blocked.SetClock([this] { return clock; });
  std::vector<std::string> sunk;
  blocked.SetSink([&](const std::string& line) { sunk.push_back(line); });
  for (int n = 0; n < 3000; ++n) blocked.Add(std::to_string(n));
  auto lines = blocked.Lines();
  // The error line comes beyond the cap: 2501 lines and one more.
  ASSERT_EQ(lines.size(), 2502u);
  EXPECT_EQ(lines[lines.size() - 2], Line("2999"));
  EXPECT_EQ(lines.back(), Line("error writing to log file."));
  // Each of the 3000 Adds hands two lines to the sink, its own and the error line, so sunk[1] is
  // the error that follows "0". The book's last two lines are "2999" and then an error line that
  // sits past the 2501 cap.
  EXPECT_EQ(sunk.size(), 6000u);
  EXPECT_EQ(sunk[1], Line("error writing to log file."));
}

TEST_F(LogBookTest, AFailedWriteIsRaised) {
#ifdef _WIN32
  GTEST_SKIP() << "no device on Windows that opens but refuses every write, as /dev/full does";
#else
  // /dev/full opens but refuses every write.
  struct stat full {};
  if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full";
  settings.saveLog = true;
  // Linking the log's name to /dev/full lets the open succeed while the write fails.
  ASSERT_EQ(::symlink("/dev/full", (tmp / "Vaultwick.log").c_str()), 0);
  std::vector<std::string> sunk;
  book.SetSink([&](const std::string& line) { sunk.push_back(line); });
  EXPECT_THROW(book.Add("lost"), LogWriteError);
  // The line is stored and sunk before the write fails. No error line is added when Add throws.
  EXPECT_EQ(book.Lines(), std::vector<std::string>{Line("lost")});
  EXPECT_EQ(sunk, std::vector<std::string>{Line("lost")});
#endif
}

TEST_F(LogBookTest, TheSinkMayReadTheBookAndLogAgain) {
  std::vector<std::string> sunk;
  std::vector<std::size_t> sizesSeen;
  book.SetSink([&](const std::string& line) {
    sunk.push_back(line);
    sizesSeen.push_back(book.Lines().size());
    if (line == Line("outer")) book.Add("inner");  // delivered after this call returns
  });
  book.Add("outer");
  book.Add("last");
  EXPECT_EQ(sunk, (std::vector<std::string>{Line("outer"), Line("inner"), Line("last")}));
  EXPECT_EQ(book.Lines(), sunk);
  // Sizes 1, 2 and 3 show that each line is stored before the sink sees it. They also show that
  // the inner Add is handled only after the outer sink call returns.
  EXPECT_EQ(sizesSeen, (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(LogBookTest, ManyThreadsKeepLinesWholeAndInOrder) {
  settings.saveLog = true;
  std::vector<std::string> sunk;  // only ever touched by one caller at a time
  book.SetSink([&](const std::string& line) { sunk.push_back(line); });
  constexpr int kThreads = 4, kPerThread = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < kPerThread; ++n)
        book.Add("thread " + std::to_string(t) + " line " + std::to_string(n));
    });
  for (auto& thread : threads) thread.join();

  auto lines = book.Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // The sink, the memory and the file all hold the lines in the same order. So one thread's store,
  // sink and write of a line never interleave with another thread's.
  EXPECT_EQ(sunk, lines);
  std::string expectedFile;
  for (const auto& line : lines) expectedFile += line + "\r\n";
  EXPECT_EQ(LogFile(), expectedFile);
  // Each thread's own lines stay in its order.
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    // kThreads is 4, so the thread number is the single digit just after "thread ", which is seven
    // characters long.
    int t = line[line.find("thread ") + 7] - '0';
    EXPECT_NE(line.find(" line " + std::to_string(next[t]++)), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vw
