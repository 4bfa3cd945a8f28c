#pragma once
// The update check: ask the server for the installer's build, and when it is newer and the
// user opened the update window, fetch the change notes and the installer, verify the
// installer's minisign signature, and start it or leave it in the data folder.
//
// Runs on the caller's thread; the host's ProcessMessages may re-enter the entry points,
// which then do nothing while a check runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/update_client.h"
#include "update/update_host.h"
#include "update/update_settings.h"
#include "util/result.h"

namespace vw {

// How the last check ended, for callers that report it (the headless tool, tests).
enum class UpdateOutcome {
  NotRun,
  BuildUnknown,          // "Failed to retrieve build number."
  NoUpdate,              // server build not newer
  UpdateAvailable,       // check-only mode found a newer build
  ReconnectFailed,       // "Failed to re-connect."
  DownloadFailed,        // "Failed to download update."
  SignatureRejected,     // the installer failed its signature check and was deleted
  InstallerStarted,      // the application is ending
  InstallerStartFailed,  // saved; the user was told where
  Saved,                 // the user chose not to start it now
  Error,                 // a transport error escaped the check
  Aborted,               // stopped by the user or the program's end
};

class UpdateWorkflow {
 public:
  // `publicKey` is the publisher's minisign public key (its base64 key line); the default is
  // the build-time setting. It never comes from the server.
  UpdateWorkflow(UpdateHost& host, UpdateSettings settings, std::string publicKey);
  UpdateWorkflow(UpdateHost& host, UpdateSettings settings);
  // The client's callbacks point back here, so the object stays where it was made.
  UpdateWorkflow(const UpdateWorkflow&) = delete;
  UpdateWorkflow& operator=(const UpdateWorkflow&) = delete;

  // Check-only: false at once while a check runs; otherwise whether a newer build exists.
  // Fails with the text of a transport error that escaped the check.
  Result<bool> UpdateAvailable();
  // The update window became active: a full check unless one is running. A transport error
  // that escapes it is shown in an error box with its message.
  void WindowActivated();
  bool CheckingUpdates() const { return updating_; }
  bool Downloading() const { return client_.Downloading(); }

  // Downloads `individualFile` into `targetFolder` when the server's copy is of a later day;
  // true when it did. Fails with the text of a transport error that escaped the exchange.
  Result<bool> UpdateIndividualFile(const std::string& individualFile,
                                    const std::string& targetFolder, bool showMessages);

  void AddToUpdateLog(const std::string& text, bool addDatetime, bool scrollToBottom,
                      bool allowProcessMessages, bool updateCaption);

  UpdateClient& Client() { return client_; }
  const UpdateSettings& Settings() const { return settings_; }
  UpdateOutcome LastOutcome() const { return outcome_; }
  std::int32_t LastServerBuild() const { return serverBuild_; }

  // Every exchange ends at once while `*abort` is true (Ctrl-C, Close, the program's end):
  // the check then logs "Update check aborted." and shows no box. Null for none.
  void SetAbortFlag(const std::atomic<bool>* abort) { client_.SetAbortFlag(abort); }

  // How long unreadable change notes are retried before they are skipped.
  std::chrono::milliseconds notesAllowance{3000};
  // The whole of a check-only check (the start-up question) ends by this time, so it holds
  // nothing back for longer: the connect time-out plus one reply line's.
  std::chrono::milliseconds checkOnlyDeadline{45000};
  // The largest installer (or individual file) downloaded; the build-time setting.
  std::int64_t maxInstallerBytes = UpdateClient::kMaxDownloadBytes;
  // Starts the verified installer from the folder it was verified in; true when it started.
  // On Windows the program itself with /S through CreateProcessW (StartInstaller); elsewhere
  // the host's OpenFile. Tests replace it.
  std::function<bool(const std::string& installer, const std::string& folder)> startInstaller;

 private:
  void Log(const std::string& text) { AddToUpdateLog(text, true, true, true, true); }
  void Aborted();
  void RunUpdateCheck();
  bool ShowChangeNotes();  // false only when the connection could not be made again
  void DownloadInstaller();
  // Fails with the reason the installer is not the publisher's release of serverBuild_.
  Status VerifyInstaller(const std::string& installer, const std::string& folder);
  void StartOrSave(const std::string& file);
  void ShowComplete();
  void DownloadProgress(std::int64_t pos, std::int64_t size);

  UpdateHost& host_;
  UpdateSettings settings_;
  std::string publicKey_;
  UpdateClient client_;
  std::vector<std::string> notes_;
  bool updating_ = false;
  bool checkForUpdates_ = false;
  bool updateAvailable_ = false;
  std::int32_t serverBuild_ = 0;
  UpdateOutcome outcome_ = UpdateOutcome::NotRun;
};

}  // namespace vw
