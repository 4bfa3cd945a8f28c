#pragma once
// What the update workflow needs of the window that shows it: the update log pane, the
// progress bar, modal boxes, opening a file or a folder with the desktop's handler, and
// ending the application. The update window, the headless tool and the tests implement it.

#include <cstdint>
#include <string>

namespace vw {

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;

  // The update log pane: one line per call (already stamped when the caller asked for it).
  virtual void ClearUpdateLog() = 0;
  virtual void AppendUpdateLogLine(const std::string& line) = 0;
  virtual void ScrollUpdateLogToBottom() {}

  // The progress bar at the top of the update window: a 64-bit range and a caption.
  virtual void SetProgressMaximum(std::int64_t /*maximum*/) {}
  virtual void SetProgressPosition(std::int64_t /*position*/) {}
  virtual void SetProgressCaption(const std::string& /*caption*/) {}

  // Modal boxes; a "\r" in a text breaks the line. Confirm returns true only for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowInformation(const std::string& text) = 0;

  // The desktop's default handler: true when the file or folder was opened.
  virtual bool OpenFile(const std::string& file, const std::string& workingFolder) = 0;
  virtual bool OpenFolder(const std::string& folder) = 0;
  // Ends the application normally, without the main window's closing question.
  virtual void TerminateApplication() = 0;

  // Let pending user-interface events run.
  virtual void ProcessMessages() {}
};

}  // namespace vw
