#pragma once
// What the engine needs of the program that hosts it: boxes, progress bars, captions,
// the changes dialog and event pumping. The desktop program, the headless tool and the
// tests each implement it. A host may run the engine on its own thread or on a worker:
// every call may come from the thread that runs the engine, so a GUI host marshals it.

#include <string>
#include <vector>

namespace vw {

enum class ProgressBar { Overall, File };  // Lumo_progressbar1, Lumo_progressbar2
enum class ChangesAnswer { Continue, CancelBackup };

class Host {
 public:
  virtual ~Host() = default;

  // Modal boxes. Confirm returns true only for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual void ShowInformation(const std::string& text) = 0;
  // A failure that stops a run before it could log its reason (the log file cannot be
  // written): an error box in the desktop program, a line on standard error in the tool.
  virtual void ReportError(const std::string& text) { ShowError(text); }
  // The changes dialog: the lines of the review in, the user's answer out.
  virtual ChangesAnswer ShowChanges(const std::vector<std::string>& lines) = 0;

  // Progress bars (range 0 to 100) with a caption drawn over each.
  virtual void SetProgressPosition(ProgressBar, int /*position*/) {}
  virtual void SetProgressCaption(ProgressBar, const std::string& /*caption*/) {}
  virtual void SetProgressVisible(ProgressBar, bool /*visible*/) {}

  // Main window caption, application title and the status line (Label2).
  virtual std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption) { caption_ = caption; }
  virtual void SetApplicationTitle(const std::string& /*title*/) {}
  virtual void SetStatusText(const std::string& /*text*/) {}

  // Bring the main window back from minimized or tray state, before any box a run shows.
  virtual void RestoreWindow() {}
  // Let pending user-interface events run (a no-op for a host whose engine runs on a worker).
  virtual void ProcessMessages() {}

 private:
  std::string caption_;
};

}  // namespace vw
