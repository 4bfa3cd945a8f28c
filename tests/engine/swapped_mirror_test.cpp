// The backup folder swapped or moved while a run works in it: the run keeps to the folders it
// opened at its start, so nothing outside its mirror changes, and it ends as failed instead of
// "Backup ready".
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "versions_fixture.h"

namespace vw {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using vw::testing::EngineFixture;
using vw::testing::ReadFile;
using vw::testing::TreeOf;
namespace stdfs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// Fewer under wine, where every file costs far more; enough for each pass to pump twice.
#ifdef _WIN32
constexpr int kFilesPerFolder = 30;
#else
constexpr int kFilesPerFolder = 60;
#endif

// Entries of `before` that are missing or changed in `after`, and entries added.
int Differences(const Tree& before, const Tree& after) {
  int differ = 0;
  for (const auto& [path, content] : before) {
    const auto found = after.find(path);
    if (found == after.end() || found->second != content) ++differ;
  }
  for (const auto& entry : after) differ += before.count(entry.first) == 0 ? 1 : 0;
  return differ;
}

// An item whose first run backed up three folders; since then "gone" left the source and
// every file of "change" grew, so the deletion pass and the copy pass each have work.
struct SwapFixture : EngineFixture {
  explicit SwapFixture(bool versions) {
    settings.synchronize = true;
    settings.keepVersionsDays = versions ? 7 : 0;
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const std::string name = std::to_string(i) + ".txt";
      for (const char* folder : {"keep/", "change/", "gone/"})
        temp.WriteFile(std::string("src/") + folder + name, "old " + name);
    }
    EXPECT_TRUE(RunBackup());
    stdfs::remove_all(source + "/gone");
    for (int i = 0; i < kFilesPerFolder; ++i)
      temp.WriteFile("src/change/" + std::to_string(i) + ".txt", "grown copy " + std::to_string(i));
    // Someone else's folder laid out as the mirror is, which a pass led there would change.
    for (const auto& [path, content] : TreeOf(Mirror()))
      if (content != "<dir>") temp.WriteFile("outside/" + path, "outside's own " + path);
    ClearLog();
  }

  // The mirror moved away and a link to `to` put in its place.
  void Swap(const std::string& to) {
    ASSERT_EQ(fs::RenamePath(Mirror(), temp / "moved-mirror", fs::RenameMode::NoReplace), 0);
    ASSERT_TRUE(links.Plant(to, Mirror()));
  }

  RunOutcome Run() {
    engine.SetElapsedClock([calls = 0]() mutable { return calls++ == 0 ? 0.0 : 142.0; });
    host.onPump = [this] {
      if (onPump) onPump();
    };
    return engine.Run(source, source, target);
  }

  bool LastLineIs(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return !lines.empty() && lines.back() == line;
  }

  testing::LinkPlanter links;
};

enum class SwapAt { BeforeThePasses, InTheDeletionPass, InTheCopyPass };

TEST(SwappedMirrorTest, AMirrorSwappedForALinkLeadsNoPassOutside) {
  const struct {
    const char* name;
    SwapAt at;
  } moments[] = {{"before the passes", SwapAt::BeforeThePasses},
                 {"in the deletion pass", SwapAt::InTheDeletionPass},
                 {"in the copy pass", SwapAt::InTheCopyPass}};
  for (const bool versions : {true, false}) {
    for (const bool toSource : {false, true}) {
      for (const auto& moment : moments) {
        SCOPED_TRACE(std::string(versions ? "versions on, " : "versions off, ") +
                     (toSource ? "link to the source, " : "link outside, ") + moment.name);
        auto f = std::make_unique<SwapFixture>(versions);
        const std::string outside = f->temp / "outside";
        const std::string linkTo = toSource ? f->source : outside;
        const Tree outsideBefore = TreeOf(outside), sourceBefore = TreeOf(f->source);
        // The review lets events run before either pass starts; each pass once it is at work.
        f->settings.showChanged = moment.at == SwapAt::BeforeThePasses;
        f->host.changesAnswers = {ChangesAnswer::Continue};
        const std::string stepLine = moment.at == SwapAt::InTheDeletionPass
                                         ? "Checking for files to delete from backup.."
                                         : "Checking for new and changed files..";
        bool swapped = false;
        f->onPump = [&] {
          if (swapped || (moment.at != SwapAt::BeforeThePasses && !f->LastLineIs(stepLine))) return;
          swapped = true;
          f->Swap(linkTo);
        };
        const RunOutcome outcome = f->Run();
        ASSERT_TRUE(swapped);
        EXPECT_EQ(Differences(outsideBefore, TreeOf(outside)), 0);
        EXPECT_EQ(Differences(sourceBefore, TreeOf(f->source)), 0);
        EXPECT_EQ(outcome.verdict, RunVerdict::Failed);
        EXPECT_THAT(f->Lines(), Contains("..backup folder [" + f->Mirror() +
                                         "] was moved or replaced.. Stopping."));
        EXPECT_THAT(f->Lines(), Not(Contains(HasSubstr("Backup ready ("))));
      }
    }
  }
}

// A target renamed away while the copy pass replaces files: every old copy replaced is kept,
// and the run fails instead of reporting the files copied into a folder no longer there.
TEST(SwappedMirrorTest, ATargetThatDisappearsMidRunFailsTheRun) {
  SwapFixture f(true);
  const std::string moved = f.temp / "moved-target";
  // Some files are copied (their old copies kept) before the target goes.
  int pumps = 0;
  f.onPump = [&] {
    if (f.LastLineIs("Checking for new and changed files..") && ++pumps == 2) {
      ASSERT_EQ(fs::RenamePath(f.target, moved, fs::RenameMode::NoReplace), 0);
    }
  };
  const RunOutcome outcome = f.Run();
  ASSERT_TRUE(stdfs::exists(moved));
  EXPECT_EQ(outcome.verdict, RunVerdict::Failed);
  EXPECT_THAT(f.Lines(),
              Contains("..backup folder [" + f.Mirror() + "] was moved or replaced.. Stopping."));
  EXPECT_THAT(f.Lines(), Not(Contains(HasSubstr("Backup ready ("))));
  // Each new copy in the moved mirror stands beside its kept old copy.
  const std::string mirror = moved + "/" + stdfs::path(f.Mirror()).filename().string();
  const std::string versions =
      moved + "/.vaultwick-versions/" + stdfs::path(f.Mirror()).filename().string();
  Tree kept;
  if (stdfs::is_directory(versions))
    for (const auto& run : stdfs::directory_iterator(versions))
      for (const auto& [path, content] : TreeOf(run.path().string())) kept[path] = content;
  for (int i = 0; i < kFilesPerFolder; ++i) {
    const std::string name = "change/" + std::to_string(i) + ".txt";
    if (ReadFile(mirror + "/" + name) != "old " + std::to_string(i) + ".txt") {
      EXPECT_EQ(kept[name], "old " + std::to_string(i) + ".txt") << name;
    }
  }
}

}  // namespace
}  // namespace vw
