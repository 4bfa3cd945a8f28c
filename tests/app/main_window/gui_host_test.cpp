// The GUI host between a worker and the window: boxes run on the window's thread while the
// worker waits, lines keep their order, and a flood of progress costs the window few updates.
#include <QTest>
#include <QThread>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/gui_host.h"
#include "app/message_boxes.h"

namespace vw::app {
namespace {

// Upper bound for each wait. QTest::qWaitFor keeps processing this thread's events while it polls,
// and that is what lets calls the host hands to the window thread run here.
constexpr int kWaitMs = 30000;

// Records what reaches the window and on which thread.
class RecordingView : public GuiHostView {
 public:
  QWidget* BoxParent() override { return nullptr; }
  void RestoreWindow() override {
    OnWindowThread();
    ++restores;
  }
  void ShowBar(ProgressBar bar, const BarState& state) override {
    OnWindowThread();
    if (bar == ProgressBar::File) {
      ++fileBarUpdates;
      lastFile = state;
    }
  }
  void ShowCaption(const std::string& text) override {
    OnWindowThread();
    caption = text;
  }
  void ShowApplicationTitle(const std::string&) override { OnWindowThread(); }
  void ShowStatusText(const std::string& text) override {
    OnWindowThread();
    status = text;
  }
  void AppendLogLines(const std::vector<std::string>& added) override {
    OnWindowThread();
    ++appends;
    lines.insert(lines.end(), added.begin(), added.end());
  }

  // Counts any call made off the thread that built the view. The test builds it on its own thread,
  // so offThread must stay 0.
  void OnWindowThread() {
    if (QThread::currentThread() != windowThread) ++offThread;
  }

  QThread* windowThread = QThread::currentThread();
  int offThread = 0;
  int restores = 0;
  int fileBarUpdates = 0;
  int appends = 0;
  BarState lastFile;
  std::string caption, status;
  std::vector<std::string> lines;
};

TEST(GuiHost, WorkerCallsReachTheWindowThreadInOrder) {
  BoxSeam::Enable();
  GuiHost host;
  RecordingView view;
  host.SetView(&view);
  // The handler cancels only for a two-line list, so the worker getting CancelBackup for {"a",
  // "b"} shows that the handler's answer travels back to it.
  host.SetChangesHandler([&](const std::vector<std::string>& lines) {
    view.OnWindowThread();
    return lines.size() == 2 ? ChangesAnswer::CancelBackup : ChangesAnswer::Continue;
  });
  // Queues the answer for the one Confirm below. The test later expects confirmed to be true and
  // exactly one recorded box with that text.
  BoxSeam::PushAnswer(true);

  constexpr int kLines = 20000;
  std::atomic<bool> done{false};
  bool confirmed = false;
  ChangesAnswer changes = ChangesAnswer::Continue;
  std::size_t linesBeforeBox = 0;
  // Stands in for the backup worker. confirmed, changes and linesBeforeBox are written only here
  // and read after join; done is atomic because the test thread polls it.
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) {
      host.AddLogLine("line " + std::to_string(i));
      host.SetProgressPosition(ProgressBar::File, i % 101);
      host.SetProgressCaption(ProgressBar::File, "file " + std::to_string(i));
      // Reached once, at i = 10000, so linesBeforeBox must come out as 10001.
      if (i == kLines / 2) {
        host.RestoreWindow();
        confirmed = host.Confirm("Ready to start backup now?\rname");
        linesBeforeBox = static_cast<std::size_t>(i) + 1;
        changes = host.ShowChanges({"a", "b"});
      }
    }
    host.SetStatusText("Backing up x..");
    host.SetCaption("Vaultwick");
    done = true;
  });
  // Wait before joining. Joining first would block this thread while the worker waits on a box
  // that only this thread can show.
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
  worker.join();
  // Delivers any batched output still pending, so the checks below see all 20000 lines.
  host.Flush();

  EXPECT_EQ(view.offThread, 0);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(changes, ChangesAnswer::CancelBackup);
  EXPECT_EQ(view.restores, 1);
  const auto boxes = BoxSeam::TakeShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Ready to start backup now?\rname");
  EXPECT_EQ(linesBeforeBox, static_cast<std::size_t>(kLines / 2 + 1));

  ASSERT_EQ(view.lines.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(view.lines[i], "line " + std::to_string(i));
  // Shown in batches, not once a call.
  EXPECT_LT(view.appends, kLines / 10);
  // 20000 positions and captions reach the view in fewer than 2000 updates, yet the last caption
  // shown is still "file 19999".
  EXPECT_LT(view.fileBarUpdates, kLines / 10);
  EXPECT_EQ(view.lastFile.caption, "file " + std::to_string(kLines - 1));
  EXPECT_EQ(view.status, "Backing up x..");
  EXPECT_EQ(host.Caption(), "Vaultwick");
  BoxSeam::Disable();
}

TEST(GuiHost, LinesLoggedBeforeABoxAreShownWhenItOpens) {
  BoxSeam::Enable();
  GuiHost host;
  RecordingView view;
  host.SetView(&view);
  std::size_t shownAtBox = 0;
  host.SetChangesHandler([&](const std::vector<std::string>&) {
    // Records how many lines the view already held when the box handler ran. No Flush is called,
    // so the five earlier lines must have been delivered before the box.
    shownAtBox = view.lines.size();
    return ChangesAnswer::Continue;
  });
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) host.AddLogLine("before " + std::to_string(i));
    host.ShowChanges({"x"});
    done = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
  worker.join();
  EXPECT_EQ(shownAtBox, 5u);
  BoxSeam::Disable();
}

}  // namespace
}  // namespace vw::app
