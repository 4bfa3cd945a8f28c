// The update check end to end: the reference server over loopback, installers signed with the
// real minisign tool, and a scripted server for the failures a good server never produces.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include "common/as_nobody.h"
#endif
#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "fake_server.h"
#include "fake_update_host.h"
#include "minisign_tool.h"
#include "update/update_workflow.h"
#include "update_server.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The names are sorted so comparisons do not depend on the order the directory lists them in. The
// error_code overload does not throw, so a missing folder gives an empty list; tests use this for
// kept before anything is stored.
Strings FolderEntries(const std::string& folder) {
  Strings names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// root is served by a reference server on loopback. data is the program folder, whose updates
// subfolder keeps checked installers, and tmp is the temporary folder. The installer body is 70010
// bytes ending in a shell line.
class UpdateWorkflowTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string root = dir.MakeDir("root");
  // data and temp end in a separator because the expected paths below are built by plain
  // concatenation.
  std::string data = dir.MakeDir("data") + testing::kSeparator;
  // Where installers are checked and kept.
  std::string kept = data + "updates" + testing::kSeparator;
  std::string temp = dir.MakeDir("tmp") + testing::kSeparator;
  testing::MinisignKey publisher = testing::MakeMinisignKey(dir.MakeDir("keys"), "publisher");
  std::unique_ptr<update_server::UpdateServer> server;
  testing::FakeUpdateHost host;
  std::string installerBody = std::string(70000, 'x') + "#!/bin/sh\n";

  void SetUp() override {
    update_server::ServerOptions options;
    options.root = root;
    // Port 0 lets the system choose a free port; tests read it back through server->Port(). A
    // server that fails to start stops the test at once.
    options.port = 0;
    server = std::make_unique<update_server::UpdateServer>(options);
    const Status started = server->Start();
    ASSERT_TRUE(started.ok()) << started.error();
  }

  // Puts a signed installer of `build` on the server.
  void Publish(int build, const std::string& trustedComment = "") {
    dir.WriteFile("root/setup.run", installerBody);
    dir.WriteFile("root/setup.run.build", std::to_string(build));
    // The signature is made beside the installer as setup.run.minisig, the file the workflow
    // requests and the cases below remove or replace.
    testing::MinisignSign(
        publisher, root + "/setup.run",
        trustedComment.empty() ? "build:" + std::to_string(build) : trustedComment);
  }

  // The program counts as build 5, so a published 6 is newer and a published 5 is not. mainPath
  // and tempFolder point into the test folder, so everything the workflow writes stays there.
  UpdateSettings Settings(std::uint16_t port) {
    UpdateSettings s;
    s.updateHost = "127.0.0.1";
    s.updatePort = port;
    s.installerFile = "setup.run";
    s.appNotesFile = "notes.txt";
    s.build = 5;
    s.mainPath = data;
    s.tempFolder = temp;
    return s;
  }
  // One-second timeouts keep failing steps short, and notesAllowance limits how long the change
  // notes are retried. Every test that needs these limits gets its workflow here.
  std::unique_ptr<UpdateWorkflow> Workflow(std::uint16_t port, const std::string& key) {
    auto workflow = std::make_unique<UpdateWorkflow>(host, Settings(port), key);
    workflow->Client().SetConnectTimeout(1000ms);
    workflow->Client().SetReadTimeout(1000ms);
    workflow->notesAllowance = 200ms;
#ifdef _WIN32
    // The host's opening stands in for CreateProcessW, as on Linux (the installer suite starts
    // a real installer).
    workflow->startInstaller = [this](const std::string& installer, const std::string& folder) {
      return host.OpenFile(installer, folder);
    };
#endif
    return workflow;
  }
  std::unique_ptr<UpdateWorkflow> Workflow() {
    return Workflow(server->Port(), publisher.publicKeyLine);
  }
  // The first log line of every check, built with the port the workflow was given.
  std::string Checking(std::uint16_t port) {
    return "Checking updates on 127.0.0.1:" + std::to_string(port) + "..";
  }
  // The three log lines of a completed installer download, with the size formatted the same way
  // the workflow formats it.
  Strings Downloaded() {
    return {
        "Downloading setup.run..",
        "setup.run completed (" + FormatSize(static_cast<std::int64_t>(installerBody.size())) + ")",
        "Update Downloaded."};
  }
};

// With a yes queued, the whole path runs: build number, change notes shown as information with
// CRLF breaks, download, signature check, question, start from the kept folder, and then the
// program is asked to end.
TEST_F(UpdateWorkflowTest, NewerBuildIsDownloadedVerifiedAndStarted) {
  Publish(6);
  dir.WriteFile("root/notes.txt", "Build 6\nFixes everything\n");
  host.confirmAnswers = {true};
  auto workflow = Workflow();
  workflow->WindowActivated();

  Strings expected{Checking(server->Port()), "Update available (b6).", "Change notes downloaded."};
  for (const std::string& line : Downloaded()) expected.push_back(line);
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(host.events,
            (Strings{"information: Build 6\r\nFixes everything\r\n", "confirm: Run setup.run now?",
                     "open file: " + kept + "setup.run in " + kept, "terminate"}));
  EXPECT_EQ(testing::ReadFile(kept + "setup.run"), installerBody);
  // Only the installer remains: the signature and any staging file are gone, and the notes'
  // temporary folder is removed.
  EXPECT_EQ(FolderEntries(data), Strings{"updates"});
  EXPECT_EQ(FolderEntries(kept), Strings{"setup.run"});  // no signature, no staging left
  EXPECT_TRUE(FolderEntries(temp).empty());              // the notes folder is gone
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::InstallerStarted);
  // Progress ends at its maximum of 100. At some point the caption must have shown the full size
  // of the full size.
  EXPECT_EQ(host.progressMaximum, 100);
  EXPECT_EQ(host.progressPosition, 100);
  EXPECT_NE(std::find(host.captions.begin(), host.captions.end(),
                      FormatSize(static_cast<std::int64_t>(installerBody.size())) + " of " +
                          FormatSize(static_cast<std::int64_t>(installerBody.size()))),
            host.captions.end());
  // The running flag is cleared once the check returns.
  EXPECT_FALSE(workflow->CheckingUpdates());
}

TEST_F(UpdateWorkflowTest, AnsweringNoSavesTheInstaller) {
  Publish(6);
  dir.WriteFile("root/notes.txt", "only one line\n");  // not shown, still removed
  auto workflow = Workflow();
  workflow->WindowActivated();
  // No queued answer makes the question come back no. No notes line is logged here, and the saved
  // path is both logged and shown.
  Strings expected{Checking(server->Port()), "Update available (b6)."};
  for (const std::string& line : Downloaded()) expected.push_back(line);
  expected.push_back("Update saved to " + kept);
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(host.events,
            (Strings{"confirm: Run setup.run now?", "information: Update saved to\r" + kept}));
  EXPECT_EQ(FolderEntries(kept), Strings{"setup.run"});
  EXPECT_TRUE(FolderEntries(temp).empty());
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::Saved);
}

// The host refuses to open the installer. The workflow then shows an error naming the kept folder
// and asks the host to open that folder, leaving the installer in place.
TEST_F(UpdateWorkflowTest, InstallerThatCannotBeStartedIsShownInItsFolder) {
  Publish(6);
  host.confirmAnswers = {true};
  host.openFileResult = false;
  auto workflow = Workflow();
  workflow->WindowActivated();
  EXPECT_EQ(host.log.back(), "Failed to execute installer. Update saved to " + kept);
  EXPECT_EQ(host.events,
            (Strings{"confirm: Run setup.run now?", "open file: " + kept + "setup.run in " + kept,
                     "error: Failed to execute installer.\rUpdate saved to\r" + kept,
                     "open folder: " + kept}));
  EXPECT_TRUE(FileExists(kept + "setup.run"));
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::InstallerStartFailed);
}

#ifndef _WIN32
// What another user who may write `folder` can do to an installer in it or in a folder of
// it: move it (or its folder) away and put their own in its place.
bool SwapInstaller(const std::string& folder) {
  // For the data folder and its updates folder alike, the installer is renamed aside and another
  // script is written in its place. Then the whole updates folder is renamed and replaced by a new
  // one holding another script. The result is always true.
  for (const std::string& place : {folder, folder + "updates/"}) {
    std::rename((place + "setup.run").c_str(), (place + "setup.run.old").c_str());
    std::ofstream(place + "setup.run") << "#!/bin/sh\necho someone else's program\n";
  }
  std::rename((folder + "updates").c_str(), (folder + "updates.old").c_str());
  ::mkdir((folder + "updates").c_str(), 0777);
  std::ofstream(folder + "updates/setup.run") << "#!/bin/sh\necho someone else's program\n";
  return true;
}

// Another user tries to swap the installer between its check and its start (here while the
// question is asked). A data folder that others may change keeps no installer; in one they
// may not, the file started is the file that was checked.
TEST_F(UpdateWorkflowTest, NoOtherUserCanSwapTheInstallerBeforeItStarts) {
  ::chmod(dir.path().c_str(), 0711);  // the other user may pass through, not write
  struct Case {
    mode_t dataMode;
    UpdateOutcome outcome;
  } cases[] = {{0777, UpdateOutcome::DownloadFailed}, {0755, UpdateOutcome::InstallerStarted}};
  for (const Case& c : cases) {
    // Each case starts with no kept folder, so the second case cannot reuse what the first left
    // behind.
    fs::remove_all(kept);
    ::chmod(data.c_str(), c.dataMode);
    Publish(6);
    host = testing::FakeUpdateHost();
    host.confirmAnswers = {true};
    // The swap runs under another user's ID exactly while the question is open, between the
    // signature check and the start.
    host.onConfirm = [&] { testing::AsNobody({}, [&] { return SwapInstaller(data); }); };
    auto workflow = Workflow();
    workflow->WindowActivated();
    EXPECT_EQ(workflow->LastOutcome(), c.outcome) << c.dataMode;
    // Every file the host was asked to open must still hold the checked body. The path is the text
    // between the 11 characters of "open file: " and " in ".
    for (const std::string& event : host.events) {
      if (event.rfind("open file: ", 0) != 0) continue;
      const std::string file = event.substr(11, event.find(" in ") - 11);
      EXPECT_TRUE(testing::ReadFile(file) == installerBody)
          << c.dataMode << ": " << file << " is not the file that was checked";
    }
    // The full log is checked only for the refusing case, which must name the writable folder.
    if (c.outcome == UpdateOutcome::DownloadFailed) {
      EXPECT_EQ(host.log, (Strings{Checking(server->Port()), "Update available (b6).",
                                   "Other users can change " + data + "; no update is kept there.",
                                   "Failed to download update."}));
    }
  }
}
#else
// On Windows the test is only reported as skipped.
TEST_F(UpdateWorkflowTest, NoOtherUserCanSwapTheInstallerBeforeItStarts) {
  GTEST_SKIP() << "needs permission bits and a switch to another user's ID (POSIX's)";
}
#endif

// Each case republishes a good installer, then breaks one thing. The download must be deleted
// before any question, so no event reaches the host and the kept folder stays empty.
TEST_F(UpdateWorkflowTest, InstallerFailingItsSignatureCheckIsDeletedAndNeverStarted) {
  const testing::MinisignKey stranger = testing::MakeMinisignKey(dir / "keys", "stranger");
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string key;
    std::string problem;
  } cases[] = {
      {"no signature", [&] { fs::remove(root + "/setup.run.minisig"); }, publisher.publicKeyLine,
       "no signature from the server"},
      {"another key", [&] { testing::MinisignSign(stranger, root + "/setup.run", "build:6"); },
       publisher.publicKeyLine, "signed with another key"},
      {"tampered", [&] { dir.WriteFile("root/setup.run", installerBody + "virus"); },
       publisher.publicKeyLine, "the file does not match its signature"},
      {"older signed build offered as newer", [&] { Publish(6, "build:4"); },
       publisher.publicKeyLine, "signed as build 4, offered as build 6"},
      // A signature names one release: a newer one's does not vouch for an older build.
      {"newer signed build offered as older", [&] { Publish(6, "build:7"); },
       publisher.publicKeyLine, "signed as build 7, offered as build 6"},
      {"broken build number", [&] { Publish(6, "build:six"); }, publisher.publicKeyLine,
       "the signed build number is not a number"},
      // minisign's default trusted comment names no build: such a signature fits any build.
      {"no build number", [&] { Publish(6, "timestamp:1700000000\tfile:setup.run"); },
       publisher.publicKeyLine, "the signature names no build number"},
      {"malformed signature", [&] { dir.WriteFile("root/setup.run.minisig", "junk"); },
       publisher.publicKeyLine, "malformed signature file"},
      {"no key built in", [] {}, "", "no valid publisher key is built in"},
  };
  for (const Case& c : cases) {
    Publish(6);
    c.prepare();
    // A fresh host for each case, so its log and events hold only that case's check.
    host = testing::FakeUpdateHost();
    host.confirmAnswers = {true};
    // Only the "no key built in" case passes an empty key; every other case uses the publisher
    // key.
    auto workflow = Workflow(server->Port(), c.key);
    workflow->WindowActivated();
    EXPECT_EQ(host.log.back(),
              "Signature check failed (" + c.problem + "); the download was deleted.")
        << c.what;
    EXPECT_TRUE(host.events.empty()) << c.what;  // no question, no start
    EXPECT_TRUE(FolderEntries(kept).empty()) << c.what;
    EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::SignatureRejected) << c.what;
    // Progress still reaches 100, because the download completed before its check failed.
    EXPECT_EQ(host.progressPosition, 100) << c.what;
  }
}

TEST_F(UpdateWorkflowTest, InstallerLargerThanItsCapIsNotDownloaded) {
  Publish(6);
  auto workflow = Workflow();
  // A 1000-byte cap is below the 70010-byte installer, so the announced size is refused and
  // nothing is kept or asked.
  workflow->maxInstallerBytes = 1000;
  workflow->WindowActivated();
  EXPECT_EQ(host.log, (Strings{Checking(server->Port()), "Update available (b6).",
                               "setup.run is too large (" +
                                   FormatSize(static_cast<std::int64_t>(installerBody.size())) +
                                   ", at most " + FormatSize(1000) + ").",
                               "Failed to download update."}));
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(FolderEntries(kept).empty());
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::DownloadFailed);
}

// UpdateAvailable only fetches the build number and compares it with the program's build. Equal
// means no update and a higher build means one; neither downloads anything.
TEST_F(UpdateWorkflowTest, SameBuildOrCheckOnlyDownloadsNothing) {
  Publish(5);
  auto workflow = Workflow();
  EXPECT_FALSE(workflow->UpdateAvailable().value());
  EXPECT_EQ(host.log, (Strings{Checking(server->Port()), "No update available (b5)."}));
  EXPECT_EQ(host.progressPosition, 100);

  Publish(6);
  const Result<bool> available = workflow->UpdateAvailable();
  ASSERT_TRUE(available.ok()) << available.error();
  EXPECT_TRUE(available.value());
  // Only this check's two lines remain, so each check starts with a cleared log.
  EXPECT_EQ(host.log, (Strings{Checking(server->Port()), "Update available (b6)."}));
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(FolderEntries(data).empty());

  // A program without a version record has build 0.
  UpdateSettings zero = Settings(server->Port());
  // Build 0 against a published build 1 still counts as newer.
  zero.build = 0;
  Publish(1);
  UpdateWorkflow unversioned(host, zero, publisher.publicKeyLine);
  EXPECT_TRUE(unversioned.UpdateAvailable().value());
}

TEST_F(UpdateWorkflowTest, UnreachableServer) {
  // Nothing is expected to listen on loopback port 1. A failed connect gives a false result rather
  // than an error, and progress stays at 0.
  auto workflow = Workflow(1, publisher.publicKeyLine);
  EXPECT_FALSE(workflow->UpdateAvailable().value());
  EXPECT_EQ(host.log,
            (Strings{Checking(1), "Failed to connect.", "Failed to retrieve build number."}));
  EXPECT_EQ(host.progressPosition, 0);  // the check did not complete
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::BuildUnknown);
}

// The change notes' name comes from InternetUpdate.ini: it is asked for as written, but
// stored under its last part only, inside the private folder that goes afterwards.
TEST_F(UpdateWorkflowTest, NotesNameFromTheSettingsStaysInItsFolder) {
  // The scripted replies come in order: build 6, then a 14-byte body for the notes request, then
  // not found for the installer.
  testing::FakeServer fake({{"YES\r\n6\r\n"}, {"YES\r\n14\r\nBuild 6\nFixes\n"}, {"FNF\r\n"}});
  UpdateSettings settings = Settings(fake.port());
  settings.appNotesFile = "../../escaped-changes.txt";
  UpdateWorkflow workflow(host, settings, publisher.publicKeyLine);
  workflow.WindowActivated();
  // The second request is the header name, GETFILE and the configured name, each on its own CRLF
  // line.
  EXPECT_EQ(fake.requests()[1], "VaultwickUpdate\r\nGETFILE\r\n../../escaped-changes.txt\r\n");
  EXPECT_EQ(host.events, Strings{"information: Build 6\r\nFixes\r\n"});
  // No file of that name exists anywhere under the test folder, so neither the requested path nor
  // the name was used where it was stored.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename(), "escaped-changes.txt") << entry.path();
  EXPECT_TRUE(FolderEntries(temp).empty());
}

TEST_F(UpdateWorkflowTest, RefusedInstallerAndMissingNotes) {
  // The build is 6, then not found for both the notes and the installer. Only one not-found line
  // is logged, followed by the installer's failure, and no box is shown.
  testing::FakeServer fake({{"YES\r\n6\r\n"}, {"FNF\r\n"}, {"FNF\r\n"}});
  auto workflow = Workflow(fake.port(), publisher.publicKeyLine);
  workflow->WindowActivated();
  EXPECT_EQ(host.log, (Strings{Checking(fake.port()), "Update available (b6).",
                               "File was not found on server", "Failed to download setup.run",
                               "Failed to download update."}));
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(fake.requests()[1], "VaultwickUpdate\r\nGETFILE\r\nnotes.txt\r\n");
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::DownloadFailed);
  EXPECT_EQ(host.progressPosition, 100);
}

TEST_F(UpdateWorkflowTest, TransportErrorsReachTheCallerAndLeaveNoInstaller) {
  // 4096 bytes without a line break exceed the longest line the client reads. That error text
  // reaches the caller of UpdateAvailable, and the outcome is Error.
  const testing::FakeReply endless("", std::string(4096, 'A'));
  {
    testing::FakeServer fake({endless});
    auto workflow = Workflow(fake.port(), publisher.publicKeyLine);
    const Result<bool> available = workflow->UpdateAvailable();
    ASSERT_FALSE(available.ok());
    EXPECT_EQ(available.error(), "Maximum line length exceeded.");
    EXPECT_FALSE(workflow->CheckingUpdates());
    EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::Error);
  }
  // Notes that break off are skipped; an installer that breaks off is an error box.
  testing::FakeServer fake(
      {{"YES\r\n6\r\n"}, {"YES\r\n100\r\nshort"}, {"YES\r\n1000000\r\n#!/bin/sh\nrm -rf ~\n"}});
  host = testing::FakeUpdateHost();
  auto workflow = Workflow(fake.port(), publisher.publicKeyLine);
  workflow->WindowActivated();
  EXPECT_EQ(host.log.back(), "Downloading setup.run..");
  // Only the installer's break reaches the user, as one error box with the transport's message.
  EXPECT_EQ(host.events, Strings{"error: Connection closed gracefully."});
  EXPECT_TRUE(FolderEntries(kept).empty());
  EXPECT_TRUE(FolderEntries(temp).empty());
  EXPECT_FALSE(workflow->CheckingUpdates());
  EXPECT_FALSE(workflow->Downloading());
}

// Whatever step the check is in, an abort ends the whole check at once: no step swallows it,
// no box follows, nothing downloaded stays. Each trickle alone would last 10 s.
TEST_F(UpdateWorkflowTest, AbortEndsTheWholeCheckAtOnce) {
  // The reply sends its head, then one x every 20 ms for up to 10 s. Each read gets data in time,
  // so only the abort can end the step.
  const testing::FakeReply trickle = testing::FakeReply::Trickle("YES\r\n1000\r\n", "x", 20ms, 10s);
  struct Case {
    const char* what;
    std::vector<testing::FakeReply> replies;
  } cases[] = {
      {"change notes", {{"YES\r\n6\r\n"}, trickle}},
      {"installer", {{"YES\r\n6\r\n"}, {"FNF\r\n"}, trickle}},
      {"signature", {{"YES\r\n6\r\n"}, {"FNF\r\n"}, {"YES\r\n2\r\nhi"}, trickle}},
  };
  for (const Case& c : cases) {
    testing::FakeServer fake(c.replies);
    host = testing::FakeUpdateHost();
    host.confirmAnswers = {true};
    auto workflow = Workflow(fake.port(), publisher.publicKeyLine);
    // The flag is raised from another thread after 400 ms, and the whole check must end within 1.5
    // s.
    std::atomic<bool> abort{false};
    workflow->SetAbortFlag(&abort);
    std::thread user([&] {
      std::this_thread::sleep_for(400ms);
      abort = true;
    });
    const auto start = std::chrono::steady_clock::now();
    workflow->WindowActivated();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << c.what;
    user.join();
    // Every scripted reply was requested, so the abort struck the trickled step and not an earlier
    // one.
    EXPECT_EQ(fake.connections(), static_cast<int>(c.replies.size())) << c.what;
    EXPECT_EQ(host.log.back(), "Update check aborted.") << c.what;
    EXPECT_TRUE(host.events.empty()) << c.what;
    EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::Aborted) << c.what;
    EXPECT_FALSE(workflow->CheckingUpdates()) << c.what;
    EXPECT_TRUE(FolderEntries(kept).empty()) << c.what;
    EXPECT_TRUE(FolderEntries(temp).empty()) << c.what;
  }
}

// The start-up question's check ends by its deadline even when every line trickles in just
// fast enough (here a status line that would take 10 s).
TEST_F(UpdateWorkflowTest, CheckOnlyEndsByItsDeadline) {
  // The status line arrives a byte at a time, so each read finishes well inside the 10 s timeout.
  // Only the 500 ms deadline can stop the check.
  testing::FakeServer slow({testing::FakeReply::Trickle("", "YES", 20ms, 10s)});
  auto workflow = Workflow(slow.port(), publisher.publicKeyLine);
  workflow->Client().SetReadTimeout(10s);
  workflow->checkOnlyDeadline = 500ms;
  const auto start = std::chrono::steady_clock::now();
  const Result<bool> available = workflow->UpdateAvailable();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  ASSERT_FALSE(available.ok());
  EXPECT_EQ(available.error(), "Update check timed out.");
  EXPECT_EQ(workflow->LastOutcome(), UpdateOutcome::Error);
  EXPECT_FALSE(workflow->CheckingUpdates());
}

TEST_F(UpdateWorkflowTest, NoSecondCheckStartsWhileOneRuns) {
  Publish(6);
  auto workflow = Workflow();
  int nested = 0;
  // onPump runs while the workflow processes events during a check. Nested WindowActivated and
  // UpdateAvailable calls made there must start nothing, and the nested UpdateAvailable reports no
  // update.
  host.onPump = [&] {
    if (!workflow->CheckingUpdates()) return;
    ++nested;
    workflow->WindowActivated();
    EXPECT_FALSE(workflow->UpdateAvailable().value());
  };
  workflow->WindowActivated();
  // More than three pumps show the nested calls really ran during the check. One Checking line and
  // one log clear show only the outer check did any work.
  EXPECT_GT(nested, 3);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), Checking(server->Port())), 1);
  EXPECT_EQ(host.clears, 1);
}

// Time stamps are day numbers with fractions. 45000.5 on the server and 45000.1 locally fall on
// the same day, and a copy from the same day is not fetched again.
TEST_F(UpdateWorkflowTest, IndividualFileIsFetchedWhenTheServerCopyIsOfALaterDay) {
  dir.WriteFile("root/sub/a.txt", "fresh");
  ASSERT_TRUE(SetFileTimeStamp(root + "/sub/a.txt", 45000.5));
  const std::string target = dir.MakeDir("target");
  auto workflow = Workflow();

  // With no local copy the file is fetched, and it lands under the target together with its sub
  // folder.
  EXPECT_TRUE(workflow->UpdateIndividualFile("sub/a.txt", target, true).value());
  EXPECT_EQ(host.log, (Strings{"Checking updates for sub/a.txt..", "Downloading update..",
                               "Downloading a.txt..", "a.txt completed (" + FormatSize(5) + ")",
                               "Update downloaded to " + target + "."}));
  EXPECT_EQ(testing::ReadFile(target + "/sub/a.txt"), "fresh");

  dir.WriteFile("target/a.txt", "mine");
  ASSERT_TRUE(SetFileTimeStamp(target + "/a.txt", 45000.1));  // same day
  EXPECT_FALSE(workflow->UpdateIndividualFile("sub/a.txt", target, true).value());
  EXPECT_EQ(host.log, (Strings{"Checking updates for sub/a.txt..", "No updates available."}));

  // A name the server lacks fails the date request and gives false, not an error.
  EXPECT_FALSE(workflow->UpdateIndividualFile("gone.txt", target, true).value());
  EXPECT_EQ(host.log, (Strings{"Checking updates for gone.txt..", "File was not found on server",
                               "Failed to retrieve date."}));
}

}  // namespace
}  // namespace vw
