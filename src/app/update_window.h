#pragma once
// UpdateWindow: the update window. A progress bar, the update log and "Close". Becoming active
// starts a full update check unless one runs; the main window's start-up asks UpdateAvailable
// with the window hidden. The check runs on a worker thread so that network waits (a connect
// or read time-out lasts up to 30 s) never freeze the program; its log lines and progress are
// shown in order on the window's thread, and its boxes open there while the check waits.

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/message_boxes.h"
#include "app/update_activation_gate.h"
#include "app/update_desktop_actions.h"
#include "update/update_host.h"
#include "update/update_settings.h"
#include "update/update_workflow.h"
#include "util/result.h"

namespace vw::controls {
class GradientButton;
class LogMemo;
class StyledProgressBar;
}  // namespace vw::controls

namespace vw::app {

class UpdateGuiThreadHost;

class UpdateWindow : public QDialog, private UpdateHost {
  Q_OBJECT

 public:
  // Reads the update configuration of `dataFolder` ("InternetUpdate.ini" when present). With
  // an owner (the main window), the program's version text is added to the owner's caption
  // once. `publicKey` is the publisher's minisign key; it never comes from the server.
  explicit UpdateWindow(const std::string& dataFolder, QWidget* owner = nullptr,
                        std::string publicKey = DefaultPublicKey());
  // Stops a running check and waits for it to end (its boxes answer No without opening).
  ~UpdateWindow() override;

  static std::string DefaultPublicKey();

  void SetDesktopActions(DesktopActions actions) { desktop_ = std::move(actions); }

  // Check-only, with the window as it is (hidden at start-up): false at once while a check
  // runs; otherwise whether the server has a newer build. Events keep running meanwhile.
  // A transport error that escaped the check is the failure.
  Result<bool> UpdateAvailable();
  bool CheckingUpdates() const { return running_.load(); }
  int ShowModal() { return exec(); }

  const UpdateSettings& Settings() const { return workflow_->Settings(); }
  // The core check; touch it only while no check runs.
  UpdateWorkflow& Workflow() { return *workflow_; }

 signals:
  // A check has ended and everything it showed is on screen.
  void checkFinished();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Close, Escape or the window manager: a running check stops at once.
  void done(int result) override;

 private:
  enum class Mode { Full, CheckOnly };
  void BuildControls();
  void StartCheck(Mode mode);
  void CheckEnded();

  // UpdateHost, on the window's thread.
  void ClearUpdateLog() override;
  void AppendUpdateLogLine(const std::string& line) override;
  void ScrollUpdateLogToBottom() override;
  void SetProgressMaximum(std::int64_t maximum) override;
  void SetProgressPosition(std::int64_t position) override;
  void SetProgressCaption(const std::string& caption) override;
  bool Confirm(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  bool OpenFile(const std::string& file, const std::string& workingFolder) override;
  bool OpenFolder(const std::string& folder) override;
  void TerminateApplication() override;
  bool Box(BoxKind kind, const std::string& text);

  controls::StyledProgressBar* progress_ = nullptr;
  controls::LogMemo* log_ = nullptr;
  controls::GradientButton* close_ = nullptr;

  DesktopActions desktop_ = DesktopActions::Real();
  std::unique_ptr<UpdateGuiThreadHost> workerHost_;
  std::unique_ptr<UpdateWorkflow> workflow_;
  UpdateActivationGate gate_;
  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> abort_{false};  // the running check ends at once
  std::atomic<bool> workerDone_{false};
  bool closing_ = false;
  Result<bool> lastCheck_ = false;  // the answer of the last check-only run
};

}  // namespace vw::app
