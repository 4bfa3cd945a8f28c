// A run never reaches outside its mirror: links inside the backup are never followed, the
// working folder must be a real folder, the target is resolved once, and folders laid out
// so that a run would delete or nest what it must keep end the run before anything happens.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/host_shell.h"
#include "engine/backup_folders.h"
#include "engine/build_file_list.h"
#include "engine/mirror_writer.h"
#include "engine_fixture.h"

namespace vw {
namespace {

using ::testing::Contains;
using vw::testing::Exists;
using vw::testing::kSeparator;
using vw::testing::kWineKeepsHostLinks;
using vw::testing::MirrorNameOf;
using vw::testing::ReadFile;
using vw::testing::UnderWine;

namespace fs = std::filesystem;

class MirrorSafetyTest : public ::testing::Test, public testing::EngineFixture {
 public:
  bool Has(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  void SetItem(const std::string& from, const std::string& to) {
    source = from;
    target = to;
    settings.backupList = {BackupItem({source, target, "Manual", "0:0:0"}, "")};
  }
  // A folder outside the backup with a read-only file and what looks like a copy's leftover.
  std::string MakeVictim() {
    const std::string victim = temp.MakeDir("victim");
    testing::SetModeOf(temp.WriteFile("victim/data.txt", "victim's own"), 0444);
    temp.WriteFile("victim/.~vaultwick-part-abcdefgh", "victim's half file");
    temp.WriteFile("victim/file.txt", "victim's file");
    return victim;
  }
  void ExpectVictimUntouched(const std::string& victim) {
    EXPECT_EQ(ReadFile(victim + "/data.txt"), "victim's own");
    EXPECT_EQ(ReadFile(victim + "/.~vaultwick-part-abcdefgh"), "victim's half file");
    EXPECT_EQ(ReadFile(victim + "/file.txt"), "victim's file");
    EXPECT_FALSE(Exists(victim + "/new.txt"));
  }
  // Links planted where the run must meet them (under wine by the host, removed at the end).
  bool Plant(const std::string& to, const std::string& at) { return links.Plant(to, at); }

  testing::LinkPlanter links;
};

TEST_F(MirrorSafetyTest, LinksInsideTheBackupAreReplacedNeverFollowed) {
  for (bool synchronize : {true, false}) {
    SCOPED_TRACE(synchronize ? "synchronize" : "no synchronize");
    settings.synchronize = synchronize;
    const std::string victim = MakeVictim();
    fs::create_directories(Mirror());
    ASSERT_TRUE(Plant(victim, Mirror() + "/x"));
    ASSERT_TRUE(Plant(victim + "/file.txt", Mirror() + "/f.txt"));
    temp.WriteFile("src/x/data.txt", "new data");
    temp.WriteFile("src/x/new.txt", "new");
    temp.WriteFile("src/f.txt", "mine");

    const bool succeeded = RunBackup();
    ExpectVictimUntouched(victim);
    if (!UnderWine()) {
      EXPECT_TRUE(succeeded);
      EXPECT_TRUE(S_ISDIR(testing::StatOf(Mirror() + "/x").st_mode));
      EXPECT_EQ(ReadFile(Mirror() + "/x/data.txt"), "new data");
      EXPECT_EQ(ReadFile(Mirror() + "/x/new.txt"), "new");
      EXPECT_TRUE(S_ISREG(testing::StatOf(Mirror() + "/f.txt").st_mode));
      EXPECT_EQ(ReadFile(Mirror() + "/f.txt"), "mine");
    }
    links.RemoveAll();
    fs::remove_all(Mirror());
    testing::SetModeOf(victim + "/data.txt", 0644);  // Windows removes no read-only file
    fs::remove_all(victim);
  }
  if (UnderWine()) GTEST_SKIP() << kWineKeepsHostLinks;
}

TEST_F(MirrorSafetyTest, TheBackupListingNeverWalksALinkedFolder) {
  fs::create_directories(Mirror());
  temp.WriteFile("elsewhere/bin/tool", "a tool");
  ASSERT_TRUE(Plant(temp / "elsewhere", Mirror() + "/usr"));
  FileInventory list;
  InventoryOptions options;
  options.followLinks = false;
  BuildFileList(list, Mirror(), options);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.RelativePath(0), "usr");
  EXPECT_TRUE(S_ISLNK(list.Attributes(0)));
}

TEST_F(MirrorSafetyTest, AWorkingFolderThatIsALinkFailsTheRunAndTouchesNothing) {
  const std::string victim = MakeVictim();
  temp.WriteFile("src/data.txt", "new data");
  temp.WriteFile("src/new.txt", "new");
  ASSERT_TRUE(Plant(victim, Mirror()));
  EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Failed);
  EXPECT_EQ(Lines().back(),
            "Backup folder [" + Mirror() + "] is a link or a file, not a folder.. Skipping.");
  ExpectVictimUntouched(victim);
}

// A link planted at the working folder's name after the run opened its target (the mirror was
// not there yet): the writer refuses it, leaves it in place and writes nothing through it.
TEST_F(MirrorSafetyTest, AWriterRefusesAWorkingFolderThatIsALink) {
  const std::string victim = MakeVictim();
  EngineContext context{settings, log, host, state};
  BackupFoldersOpening opened = BackupFolders::Open(target, MirrorNameOf(source));
  ASSERT_TRUE(opened.folders);
  ASSERT_TRUE(Plant(victim, Mirror()));
  for (const bool synchronize : {true, false}) {
    SCOPED_TRACE(synchronize ? "synchronize" : "no synchronize");
    settings.synchronize = synchronize;
    MirrorWriter writer(context, &*opened.folders, source);
    EXPECT_FALSE(writer.Open("").ok());
    EXPECT_FALSE(writer.Open("x/").ok());
  }
  EXPECT_EQ(testing::LinkTextOf(Mirror()), victim);
  ExpectVictimUntouched(victim);
  EXPECT_FALSE(Exists(victim + "/x"));
}

// A link where a file goes (to a folder, which a followed look would take for one to clear
// away) is no folder: it stays for the copy to replace, and nothing behind it is touched.
TEST_F(MirrorSafetyTest, MakingWayForAFileNeverFollowsALinkAtItsName) {
  const std::string victim = MakeVictim();
  const std::string file = temp.WriteFile("src/f", "mine");
  fs::create_directories(Mirror());
  EngineContext context{settings, log, host, state};
  BackupFoldersOpening opened = BackupFolders::Open(target, MirrorNameOf(source));
  ASSERT_TRUE(opened.folders);
  for (const bool synchronize : {true, false}) {
    SCOPED_TRACE(synchronize ? "synchronize" : "no synchronize");
    settings.synchronize = synchronize;
    ASSERT_TRUE(Plant(victim, Mirror() + "/f"));
    MirrorWriter writer(context, &*opened.folders, source);
    const Result<MirrorWriter::OpenedFolder> folder = writer.Open("");
    ASSERT_TRUE(folder.ok());
    EXPECT_TRUE(writer.ClearForFile(folder.value().fd, "f", "f", Mirror() + "/f"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(testing::LinkTextOf(Mirror() + "/f"), victim);
    const bool copied = FastCopyFileAt(file, folder.value().fd, "f", Mirror() + "/f", {}).copied;
    ExpectVictimUntouched(victim);
    if (UnderWine()) {
      links.RemoveAll();
      continue;
    }
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadFile(Mirror() + "/f"), "mine");
    fs::remove(Mirror() + "/f");
  }
  if (UnderWine()) GTEST_SKIP() << kWineKeepsHostLinks;
}

// "link/.." names one folder as text and another on disk: the run uses the one on disk for
// every pass, so the second run finds its own copies and copies nothing.
TEST_F(MirrorSafetyTest, ATargetTypedThroughALinkIsResolvedOnce) {
#ifdef _WIN32
  GTEST_SKIP()
      << "Windows resolves \"..\" in a path by its text: link\\.. is the link's own folder";
#endif
  const std::string physical = temp.MakeDir("disk/backups");
  temp.MakeDir("disk/backups/inner");
  ASSERT_TRUE(Plant(physical + "/inner", temp / "link"));
  SetItem(source, temp / "link/..");
  temp.WriteFile("src/a.txt", "a");
  ASSERT_TRUE(RunBackup());
  const std::string mirror = physical + kSeparator + fs::path(Mirror()).filename().string();
  EXPECT_THAT(Lines(), Contains("Generating backup file list [" + mirror + "].."));
  EXPECT_EQ(ReadFile(mirror + "/a.txt"), "a");
  ClearLog();
  ASSERT_TRUE(RunBackup());
  EXPECT_FALSE(Has("..1/1 files copied"));
}

struct LayoutCase {
  const char* name;
  bool dontCreateDir;
  // Sets the item up (SetItem) and adds any other rows; gives the expected line.
  std::function<std::string(MirrorSafetyTest&)> setUp;
};

TEST_F(MirrorSafetyTest, OverlappingFoldersEndTheRunBeforeAnythingIsDeleted) {
  auto mirrorOf = [](const std::string& targetFolder, const std::string& from) {
    return targetFolder + kSeparator + MirrorNameOf(from);
  };
  const LayoutCase cases[] = {
      {"target holds the source", true,
       [](MirrorSafetyTest& t) {
         t.SetItem(t.temp / "tree/photos", t.temp / "tree");
         return "Backup folder [" + t.temp / "tree" + "] contains source folder [" +
                t.temp / "tree/photos" + "].. Skipping.";
       }},
      {"source . with an empty mirror name", false,
       [](MirrorSafetyTest& t) {
         fs::current_path(t.temp / "tree/photos");
         t.SetItem(".", t.temp / "tree");
         return "Backup folder [" + t.temp / "tree" + "] contains source folder [" +
                t.temp / "tree/photos" + "].. Skipping.";
       }},
      {"target inside the source", false,
       [&](MirrorSafetyTest& t) {
         t.SetItem(t.temp / "tree", t.temp / "tree/photos");
         return "Backup folder [" + mirrorOf(t.temp / "tree/photos", t.temp / "tree") +
                "] lies inside source folder [" + t.temp / "tree" + "].. Skipping.";
       }},
      {"working folder is the source", true,
       [](MirrorSafetyTest& t) {
         t.SetItem(t.temp / "tree", t.temp / "tree");
         return "Backup folder [" + t.temp / "tree" + "] is the source folder.. Skipping.";
       }},
      {"two sources share one mirror name", false,
       [&](MirrorSafetyTest& t) {
         t.temp.MakeDir("tree/a-b");
         t.temp.MakeDir("tree/ab");
         t.SetItem(t.temp / "tree/ab", t.temp / "backup");
         t.settings.backupList.push_back(
             BackupItem({t.temp / "tree/a-b", t.temp / "backup", "Manual", "0:0:0"}, ""));
         const std::string shared = mirrorOf(t.temp / "backup", t.temp / "tree/ab");
         return "Backup folder [" + shared + "] overlaps backup folder [" + shared +
                "] of another item.. Skipping.";
       }},
  };
  const fs::path cwd = fs::current_path();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp / "tree");
    fs::remove_all(temp / "backup");
    temp.WriteFile("tree/photos/p.jpg", "photo");
    temp.WriteFile("tree/other.txt", "not in any source");
    temp.MakeDir("backup");
    settings.dontCreateDir = c.dontCreateDir;
    const std::string line = c.setUp(*this);
    ClearLog();
    EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Failed);
    EXPECT_EQ(Lines().back(), line);
    // Nothing deleted, nothing nested: the two files are all there is.
    EXPECT_EQ(ReadFile(temp / "tree/photos/p.jpg"), "photo");
    EXPECT_EQ(ReadFile(temp / "tree/other.txt"), "not in any source");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "tree"))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    fs::current_path(cwd);
  }
}

TEST_F(MirrorSafetyTest, AMirrorNameNoFolderCanHaveFailsTheRun) {
  const std::string deep =
      temp.MakeDir("src/" + std::string(150, 'a') + "/" + std::string(150, 'b'));
  temp.WriteFile(deep.substr(temp.path().size() + 1) + "/f.txt", "f");
  SetItem(deep, target);
  const std::string name = MirrorNameOf(deep);
  EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Failed);
  EXPECT_EQ(Lines().back(), "Backup folder name " + name + " is longer than 255 bytes.. Skipping.");
}

// Mirror folders take their source folder's bits (and, as root, owner), also in a backup made
// before; a change of bits alone reaches the copy; root keeps owners and set-ID bits.
TEST_F(MirrorSafetyTest, TheMirrorIsNoWiderThanItsSource) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits but read-only, and no owner IDs";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files for others";
  auto mode = [](const std::string& path) { return testing::StatOf(path).st_mode & 07777; };
  temp.WriteFile("src/private/secret.txt", "s");
  temp.WriteFile("src/shared/open.txt", "o");
  const std::string theirs = temp.WriteFile("src/theirs.txt", "t");
  const std::string tool = temp.WriteFile("src/tool", "#!");
  chmod(source.c_str(), 0750);
  chmod((source + "/private").c_str(), 0700);
  chmod((source + "/private/secret.txt").c_str(), 0600);
  chmod((source + "/shared").c_str(), 0755);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  chmod(theirs.c_str(), 0640);
  chmod(tool.c_str(), 04755);
  ASSERT_TRUE(RunBackup());
  EXPECT_EQ(mode(Mirror()), 0750u);
  EXPECT_EQ(mode(Mirror() + "/private"), 0700u);
  EXPECT_EQ(mode(Mirror() + "/private/secret.txt"), 0600u);
  EXPECT_EQ(mode(Mirror() + "/shared"), 0755u);
  EXPECT_EQ(testing::StatOf(Mirror() + "/theirs.txt").st_uid, 65534u);
  EXPECT_EQ(testing::StatOf(Mirror() + "/theirs.txt").st_gid, 65534u);
  EXPECT_EQ(mode(Mirror() + "/tool"), 04755u);

  // Made private later: the backup follows without a copy.
  chmod((source + "/shared").c_str(), 0700);
  chmod((source + "/shared/open.txt").c_str(), 0600);
  ClearLog();
  ASSERT_TRUE(RunBackup());
  EXPECT_FALSE(Has("..1/1 files copied"));
  EXPECT_EQ(mode(Mirror() + "/shared"), 0700u);
  EXPECT_EQ(mode(Mirror() + "/shared/open.txt"), 0600u);
#endif
}

TEST_F(MirrorSafetyTest, ACopyOwnedBySomeoneElseLosesItsSetIdBits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no set-ID bits and no switching to another user's ID";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  chmod(temp.WriteFile("src/tool", "#!").c_str(), 06755);  // root's
  const bool ok = testing::AsNobody({temp.path(), source, target, data}, [this] {
    if (!RunBackup()) return false;
    const struct stat copy = testing::StatOf(Mirror() + "/tool");
    return ReadFile(Mirror() + "/tool") == "#!" && copy.st_uid == 65534 &&
           (copy.st_mode & 07777) == 0755;
  });
  EXPECT_TRUE(ok);
#endif
}

// The source reaches the target through a link: the source listing leaves the backup out,
// so the backup is not copied into itself once more on every run.
TEST_F(MirrorSafetyTest, TheSourceListingNeverEntersTheWorkingFolder) {
  temp.WriteFile("src/a.txt", "a");
  ASSERT_TRUE(Plant(target, source + "/to-target"));
  for (int run = 0; run < 3; ++run) ASSERT_TRUE(RunBackup());
  const std::string name = fs::path(Mirror()).filename().string();
  EXPECT_EQ(ReadFile(Mirror() + "/a.txt"), "a");
  EXPECT_FALSE(Exists(Mirror() + "/to-target/" + name));
}

}  // namespace
}  // namespace vw
