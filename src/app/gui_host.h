#pragma once
// The engine's host in the desktop program. The engine runs on a worker thread; this host
// brings each of its calls to the window's thread:
//  - boxes, the changes dialog and RestoreWindow are run there and waited for (the lines
//    logged before a box are shown first);
//  - progress bars, caption, title, status text and log lines are stored and shown by one
//    refresh at most every kRefreshInterval, so a run of 100,000 files costs the window no
//    more than a screen can show. Log lines keep their order.
// Calls made on the window's thread itself take effect at once.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "host/host.h"

class QWidget;

namespace vw::app {

struct BarState {
  int position = 0;
  std::string caption;
  bool visible = false;
};

// The main window, as the host drives it. Called on the window's thread only.
class GuiHostView {
 public:
  virtual ~GuiHostView() = default;
  virtual QWidget* BoxParent() = 0;
  virtual void RestoreWindow() = 0;
  virtual void ShowBar(ProgressBar bar, const BarState& state) = 0;
  virtual void ShowCaption(const std::string& caption) = 0;
  virtual void ShowApplicationTitle(const std::string& title) = 0;
  virtual void ShowStatusText(const std::string& text) = 0;
  virtual void AppendLogLines(const std::vector<std::string>& lines) = 0;
};

class GuiHost : public QObject, public Host {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRefreshInterval{50};

  // Lives on the window's thread (the thread that makes it).
  explicit GuiHost(QObject* parent = nullptr);

  void SetView(GuiHostView* view);
  void SetChangesHandler(std::function<ChangesAnswer(const std::vector<std::string>&)> handler);

  bool Confirm(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  ChangesAnswer ShowChanges(const std::vector<std::string>& lines) override;

  void SetProgressPosition(ProgressBar bar, int position) override;
  void SetProgressCaption(ProgressBar bar, const std::string& caption) override;
  void SetProgressVisible(ProgressBar bar, bool visible) override;

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  // The window's caption was changed by the window itself: remembered, not shown again.
  void NoteCaption(const std::string& caption);
  void SetApplicationTitle(const std::string& title) override;
  void SetStatusText(const std::string& text) override;

  void RestoreWindow() override;
  // The engine runs on a worker: the window's event loop runs by itself.
  void ProcessMessages() override {}

  // The log book's sink: any thread, in line order.
  void AddLogLine(const std::string& line);

  // The overall bar's latest position and caption (also ones not shown yet), for the tick's
  // caption and the tray's progress.
  int OverallPosition() const;
  std::string OverallCaption() const;
  // Shows everything stored so far. Window's thread.
  void Flush();

 private:
  bool OnWindowThread() const;
  void Changed();      // something was stored: show it now or schedule a refresh
  void RefreshSoon();  // window's thread
  bool ShowBoxHere(BoxKind kind, const std::string& text);
  template <typename F>
  auto OnWindowThreadAndWait(F f) -> decltype(f());

  GuiHostView* view_ = nullptr;
  std::function<ChangesAnswer(const std::vector<std::string>&)> changes_;

  mutable std::mutex mutex_;  // guards what follows
  std::array<BarState, 2> bars_;
  std::array<bool, 2> barsDirty_{false, false};
  std::string caption_;
  bool captionDirty_ = false;
  std::string title_;
  bool titleDirty_ = false;
  std::string status_;
  bool statusDirty_ = false;
  std::vector<std::string> lines_;
  bool refreshPosted_ = false;

  QTimer refreshTimer_;  // window's thread
  QElapsedTimer sinceRefresh_;
};

}  // namespace vw::app
