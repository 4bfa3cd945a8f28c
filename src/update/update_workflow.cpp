/*
 * Drives one update check for a window through UpdateHost. RunUpdateCheck asks the server for the
 * installer's build and compares it with the running build. When the server's build is newer, it
 * shows the change notes and downloads the installer into a private staging folder. It then checks
 * the installer's minisign signature and signed build, moves it into the kept folder, and starts
 * or saves it. UpdateAvailable and WindowActivated are the entry points: updating_ keeps a check
 * from starting while one runs, and checkForUpdates_ decides whether the check stops after the
 * build comparison.
 */
#include "update/update_workflow.h"

#include <memory>

#include "platform/file_system.h"
#include "update/download_paths.h"
#include "update/installer_folder.h"
#ifdef _WIN32
#include "update/installer_start.h"
#endif
#include "update/minisign_verify.h"
#include "update/private_temp_folder.h"
#include "update/text_file.h"
#include "update/update_error.h"
#include "util/datetime.h"
#include "util/paths.h"
#include "util/text.h"
#include "vaultwick/version.h"

namespace vw {
namespace {

// Change notes and signatures are small; anything larger is not what the publisher sent.
constexpr std::int64_t kMaxNotesBytes = 1 << 20;
constexpr std::int64_t kMaxSignatureBytes = 1 << 16;
constexpr const char* kStagingPrefix = ".download-";

}  // namespace

UpdateWorkflow::UpdateWorkflow(UpdateHost& host, UpdateSettings settings, std::string publicKey)
    : host_(host),
      settings_(std::move(settings)),
      publicKey_(std::move(publicKey)),
      client_([this](const std::string& text) { Log(text); }) {
  // Server address, port and header are copied into the client only here, so later changes to
  // settings_ do not reach it.
  client_.host = settings_.updateHost;
  client_.port = settings_.updatePort;
  client_.header = settings_.headerName;
  client_.onDownloadProgress = [this](std::int64_t pos, std::int64_t size) {
    DownloadProgress(pos, size);
  };
#ifdef _WIN32
  startInstaller = StartInstaller;
#else
  // Outside Windows, the installer goes to the desktop's handler through the host, with its folder
  // as the working folder.
  startInstaller = [this](const std::string& installer, const std::string& folder) {
    return host_.OpenFile(installer, folder);
  };
#endif
}

UpdateWorkflow::UpdateWorkflow(UpdateHost& host, UpdateSettings settings)
    : UpdateWorkflow(host, std::move(settings), build::kUpdatePublicKey) {}

void UpdateWorkflow::AddToUpdateLog(const std::string& text, bool addDatetime, bool scrollToBottom,
                                    bool allowProcessMessages, bool updateCaption) {
  // With addDatetime, the line becomes the time text, then "> ", then the message.
  host_.AppendUpdateLogLine(addDatetime ? TimeToText(Now()) + "> " + text : text);
  if (scrollToBottom) host_.ScrollUpdateLogToBottom();
  if (updateCaption) host_.SetProgressCaption(text);
  if (allowProcessMessages) host_.ProcessMessages();
}

void UpdateWorkflow::DownloadProgress(std::int64_t pos, std::int64_t size) {
  // The maximum is set before the position, so the new position falls within the range already
  // set.
  host_.SetProgressMaximum(size);
  host_.SetProgressCaption(FormatSize(pos) + " of " + FormatSize(size));
  host_.SetProgressPosition(pos);
  host_.ProcessMessages();
}

Result<bool> UpdateWorkflow::UpdateAvailable() {
  // During a running check this returns false at once, without touching that check's state.
  if (updating_) return false;
  checkForUpdates_ = true;
  // Only the check-only path gets a deadline. ClearDeadline removes it on every exit, so a later
  // WindowActivated run waits without one.
  client_.SetDeadline(std::chrono::steady_clock::now() + checkOnlyDeadline);
  struct ClearDeadline {
    UpdateClient& client;
    ~ClearDeadline() { client.SetDeadline(std::chrono::steady_clock::time_point::max()); }
  } clearDeadline{client_};
  try {
    RunUpdateCheck();
  } catch (const UpdateAborted&) {
    // After an abort, the result is the false that Aborted leaves in updateAvailable_, not an
    // error.
    Aborted();
  } catch (const std::exception& error) {
    outcome_ = UpdateOutcome::Error;
    // Any other failure, UpdateError included, comes back as an error value carrying its text.
    return Error(error.what());
  }
  return updateAvailable_;
}

void UpdateWorkflow::WindowActivated() {
  if (updating_) return;
  // This is a full run: with checkForUpdates_ false, a newer build goes on to the notes, the
  // download and the installer.
  checkForUpdates_ = false;
  updateAvailable_ = false;
  try {
    RunUpdateCheck();
  } catch (const UpdateAborted&) {
    Aborted();
  } catch (const std::exception& error) {
    outcome_ = UpdateOutcome::Error;
    // Here the failure goes to an error box instead of being returned.
    host_.ShowError(error.what());
  }
}

void UpdateWorkflow::Aborted() {
  updateAvailable_ = false;
  outcome_ = UpdateOutcome::Aborted;
  // Logs the same text that UpdateAborted carries.
  Log(UpdateAborted().what());
}

void UpdateWorkflow::RunUpdateCheck() {
  if (updating_) return;
  // Set before anything else, so that an entry point re-entered through a ProcessMessages call
  // below returns at once.
  updating_ = true;
  updateAvailable_ = false;
  serverBuild_ = 0;
  outcome_ = UpdateOutcome::NotRun;
  notes_.clear();
  // Whatever happens below, the connection is closed and the check ends.
  struct Finish {
    UpdateWorkflow& self;
    // Runs on every exit, also when an exception passes, so the connection closes and updating_
    // falls back to false.
    ~Finish() {
      self.client_.Disconnect();
      self.notes_.clear();
      self.updating_ = false;
    }
  } finish{*this};
  host_.SetProgressPosition(0);
  host_.ClearUpdateLog();

  Log("Checking updates on " + settings_.updateHost + ":" + std::to_string(settings_.updatePort) +
      "..");
  if (!client_.RetrieveBuild(settings_.installerFile, serverBuild_, false)) {
    Log("Failed to retrieve build number.");
    outcome_ = UpdateOutcome::BuildUnknown;
    return;
  }
  // Only a strictly higher server build counts: a local 120 against 125 is an update, 125 against
  // 125 is not.
  if (settings_.build < serverBuild_) {
    Log("Update available (b" + std::to_string(serverBuild_) + ").");
    updateAvailable_ = true;
    outcome_ = UpdateOutcome::UpdateAvailable;
  } else {
    Log("No update available (b" + std::to_string(serverBuild_) + ").");
    outcome_ = UpdateOutcome::NoUpdate;
  }
  // A check-only run, or a program already up to date, stops here with a full progress bar.
  if (checkForUpdates_ || !updateAvailable_) {
    ShowComplete();
    return;
  }

  host_.ProcessMessages();
  bool reconnected = true;
  // Starts true, so an exception from the notes still lets the installer step run; only an abort
  // passes through.
  try {
    reconnected = ShowChangeNotes();
  } catch (const UpdateAborted&) {
    throw;
  } catch (...) {
    // The notes are a courtesy: no failure of theirs stops the installer step.
  }
  if (!reconnected) {
    outcome_ = UpdateOutcome::ReconnectFailed;
    return;
  }
  DownloadInstaller();
  ShowComplete();
}

bool UpdateWorkflow::ShowChangeNotes() {
  // A new connection is needed because RetrieveBuild's exchange closed its own; only this failure
  // makes the caller stop.
  if (!client_.OpenConnection(false)) {
    Log("Failed to re-connect.");
    return false;
  }
  // A private folder: another user cannot plant a link under a name we would write to.
  PrivateTempFolder folder(settings_.tempFolder, "vaultwick-notes-");
  if (!folder.Valid()) {
    // Without a notes folder, the connection just opened is closed and the installer step goes on.
    client_.Disconnect();
    return true;
  }
  std::string notesFile;
  // Only the name's last part is used locally: "AppNotes=../../x" must not leave the folder.
  if (client_.DownloadFile(settings_.appNotesFile, folder.Path(), notesFile, true, true, 0,
                           kMaxNotesBytes) &&
      FileExists(notesFile) && LoadTextFile(notesFile, notes_, notesAllowance, kMaxNotesBytes) &&
      notes_.size() >= 2) {
    Log("Change notes downloaded.");
    std::string text;
    // Lines are joined with CR LF, and the host's boxes break lines at the CR.
    for (const std::string& line : notes_) text += line + "\r\n";
    host_.ShowInformation(text);
  }
  notes_.clear();
  return true;
}

void UpdateWorkflow::DownloadInstaller() {
  // The installer is received and checked in a private folder inside the folder where it is
  // kept and only then moved there, so no partial or unverified installer can be started;
  // nobody else can change either folder, so the file started is the file checked.
  // A folder that could not be made fails the test below, and the download stops there.
  if (!IsDirectory(settings_.mainPath)) (void)ForceDirectoriesLong(settings_.mainPath);
  if (!OnlyOwnerCanChange(settings_.mainPath)) {
    Log("Other users can change " + settings_.mainPath + "; no update is kept there.");
    Log("Failed to download update.");
    outcome_ = UpdateOutcome::DownloadFailed;
    return;
  }
  // The installer folder inside the data folder, with a trailing separator so a file name can be
  // appended.
  const std::string keep = AddBackslash(settings_.mainPath + kInstallerFolderName);
  std::unique_ptr<PrivateTempFolder> staging;
  // Its lines are fixed texts that name the folder; the reason is not among them.
  if (MakePrivateFolder(keep).ok())
    staging = std::make_unique<PrivateTempFolder>(keep, kStagingPrefix);
  if (!staging || !staging->Valid()) {
    Log("Cannot create target folder " + keep + ".");
    Log("Failed to download update.");
    outcome_ = UpdateOutcome::DownloadFailed;
    return;
  }
  std::string staged;
  // As with the notes, only the last part of the name is used inside the staging folder.
  if (!client_.DownloadFile(settings_.installerFile, staging->Path(), staged, false, true, 0,
                            maxInstallerBytes)) {
    Log("Failed to download update.");
    outcome_ = UpdateOutcome::DownloadFailed;
    return;
  }
  Log("Update Downloaded.");

  if (const Status verified = VerifyInstaller(staged, staging->Path()); !verified.ok()) {
    // Whatever stays in the private folder is never started; the folder tries again as it goes.
    (void)staging->Remove();
    Log("Signature check failed (" + verified.error() + "); the download was deleted.");
    outcome_ = UpdateOutcome::SignatureRejected;
    return;
  }
  const std::string file = keep + FileNamePart(staged);
  // The verified file replaces any installer of the same name kept from an earlier download.
  if (fs::RenamePath(staged, file, fs::RenameMode::Replace) != 0) {
    Log("Cannot save the update to " + keep + ".");
    Log("Failed to download update.");
    outcome_ = UpdateOutcome::DownloadFailed;
    return;
  }
  (void)staging->Remove();  // empty now; should it stay, it tries again as it goes
  StartOrSave(file);
}

Status UpdateWorkflow::VerifyInstaller(const std::string& installer, const std::string& folder) {
  const std::optional<MinisignPublicKey> key = ParseMinisignPublicKey(publicKey_);
  // The key is parsed on every check, and without a valid key no installer can pass.
  if (!key) return Error("no valid publisher key is built in");
  std::string signatureFile;
  bool fetched = false;
  try {
    // The signature is fetched into the staging folder beside the installer.
    fetched = client_.DownloadFile(settings_.installerFile + ".minisig", folder, signatureFile,
                                   true, true, 0, kMaxSignatureBytes);
  } catch (const UpdateAborted&) {
    throw;
  } catch (const std::exception&) {
    fetched = false;
  }
  if (!fetched) return Error("no signature from the server");
  const Result<std::string> signature =
      fs::ReadSmallFile(signatureFile, static_cast<std::size_t>(kMaxSignatureBytes));
  if (!signature.ok()) return Error("no signature from the server");
  const Result<VerifiedSignature> check = VerifyMinisignFile(installer, signature.value(), *key);
  if (!check.ok()) return Error(check.error());
  // The signed build number ties the signature to one release: without it any older signed
  // installer could be replayed as the newest one.
  const std::optional<std::int64_t> signedBuild = TrustedCommentBuild(check.value().trustedComment);
  if (!signedBuild) return Error("the signature names no build number");
  // A negative result is reported as a build that is not a number. An installer signed as 124 but
  // offered as 125 fails here.
  if (*signedBuild != serverBuild_)
    return Error(*signedBuild < 0 ? "the signed build number is not a number"
                                  : "signed as build " + std::to_string(*signedBuild) +
                                        ", offered as build " + std::to_string(serverBuild_));
  return {};
}

void UpdateWorkflow::StartOrSave(const std::string& file) {
  const std::string folder = ExtractFilePath(file);
  bool start = settings_.runInstaller;
  // Confirmation is asked only when running is allowed, and a No saves the file as runInstaller
  // false would.
  if (start && settings_.runConfirmation)
    start = host_.Confirm("Run " + FileNamePart(file) + " now?");
  if (!start) {
    Log("Update saved to " + folder);
    host_.ShowInformation("Update saved to\r" + folder);
    outcome_ = UpdateOutcome::Saved;
    return;
  }
  if (startInstaller(file, folder)) {
    outcome_ = UpdateOutcome::InstallerStarted;
    // The application ends once the installer has been started.
    host_.TerminateApplication();
    return;
  }
  Log("Failed to execute installer. Update saved to " + folder);
  host_.ShowError("Failed to execute installer.\rUpdate saved to\r" + folder);
  // After a failed start, the folder is opened so the saved installer can be run by hand.
  host_.OpenFolder(folder);
  outcome_ = UpdateOutcome::InstallerStartFailed;
}

void UpdateWorkflow::ShowComplete() {
  host_.SetProgressMaximum(100);
  host_.SetProgressPosition(100);
}

Result<bool> UpdateWorkflow::UpdateIndividualFile(const std::string& individualFile,
                                                  const std::string& targetFolder,
                                                  bool /*showMessages*/) {
  try {
    host_.ClearUpdateLog();
    Log("Checking updates for " + individualFile + "..");
    const std::string local = AddBackslash(targetFolder) + FileNamePart(individualFile);
    const auto localDay = static_cast<std::int64_t>(FileTimeStamp(local));
    std::int32_t serverDay = 0;
    if (!client_.RetrieveDate(individualFile, serverDay, false)) {
      Log("Failed to retrieve date.");
      return false;
    }
    // Dates compare as day numbers: a local file of day 40000 counts as current against a server
    // day of 40000, and as outdated against 40001.
    if (localDay >= serverDay) {
      Log("No updates available.");
      return false;
    }
    Log("Downloading update..");
    std::string downloaded;
    // Unlike the installer, this download is written straight into the target folder, with no
    // staging and no signature check.
    if (client_.DownloadFile(individualFile, FolderPart(local), downloaded, false, false, 0,
                             maxInstallerBytes)) {
      Log("Update downloaded to " + targetFolder + ".");
      return true;
    }
    Log("Failed to download " + individualFile + ".");
    return false;
  } catch (const std::exception& error) {
    return Error(error.what());
  }
}

}  // namespace vw
