// The archive after a run: names, contents as the ZIP tools see them, updates, failures.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "archive/archive_creator.h"
#include "archive/archive_name.h"
#include "archive/stored_suffixes.h"
#include "common/archive_tools.h"
#include "common/mirror_name.h"
#include "common/scripted_host.h"
#include "common/temp_dir.h"
#include "engine/run_state.h"
#include "logbook/log_book.h"
#include "util/datetime.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw::testing {
namespace {

namespace fs = std::filesystem;

// The DOS time field of a ZIP entry holds only even seconds, so an odd second shows whether a
// reader took the time from the extended timestamp or from the DOS field.
constexpr time_t kFileTime = 1577934245;  // 2020-01-02 03:04:05 UTC: an odd second

// The fixture hands this to the creator as its clock, so every archive name carries the date that
// Archive() spells as 20131214 instead of today's.
DayNumber FixedNow() {
  return EncodeDateTime({2013, 12, 14, 13, 45, 12, 0});
}

// Seeded, so the same size and seed always give the same bytes and a test can regenerate the
// expected content instead of keeping it; each byte is the low eight bits of one generator output.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += "line " + std::to_string(line) + " of a plain text file that deflates well\n";
  text.resize(size);
  return text;
}

// A host that also records what goes onto the file bar.
class RecordingHost : public ScriptedHost {
 public:
  // Only File-bar updates are kept; the progress test compares their count with the captions and
  // with the host's pump count.
  std::vector<int> filePositions;
  std::vector<std::string> fileCaptions;
  void SetProgressPosition(ProgressBar bar, int position) override {
    if (bar == ProgressBar::File) filePositions.push_back(position);
  }
  void SetProgressCaption(ProgressBar bar, const std::string& caption) override {
    if (bar == ProgressBar::File) fileCaptions.push_back(caption);
  }
};

// One entry as zipinfo prints it, compared as text.
struct ZipEntry {
  std::string method;  // "stor", "defN", ...
  std::string time;    // zipinfo -T: yyyymmdd.hhmmss, local time
};

// Keeps only the entry lines of the listing: header and summary lines either lack seven
// whitespace-separated fields or start with something other than a ten-character mode such as
// "-rw-r--r--". The rest of the line after the blanks is the name, so names holding spaces stay
// whole. If zipinfo fails or lists nothing, the map is empty.
std::map<std::string, ZipEntry> ListArchive(const std::string& archive) {
  std::map<std::string, ZipEntry> entries;
  CommandResult listing = RunCommand("zipinfo -T " + Quoted(archive));
  std::istringstream lines(listing.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string mode, version, system, size, kind, method, time, name;
    if (!(fields >> mode >> version >> system >> size >> kind >> method >> time)) continue;
    if (mode.size() != 10) continue;
    std::getline(fields >> std::ws, name);
    entries[name] = {method, time};
  }
  return entries;
}

// zipinfo -T prints times in the local zone, so the expected stamp is formatted the same way, as
// yyyymmdd.hhmmss, from local time.
std::string LocalStamp(time_t seconds) {
  struct tm parts {};
#ifdef _WIN32
  localtime_s(&parts, &seconds);
#else
  localtime_r(&seconds, &parts);
#endif
  char text[32];
  strftime(text, sizeof text, "%Y%m%d.%H%M%S", &parts);
  return text;
}

// Members are built in declaration order, which puts temp, settings, host and state ahead of log
// and creator, whose constructors take them; mirror and the archive folder are filled in
// afterwards, in the body.
class ScheduleArchive : public ::testing::Test {
 protected:
  ScheduleArchive() : log(settings, temp.MakeDir("data")), creator(settings, log, host, state) {
    mirror = temp.MakeDir("mirror/Data Set");
    settings.autoArchiveFolder = temp.MakeDir("archive");
    settings.showActions = true;
    creator.SetClock(FixedNow);
  }

  // The path the creator is expected to write: the archive folder, the mirror's name and the fixed
  // date, with separators made native.
  std::string Archive() const {
    return Native(settings.autoArchiveFolder + "/" + MirrorNameOf(mirror) + "_20131214.zip");
  }
  // Every file gets kFileTime unless a test passes another time; a later time makes the file newer
  // than its archived copy, an earlier one older.
  std::string Put(const std::string& relative, const std::string& content,
                  time_t mtime = kFileTime) {
    std::string path = temp.WriteFile("mirror/Data Set/" + relative, content);
    SetMtime(path, mtime);
    return path;
  }
  // The log is cleared first, so Lines() holds only this run's lines.
  bool Create() {
    log.Clear();
    return creator.CreateArchive({mirror});
  }
  std::vector<std::string> Lines() const { return Unstamped(log.Lines()); }
  // unzip -p writes the entry's bytes to standard output, which comes back as the entry's content.
  std::string Extract(const std::string& name) const {
    return RunCommand("unzip -p " + Quoted(Archive()) + " " + QuotedWord(name)).output;
  }

  TempDir temp;
  Settings settings;
  RecordingHost host;
  RunState state;
  LogBook log;
  ArchiveCreator creator;
  std::string mirror;
};

// The expected names show that a trailing slash on the folder changes nothing, that dateFormatting
// off gives day, month and year, that time digits come only together with the date, and that with
// dontCreateDir the date is joined to the folder itself. The path "/srv/Backup/C-Data" is expected
// to become srvBackupCData.
TEST(ScheduleArchiveName, FollowsTheNamingSettings) {
  const DayNumber now = FixedNow();
  struct Case {
    bool adddtm, dateFormatting, timestamp, dontCreateDir;
    std::string folder, expected;
  };
  const std::string digits = TimeDigits(now);
  const Case cases[] = {
      {true, true, false, false, "/arch", "/arch/srvBackupCData_20131214.zip"},
      {true, true, false, false, "/arch/", "/arch/srvBackupCData_20131214.zip"},
      {true, false, false, false, "/arch", "/arch/srvBackupCData_14122013.zip"},
      {true, true, true, false, "/arch", "/arch/srvBackupCData_20131214_" + digits + ".zip"},
      {false, true, true, false, "/arch", "/arch/srvBackupCData.zip"},
      // Without the subfolder name the archive lands beside the archive folder.
      {true, true, false, true, "/arch/", "/arch_20131214.zip"},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.addDateTimeToArchive = c.adddtm;
    settings.dateFormatting = c.dateFormatting;
    settings.addTimestamp = c.timestamp;
    settings.dontCreateDir = c.dontCreateDir;
    settings.autoArchiveFolder = c.folder;
    // On Windows "/" separates names as well, and the name is written with "\\".
    EXPECT_EQ(ArchiveFileName(settings, "/srv/Backup/C-Data", now), Native(c.expected)) << c.folder;
  }
  // The cast keeps std::isdigit from receiving a negative char, which is outside the range it
  // accepts.
  for (char c : digits) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << digits;
}

// Only the last suffix counts, so "d.tar.gz" matches and "c.gz.txt" does not. A dot in a folder
// name is ignored ("jpg/file", "dir.x/h.avi"). A name that is only a suffix, ".mp3", matches,
// while "gz" without a dot does not.
TEST(ScheduleStoredSuffixes, MatchTheExtensionWithoutRegardToCase) {
  for (const char* name :
       {"a.gif", "b.PNG", "c.Z", "d.tar.gz", "e.JPeG", "f.dvr-ms", "g.7zp", "dir.x/h.avi", ".mp3"})
    EXPECT_TRUE(IsStoredSuffix(name)) << name;
  for (const char* name : {"a.exe", "b.txt", "gz", "c.gz.txt", "d.zipx", "jpg/file", "e.tgz2"})
    EXPECT_FALSE(IsStoredSuffix(name)) << name;
}

// Besides the methods, this checks that hidden files and folders, an empty folder and a zero-byte
// file all get entries: seven files and four folders, eleven in all.
TEST_F(ScheduleArchive, PacksTheWholeTreeAsTheZipToolsExpect) {
  Put("a.txt", Text(100000));
  Put("photo.JPG", Text(50000));            // stored for its suffix, though it would deflate
  Put("noise.bin", RandomBytes(40000, 1));  // stored: deflate does not shrink it
  Put("zero.txt", "");
  Put(".hidden", Text(3000));
  Put("sub/deep/b.txt", Text(5000));
  // A single byte does not shrink under deflate, so this file is expected to be stored.
  Put(".hiddendir/c.txt", "c");
  temp.MakeDir("mirror/Data Set/empty");
  // Folder times are set only after every file is written, since writing into a folder updates its
  // modification time.
  for (const char* folder : {"sub", "sub/deep", "empty", ".hiddendir"})
    SetMtime(mirror + "/" + folder, kFileTime);

  ASSERT_TRUE(Create());
  const std::vector<std::string> expected = {
      "Creating archive " + Archive() + "..", "..root: " + Native(mirror + "/"), "..spec: *.*",
      "..ready  (" + FormatSize(FileSizeOf(Archive())) + ")."};
  EXPECT_EQ(Lines(), expected);

  // unzip -t checks each entry's CRC and exits with 0 only when all of them pass.
  CommandResult test = RunCommand("unzip -t " + Quoted(Archive()));
  EXPECT_EQ(test.status, 0) << test.output;
  EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;

  std::map<std::string, ZipEntry> entries = ListArchive(Archive());
  const std::map<std::string, std::string> methods = {
      {"a.txt", "defN"},       {"photo.JPG", "stor"},       {"noise.bin", "stor"},
      {"zero.txt", "stor"},    {".hidden", "defN"},         {"sub/", "stor"},
      {"sub/deep/", "stor"},   {"sub/deep/b.txt", "defN"},  {"empty/", "stor"},
      {".hiddendir/", "stor"}, {".hiddendir/c.txt", "stor"}};
  EXPECT_EQ(entries.size(), methods.size());
  for (const auto& [name, method] : methods) {
    ASSERT_TRUE(entries.count(name)) << name;
    EXPECT_EQ(entries[name].method, method) << name;
    // zipinfo reads the extended timestamp, which keeps the odd second.
    EXPECT_EQ(entries[name].time, LocalStamp(kFileTime)) << name;
  }
  EXPECT_EQ(Extract("sub/deep/b.txt"), Text(5000));
  EXPECT_EQ(Extract("noise.bin"), RandomBytes(40000, 1));

  // The extended timestamp keeps the odd second; nothing is encrypted.
  CommandResult details = RunCommand("zipinfo -v " + Quoted(Archive()));
  // Counts the UT lines; moving `at` one past each hit keeps find from returning the same hit
  // again. One stamp per entry, eleven in all, is expected.
  std::size_t stamps = 0, at = 0;
  while ((at = details.output.find("(UT extra field modtime): 2020 Jan 2 03:04:05 UTC", at)) !=
         std::string::npos) {
    ++stamps;
    ++at;
  }
  EXPECT_EQ(stamps, methods.size());
  EXPECT_EQ(details.output.find("file security status:                           encrypted"),
            std::string::npos);
}

// With "Don't create directory" the archived mirror is the target folder, which holds the
// versions folder: the archive holds the backup, not every file the runs kept.
TEST_F(ScheduleArchive, TheVersionsFolderIsNoPartOfTheArchive) {
  Put("a.txt", "a");
  Put(".ssh/id", "key");
  Put(".vaultwick-versions/2024-05-01 120000/a.txt", "kept");
  Put("old/.vaultwick-versions/x", "another item's");
  ASSERT_TRUE(Create());
  std::vector<std::string> names;
  for (const auto& [name, entry] : ListArchive(Archive())) names.push_back(name);
  // The versions folder is left out both at the top and below a subfolder, while "old/" keeps its
  // folder entry though its only content is gone. The map orders names bytewise, so ".ssh/" comes
  // before "a.txt".
  EXPECT_EQ(names, (std::vector<std::string>{".ssh/", ".ssh/id", "a.txt", "old/"}));
}

TEST_F(ScheduleArchive, LargeFilesStreamThroughTheSpillFile) {
  // 20 << 20 is 20,971,520 bytes of text and 17 << 20 is 17,825,792 random bytes; each must still
  // get its own method.
  Put("big.log", Text(20 << 20));
  Put("big.raw", RandomBytes(17 << 20, 7));
  ASSERT_TRUE(Create());
  CommandResult test = RunCommand("unzip -t " + Quoted(Archive()));
  EXPECT_EQ(test.status, 0) << test.output;
  std::map<std::string, ZipEntry> entries = ListArchive(Archive());
  EXPECT_EQ(entries["big.log"].method, "defN");
  EXPECT_EQ(entries["big.raw"].method, "stor");
}

// On top of the first archive, a newer file replaces its copy, an older one does not, a removed
// file keeps its entry, and a new folder brings both "added/" and its file.
TEST_F(ScheduleArchive, UpdateAddsNewAndNewerFilesAndKeepsGoneOnes) {
  Put("keep.txt", "old keep");
  Put("change.txt", "old change");
  Put("gone.txt", "gone");
  Put("older.txt", "first");
  // A file name whose bytes are no UTF-8 cannot be made on Windows.
  const bool posix = kSeparator == '/';
  if (posix) Put("latin-\xe5.txt", "not UTF-8");
  Put("utf8-\xc3\xa5.txt", "UTF-8");
  ASSERT_TRUE(Create());

  Put("change.txt", "new change", kFileTime + 60);
  Put("older.txt", "second", kFileTime - 3600);  // older than its copy: left alone
  if (posix) Put("latin-\xe5.txt", "still not UTF-8", kFileTime + 60);
  Put("utf8-\xc3\xa5.txt", "still UTF-8", kFileTime + 60);
  Put("added/new.txt", "new file");
  fs::remove(mirror + "/gone.txt");
  ASSERT_TRUE(Create());

  EXPECT_EQ(RunCommand("unzip -t " + Quoted(Archive())).status, 0);
  std::map<std::string, ZipEntry> entries = ListArchive(Archive());
  for (const char* name :
       {"keep.txt", "change.txt", "gone.txt", "older.txt", "added/", "added/new.txt"})
    EXPECT_TRUE(entries.count(name)) << name;
  EXPECT_EQ(Extract("change.txt"), "new change");
  EXPECT_EQ(Extract("older.txt"), "first");
  EXPECT_EQ(Extract("gone.txt"), "gone");
  EXPECT_EQ(Extract("added/new.txt"), "new file");
  EXPECT_EQ(Extract("utf8-\xc3\xa5.txt"), "still UTF-8");
  // On POSIX there are eight: the four plain files, the two encoded names, and "added/" with its
  // file. Without the name that is not UTF-8 there are seven.
  EXPECT_EQ(entries.size(), posix ? 8u : 7u);  // each name once
  // The skip comes after the checks, so they still run on Windows and the test is then marked
  // skipped.
  if (!posix) GTEST_SKIP() << "a file name whose bytes are no UTF-8 cannot be made on Windows";
}

TEST_F(ScheduleArchive, UpdateWithNothingNewLeavesTheArchiveAlone) {
  Put("a.txt", Text(2000));
  Put("sub/b.txt", "b");
  ASSERT_TRUE(Create());
  ASSERT_TRUE(Exists(Archive()));
  const vw::fs::FileStat before = StatOf(Archive());
  std::string bytes = ReadFile(Archive());

  ASSERT_TRUE(Create());
  const vw::fs::FileStat after = StatOf(Archive());
  // The same inode and the same bytes show that the second run neither rewrote nor replaced the
  // file, yet it still logs the ready line.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_TRUE(ReadFile(Archive()) == bytes);
  EXPECT_EQ(Lines().back(), "..ready  (" + FormatSize(FileSizeOf(Archive())) + ").");
}

TEST_F(ScheduleArchive, AnExistingFileThatIsNoArchiveIsReportedAndKept) {
  Put("a.txt", "a");
  struct Case {
    std::string content, error;
  };
  // A complete archive cut in half loses its directory at the end.
  temp.WriteFile("archive/whole.zip", "");
  // A real archive, zipped from the mirror that holds a.txt; its first half is the second case.
  std::string whole = settings.autoArchiveFolder + "/whole.zip";
  fs::remove(whole);
  RunCommand("cd " + Quoted(mirror) + " && zip -q -r " + Quoted(whole) + " .");
  std::string zipBytes = ReadFile(whole);
  const Case cases[] = {{"this is not an archive at all", "Not a zip archive"},
                        {zipBytes.substr(0, zipBytes.size() / 2), "Not a zip archive"}};
  for (const Case& c : cases) {
    // Each case puts its content at the expected archive path before the run. The run must fail
    // with the error and leave those bytes untouched.
    temp.WriteFile("archive/" + fs::path(Archive()).filename().string(), c.content);
    EXPECT_FALSE(Create());
    EXPECT_EQ(Lines().back(), "..error: " + c.error);
    EXPECT_TRUE(ReadFile(Archive()) == c.content);
  }
}

TEST_F(ScheduleArchive, AMissingArchiveFolderIsAnError) {
  Put("a.txt", "a");
  // The folder named here does not exist; the run must fail and must not create it.
  settings.autoArchiveFolder = temp / "no such folder";
  EXPECT_FALSE(Create());
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  // libzip's Windows back end looks for the archive before it makes its temporary file.
  EXPECT_EQ(lines[3], kSeparator == '/'
                          ? "..error: Failure to create temporary file: No such file or directory"
                          : "..error: Read error: No such file or directory");
  EXPECT_FALSE(fs::exists(settings.autoArchiveFolder));
}

// Files the archiver reads only while writing: stored ones, read after every file is deflated.
class ScheduleArchiveFault : public ScheduleArchive {
 protected:
  // Forty text files, text00 to text39, of 1000 to 1039 bytes, plus zz.jpg, which is stored for
  // its suffix and so, per the class comment, is opened only once writing starts.
  void MakeTree() {
    for (int i = 0; i < 40; ++i) Put("text" + IntToStrPad(2, i) + ".txt", Text(1000 + i));
    Put("zz.jpg", Text(4000));
  }
  // Every file newer than its copy in the archive.
  void ChangeTree() {
    // New content and a time ten seconds later, so an update must rewrite every entry.
    for (int i = 0; i < 40; ++i)
      Put("text" + IntToStrPad(2, i) + ".txt", Text(2000), kFileTime + 10);
    Put("zz.jpg", Text(100), kFileTime + 10);
  }
};

TEST_F(ScheduleArchiveFault, AFileThatVanishesFailsTheArchiveAndLeavesNone) {
  MakeTree();
  // onPump runs at each host refresh. Removing an absent file again does nothing, so only the
  // first call matters. Because zz.jpg is read only while writing, it is already gone when the
  // archiver opens it.
  host.onPump = [this] { fs::remove(mirror + "/zz.jpg"); };
  EXPECT_FALSE(Create());
  EXPECT_EQ(Lines().back(), "..error: Can't open file: No such file or directory (zz.jpg)");
  EXPECT_FALSE(fs::exists(Archive()));
  EXPECT_TRUE(fs::is_empty(settings.autoArchiveFolder));  // no temporary file left either
}

TEST_F(ScheduleArchiveFault, AFileThatCannotBeReadFailsTheArchive) {
  MakeTree();
  host.onPump = [this] {
    // Unlike the vanished file, a folder in its place is expected to fail on reading, not on
    // opening.
    fs::remove(mirror + "/zz.jpg");
    fs::create_directory(mirror + "/zz.jpg");
  };
  EXPECT_FALSE(Create());
  EXPECT_TRUE(fs::is_empty(settings.autoArchiveFolder));
  const std::string line = Lines().back(),
                    expected = "..error: Read error: Is a directory (zz.jpg)";
#ifdef _WIN32
  if (line != expected)
    GTEST_SKIP() << "known fault: libzip 1.7.3's Windows back end names a folder it cannot read "
                    "by an error number of its own (\""
                 << line << "\")";
#endif
  EXPECT_EQ(line, expected);
}

TEST_F(ScheduleArchiveFault, AnUnreadableFileFailsTheArchiveAsAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only";
#else
  // Root reads a file whatever its mode bits, so the check must run as another user, and only root
  // can switch to one.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  MakeTree();
  // Mode 0 takes every permission away from text05.txt.
  chmod((mirror + "/text05.txt").c_str(), 0);
  EXPECT_TRUE(AsNobody({temp.path(), temp / "mirror", mirror, settings.autoArchiveFolder}, [&] {
    return !Create() &&
           SameText(Lines().back(), "..error: Can't open file: Permission denied (text05.txt)") &&
           fs::is_empty(settings.autoArchiveFolder);
  }));
#endif
}

TEST_F(ScheduleArchiveFault, AnUnwritableArchiveFolderFailsTheArchiveAsAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  MakeTree();
  // Unlike the test above, the archive folder is not among the paths handed to AsNobody.
  EXPECT_TRUE(AsNobody({temp.path(), temp / "mirror", mirror}, [&] {
    return !Create() &&
           SameText(Lines().back(),
                    "..error: Failure to create temporary file: Permission denied") &&
           fs::is_empty(settings.autoArchiveFolder);
  }));
#endif
}

TEST_F(ScheduleArchiveFault, AFullDiskFailsTheUpdateAndKeepsTheEarlierArchive) {
#ifdef _WIN32
  GTEST_SKIP() << "no file size limit (setrlimit) on Windows to stand in for a full disk";
#else
  MakeTree();
  ASSERT_TRUE(Create());
  const std::string bytes = ReadFile(Archive());
  // Something new, so that the update has to write.
  Put("more.txt", RandomBytes(64 << 10, 3));
  // A file-size limit below the archive's size stands in for a full disk: writes fail.
  EXPECT_TRUE(InChild([&] {
    // Ignoring SIGXFSZ makes a write past the 16 KiB limit fail with EFBIG, "File too large",
    // instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 << 10, 16 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    return !Create() && SameText(Lines().back(), "..error: Write error: File too large");
  }));
  // The earlier archive keeps its bytes and is the folder's only entry, so nothing of the failed
  // update is left.
  EXPECT_TRUE(ReadFile(Archive()) == bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(settings.autoArchiveFolder), {}), 1);
#endif
}

// Runs `act` once, at the first refresh while deflating, or at the first refresh past half
// way (deflating counts for the first half): then libzip is writing the archive.
void ActOnce(RecordingHost& host, bool whileWriting, std::function<void()> act) {
  // `done` lives inside the lambda, which is mutable so the flag can be set, and stops act from
  // running twice. With whileWriting, refreshes whose last file-bar position is below 50 are
  // passed over. host is captured by reference and must outlive the run.
  host.onPump = [&host, whileWriting, act, done = false]() mutable {
    if (done || (whileWriting && host.filePositions.back() < 50)) return;
    done = true;
    act();
  };
}

TEST_F(ScheduleArchiveFault, AnAbortStopsANewArchiveAndLeavesNone) {
  MakeTree();
  for (bool whileWriting : {false, true}) {
    // An abort stays set after a run, so it is cleared before each pass.
    state.abort = false;
    ActOnce(host, whileWriting, [this] { state.RequestAbort(AbortCause::User); });
    EXPECT_FALSE(Create()) << whileWriting;
    EXPECT_EQ(Lines().back(), "..error: Operation cancelled") << whileWriting;
    EXPECT_TRUE(fs::is_empty(settings.autoArchiveFolder)) << whileWriting;
  }
}

TEST_F(ScheduleArchiveFault, AnExceptionIsReportedAndLeavesNothingBehind) {
  MakeTree();
  for (bool existing : {false, true}) {
    std::string before;
    if (existing) {
      // The throwing callback that ActOnce left from the earlier passes would fire during this
      // good run, so it is removed first.
      host.onPump = nullptr;
      ASSERT_TRUE(Create());
      before = ReadFile(Archive());
      // Newer files give the update work to do while the callback throws.
      ChangeTree();
    }
    for (bool whileWriting : {false, true}) {
      ActOnce(host, whileWriting, [] { throw std::runtime_error("out of luck"); });
      EXPECT_FALSE(Create()) << whileWriting;
      EXPECT_EQ(Lines().back(), "..error on creating archive file") << whileWriting;
      // With no earlier archive the folder must end up empty; with one, that archive must be the
      // only entry and keep its bytes.
      EXPECT_EQ(fs::exists(Archive()), existing) << whileWriting;
      EXPECT_TRUE(!existing || ReadFile(Archive()) == before) << whileWriting;
      EXPECT_EQ(std::distance(fs::directory_iterator(settings.autoArchiveFolder), {}),
                existing ? 1 : 0)
          << whileWriting;
    }
  }
}

TEST_F(ScheduleArchiveFault, AFailedUpdateLeavesTheEarlierArchiveAsItWas) {
  MakeTree();
  ASSERT_TRUE(Create());
  std::string bytes = ReadFile(Archive());
  ChangeTree();

  // Every refresh requests an abort; the earlier archive must keep its bytes.
  host.onPump = [this] { state.RequestAbort(AbortCause::User); };
  EXPECT_FALSE(Create());
  EXPECT_EQ(Lines().back(), "..error: Operation cancelled");
  EXPECT_TRUE(ReadFile(Archive()) == bytes);

  // Cleared, so that the second failure comes from the missing file and not from the abort.
  state.abort = false;
  host.onPump = [this] { fs::remove(mirror + "/zz.jpg"); };
  EXPECT_FALSE(Create());
  EXPECT_EQ(Lines().back(), "..error: Can't open file: No such file or directory (zz.jpg)");
  EXPECT_TRUE(ReadFile(Archive()) == bytes);
  // The first entry the folder lists must be the archive itself.
  EXPECT_EQ(fs::directory_iterator(settings.autoArchiveFolder)->path(), Archive());
}

TEST_F(ScheduleArchiveFault, ProgressReachesTheFileBarEveryTwentiethEvent) {
  MakeTree();
  ASSERT_TRUE(Create());
  ASSERT_FALSE(host.filePositions.empty());
  // Captions and positions arrive in pairs, one pair per host refresh, which ties the number of
  // positions to the number of pumps.
  EXPECT_EQ(host.filePositions.size(), host.fileCaptions.size());
  EXPECT_EQ(static_cast<std::size_t>(host.pumps), host.filePositions.size());
  for (int position : host.filePositions) {
    EXPECT_GE(position, 0);
    EXPECT_LE(position, 100);
  }
  // Sorted ascending means the bar never moves back, from deflating through to writing.
  EXPECT_TRUE(std::is_sorted(host.filePositions.begin(), host.filePositions.end()));
  // 41 deflating events and 41 writing events at the least: four refreshes.
  EXPECT_GE(host.pumps, 4);
}

}  // namespace
}  // namespace vw::testing
