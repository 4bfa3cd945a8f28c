// How a run ends: the outcome built from what its steps and passes reported, and the last
// lines that tell the same.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "settings/ini_file.h"

namespace vw {
namespace {

using ::testing::ElementsAre;
using vw::testing::EngineFixture;

// One way a run can end: setUp alters a fresh fixture before the run, and reachedEnd is whether
// the run got to its end, so a declined prompt does not while a cancelled review does.
struct OutcomeCase {
  const char* name;
  std::function<void(EngineFixture&)> setUp;
  RunVerdict verdict;
  bool reachedEnd;
};

// Pressed from inside the first file copy (its first progress report lets events run).
void AbortDuringTheCopy(EngineFixture& f, AbortCause cause) {
  // A 1 MiB file in the item's source folder, so its copy reports progress.
  f.temp.WriteFile("src/sub/big.bin", std::string(1 << 20, 'b'));
  // Makes the copy's next progress report pump events, which runs the abort below.
  f.state.copyProgressPump.DueOnNextCall();
  // The cause decides the verdict: the user's Abort ends it as EndedByUser, a system one such as
  // log-off as Failed.
  f.onPump = [&f, cause] { f.state.RequestAbort(cause); };
}

// Every write fails with ENOSPC, so the copy fails while the run still reaches its end.
const CopyIo kFullDisk{[](int, const void*, std::size_t) -> ssize_t {
  errno = ENOSPC;
  return -1;
}};

TEST(RunOutcomeTest, EveryWayARunCanEnd) {
  const OutcomeCase cases[] = {
      {"clean", [](EngineFixture&) {}, RunVerdict::Succeeded, true},
      {"write fails", [](EngineFixture& f) { f.engine.SetCopyIo(&kFullDisk); },
       RunVerdict::CompletedWithErrors, true},
      {"archive fails",
       [](EngineFixture& f) {
         f.settings.autoArchive = true;
         f.settings.autoArchiveFolder = f.temp.MakeDir("archives");
         // The first action is the archiving and fails here; the second, left empty, is the
         // removal of old archives.
         f.engine.SetAfterBackupActions(
             {[](const std::vector<std::string>&) { return false; }, {}});
       },
       RunVerdict::CompletedWithErrors, true},
      {"old archives not removed",
       [](EngineFixture& f) {
         // The archive succeeds, but the removal of old archives, the second action, fails.
         f.settings.autoArchive = f.settings.removeOld = true;
         f.settings.autoArchiveFolder = f.temp.MakeDir("archives");
         f.engine.SetAfterBackupActions(
             {[](const std::vector<std::string>&) { return true; }, [] { return false; }});
       },
       RunVerdict::CompletedWithErrors, true},
      {"archive folder missing",
       [](EngineFixture& f) {
         f.settings.autoArchive = true;
         // The folder is never made, so archiving has nowhere to go.
         f.settings.autoArchiveFolder = f.temp / "none";
       },
       RunVerdict::CompletedWithErrors, true},
      {"review cancelled", [](EngineFixture& f) { f.settings.showChanged = true; },
       RunVerdict::EndedByUser, true},
      {"prompt declined", [](EngineFixture& f) { f.settings.promptBefore = true; },
       RunVerdict::EndedByUser, false},
      {"free space: abort answered Yes",
       [](EngineFixture& f) {
         f.settings.promptSpace = true;
         // A limit no disk here meets triggers the free-space prompt, and the scripted Yes answers
         // it by aborting.
         f.settings.spaceLimit = WholeNumberSetting("999999999999");
         f.host.confirmAnswers = {true};
       },
       RunVerdict::EndedByUser, false},
      {"Abort button", [](EngineFixture& f) { AbortDuringTheCopy(f, AbortCause::User); },
       RunVerdict::EndedByUser, true},
      {"log-off", [](EngineFixture& f) { AbortDuringTheCopy(f, AbortCause::System); },
       RunVerdict::Failed, true},
      {"source missing", [](EngineFixture& f) { std::filesystem::remove_all(f.source); },
       RunVerdict::Failed, false},
      {"target missing", [](EngineFixture& f) { std::filesystem::remove_all(f.target); },
       RunVerdict::Failed, false},
      {"exception",
       [](EngineFixture& f) {
         f.settings.autoArchive = true;
         f.settings.autoArchiveFolder = f.temp.MakeDir("archives");
         // An exception from the archive action fails the run and keeps it from reaching its end.
         f.engine.SetAfterBackupActions({[](const std::vector<std::string>&) -> bool {
                                           throw std::runtime_error("disk gone");
                                         },
                                         {}});
       },
       RunVerdict::Failed, false},
      {"another run active", [](EngineFixture& f) { f.state.running = true; },
       RunVerdict::NotStarted, false},
  };
  // A fixed earlier stamp given to the item, so a stamp put back can be told from a new one.
  const std::string before = DateTimeToText(EncodeDateTime({2025, 1, 2, 3, 4, 5, 0}));
  for (const OutcomeCase& c : cases) {
    // A fresh fixture for each case, so no case's settings, files or hooks reach the next.
    auto f = std::make_unique<EngineFixture>();
    f->temp.WriteFile("src/sub/a.txt", "a");
    // The item's source is its subfolder, so that "source missing" can take it away.
    f->source += "/sub";
    f->settings.backupList = {BackupItem({f->source, f->target, "Manual", "0:0:0"}, before)};
    int saves = 0;
    // Counts each save of the backup times to the settings file.
    f->store.SetBackupTimesSavedHook([&saves] { ++saves; });
    c.setUp(*f);
    f->engine.SetElapsedClock([] { return 0.0; });
    // The host's pump forwards to the fixture's onPump, which only the abort cases set.
    f->host.onPump = [&f] {
      if (f->onPump) f->onPump();
    };
    const RunOutcome outcome = f->engine.Run(f->source, f->source, f->target);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.name;
    EXPECT_EQ(outcome.reachedEnd, c.reachedEnd) << c.name;

    // A failed run did not back the item up: its stamp goes back, in memory and in the file
    // (one more save). Every other run that began keeps the stamp it was given.
    const std::string stamp = f->settings.backupList[0].LastBackupText();
    const bool failed = c.verdict == RunVerdict::Failed;
    const bool started = c.verdict != RunVerdict::NotStarted;
    EXPECT_EQ(stamp == before, failed || !started) << c.name << ": " << stamp;
    // A run that began saves once for its stamp and a failed one once more to put it back; a run
    // that never started saves nothing.
    EXPECT_EQ(saves, started ? (failed ? 2 : 1) : 0) << c.name;
    if (started) {
      // The row in the file matches the item in memory, whichever stamp it now holds.
      EXPECT_EQ(
          IniFile(f->store.SettingsFilePath()).ReadWholeString(kSettingsSection, "source0", ""),
          FormatBackupRow(f->settings.backupList[0]))
          << c.name;
    }
  }
}

class RunEndLinesTest : public ::testing::Test, public EngineFixture {
 protected:
  // Returns the last n lines, or all of them when there are fewer; the min keeps the iterator
  // inside the vector.
  std::vector<std::string> Tail(std::size_t n) const {
    std::vector<std::string> lines = Lines();
    return std::vector<std::string>(lines.end() - static_cast<long>(std::min(n, lines.size())),
                                    lines.end());
  }
};

TEST_F(RunEndLinesTest, AbortDuringTheListingSaysSo) {
  temp.WriteFile("src/a.txt", "a");
  // The Abort button is pressed as the run stamps its item, before the trees are listed.
  store.SetBackupTimesSavedHook([this] { state.RequestAbort(AbortCause::User); });
  EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::EndedByUser);
  // Cleared so the fixture's later saves are not aborted.
  store.SetBackupTimesSavedHook(nullptr);
  EXPECT_THAT(Tail(2),
              ElementsAre("Generating source file list [" + source + "]..", "..Aborted by user."));
  // No mirror folder was made.
  EXPECT_NE(access(Mirror().c_str(), F_OK), 0);
}

TEST_F(RunEndLinesTest, AnInterruptedLastFileSaysItWasInterrupted) {
  const std::string big = temp.WriteFile("src/big.bin", std::string(1 << 20, 'b'));
  for (bool skip : {true, false}) {
    settings.skipExceptions = skip;
    // Clears the abort left by the previous round.
    state.abort = false;
    // The copy's next progress report pumps events, and the pump aborts.
    state.copyProgressPump.DueOnNextCall();
    onPump = [this] { state.RequestAbort(AbortCause::User); };
    ClearLog();
    // RunBackup still returns true: the interruption shows only in the lines checked below.
    EXPECT_TRUE(RunBackup());
    EXPECT_THAT(
        Tail(4),
        ElementsAre("..failed to copy " + big + " (1,00 MB): ", "..copy interrupted by user.",
                    "..error(s) while copying, 0/1 files copied", "Backup ready (2,37 min)."))
        << "skip exceptions " << skip;
  }
}

TEST_F(RunEndLinesTest, AnUnreadableSourceIsNoSuccess) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a folder its reader may not list: no user switch on Windows, and under "
                  "wine every file opens";
#else
  // Only root can switch to the user nobody.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  temp.WriteFile("src/a.txt", "a");
  settings.synchronize = false;
  // Mode 0 keeps the source folder from being listed by nobody.
  chmod(source.c_str(), 0);
  const bool ok = testing::AsNobody({temp.path(), target, data}, [this] {
    const RunOutcome outcome = engine.Run(source, source, target);
    const std::vector<std::string> lines = Lines();
    // A run whose source folder cannot be read completes with errors and names the folder, rather
    // than succeeding.
    return outcome.verdict == RunVerdict::CompletedWithErrors &&
           std::find(lines.begin(), lines.end(), "..folder " + source + "/ could not be read.") !=
               lines.end();
  });
  // Puts the mode back so the folder can be listed and removed after the test.
  chmod(source.c_str(), 0755);
  EXPECT_TRUE(ok);
#endif
}

}  // namespace
}  // namespace vw
