/*
 * Implements the engine's Host for a worker thread in two ways. Boxes, the changes dialog and
 * RestoreWindow are run on the window's thread through OnWindowThreadAndWait, and the caller
 * blocks until they return. Setters for bars, caption, title, status and log lines only store
 * values under mutex_, raise dirty flags and call Changed, which posts at most one pending
 * refresh. Flush copies and clears the stored state under the lock, then drives the view outside
 * it, so the worker never waits on painting.
 */
#include "app/gui_host.h"

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <type_traits>
#include <utility>

namespace vw::app {
namespace {

// Overall uses slot 0 and every other bar uses slot 1; OverallPosition and OverallCaption read
// slot 0 directly.
int Index(ProgressBar bar) {
  return bar == ProgressBar::Overall ? 0 : 1;
}

}  // namespace

// The timer is single-shot: RefreshSoon arms it for the remaining part of one interval, and Flush
// stops it.
GuiHost::GuiHost(QObject* parent) : QObject(parent) {
  refreshTimer_.setSingleShot(true);
  connect(&refreshTimer_, &QTimer::timeout, this, &GuiHost::Flush);
  sinceRefresh_.start();
}

void GuiHost::SetView(GuiHostView* view) {
  view_ = view;
}

void GuiHost::SetChangesHandler(
    std::function<ChangesAnswer(const std::vector<std::string>&)> handler) {
  changes_ = std::move(handler);
}

bool GuiHost::OnWindowThread() const {
  return QThread::currentThread() == thread();
}

// Runs `f` on the window's thread and returns its result; the calling thread waits.
template <typename F>
auto GuiHost::OnWindowThreadAndWait(F f) -> decltype(f()) {
  using Result = decltype(f());
  // On the window's thread the call runs directly; a blocking queued invocation aimed at one's own
  // thread would deadlock.
  if (OnWindowThread()) return f();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
  } else {
    // Capturing by reference is sound because the caller stays blocked until the lambda has run;
    // Result must be default-constructible and assignable.
    Result result{};
    QMetaObject::invokeMethod(
        this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

bool GuiHost::ShowBoxHere(BoxKind kind, const std::string& text) {
  Flush();  // the lines before the box are on screen when it opens
  return ShowBox(view_ ? view_->BoxParent() : nullptr, kind, QString::fromStdString(text));
}

bool GuiHost::Confirm(const std::string& text) {
  return OnWindowThreadAndWait([&] { return ShowBoxHere(BoxKind::Confirmation, text); });
}

void GuiHost::ShowError(const std::string& text) {
  OnWindowThreadAndWait([&] { ShowBoxHere(BoxKind::Error, text); });
}

void GuiHost::ShowWarning(const std::string& text) {
  OnWindowThreadAndWait([&] { ShowBoxHere(BoxKind::Warning, text); });
}

void GuiHost::ShowInformation(const std::string& text) {
  OnWindowThreadAndWait([&] { ShowBoxHere(BoxKind::Information, text); });
}

ChangesAnswer GuiHost::ShowChanges(const std::vector<std::string>& lines) {
  return OnWindowThreadAndWait([&] {
    Flush();
    return changes_ ? changes_(lines) : ChangesAnswer::Continue;
  });
}

void GuiHost::RestoreWindow() {
  OnWindowThreadAndWait([&] {
    Flush();
    if (view_) view_->RestoreWindow();
  });
}

void GuiHost::SetProgressPosition(ProgressBar bar, int position) {
  {
    std::lock_guard lock(mutex_);
    BarState& state = bars_[Index(bar)];
    // An unchanged position returns before Changed, so a repeated percentage posts nothing.
    // Captions and visibility have no such check and always mark their bar dirty.
    if (state.position == position) return;
    state.position = position;
    barsDirty_[Index(bar)] = true;
  }
  Changed();
}

void GuiHost::SetProgressCaption(ProgressBar bar, const std::string& caption) {
  {
    std::lock_guard lock(mutex_);
    bars_[Index(bar)].caption = caption;
    barsDirty_[Index(bar)] = true;
  }
  Changed();
}

void GuiHost::SetProgressVisible(ProgressBar bar, bool visible) {
  {
    std::lock_guard lock(mutex_);
    bars_[Index(bar)].visible = visible;
    barsDirty_[Index(bar)] = true;
  }
  Changed();
}

std::string GuiHost::Caption() const {
  std::lock_guard lock(mutex_);
  return caption_;
}

void GuiHost::SetCaption(const std::string& caption) {
  {
    std::lock_guard lock(mutex_);
    caption_ = caption;
    captionDirty_ = true;
  }
  Changed();
}

// No dirty flag is raised, so the window's own caption is not sent back to it. A caption the
// engine set but that is not shown yet wins and replaces the window's change at the next flush.
void GuiHost::NoteCaption(const std::string& caption) {
  std::lock_guard lock(mutex_);
  if (!captionDirty_) caption_ = caption;
}

void GuiHost::SetApplicationTitle(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    title_ = title;
    titleDirty_ = true;
  }
  Changed();
}

void GuiHost::SetStatusText(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    status_ = text;
    statusDirty_ = true;
  }
  Changed();
}

void GuiHost::AddLogLine(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  Changed();
}

int GuiHost::OverallPosition() const {
  std::lock_guard lock(mutex_);
  return bars_[0].position;
}

std::string GuiHost::OverallCaption() const {
  std::lock_guard lock(mutex_);
  return bars_[0].caption;
}

// On the window's thread every store is shown at once, without waiting for the interval.
void GuiHost::Changed() {
  if (OnWindowThread()) {
    Flush();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Coalescing: the first store after a flush posts RefreshSoon, and later stores return here
    // until Flush clears the flag.
    if (refreshPosted_) return;
    refreshPosted_ = true;
  }
  QMetaObject::invokeMethod(
      this, [this] { RefreshSoon(); }, Qt::QueuedConnection);
}

// Example: if 20 ms have passed since the last flush, the timer is started for 30 ms; if it is
// already running, it is left alone.
void GuiHost::RefreshSoon() {
  const auto waited = std::chrono::milliseconds(sinceRefresh_.elapsed());
  if (waited >= kRefreshInterval) {
    Flush();
  } else if (!refreshTimer_.isActive()) {
    refreshTimer_.start(kRefreshInterval - waited);
  }
}

void GuiHost::Flush() {
  std::array<BarState, 2> bars;
  std::array<bool, 2> barsDirty;
  std::string caption, title, status;
  bool captionDirty, titleDirty, statusDirty;
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    // The flag is cleared inside the same lock as the copy, so a store arriving after this
    // snapshot posts a fresh refresh rather than being lost.
    refreshPosted_ = false;
    bars = bars_;
    barsDirty = barsDirty_;
    barsDirty_ = {false, false};
    caption = caption_;
    captionDirty = std::exchange(captionDirty_, false);
    title = title_;
    titleDirty = std::exchange(titleDirty_, false);
    status = status_;
    statusDirty = std::exchange(statusDirty_, false);
    // The swap hands the pending lines over in their order and leaves lines_ empty for the next
    // batch.
    lines.swap(lines_);
  }
  refreshTimer_.stop();
  sinceRefresh_.restart();
  // Without a view, the state taken above is dropped: the dirty flags are already cleared and the
  // lines discarded.
  if (!view_) return;
  if (!lines.empty()) view_->AppendLogLines(lines);
  if (barsDirty[0]) view_->ShowBar(ProgressBar::Overall, bars[0]);
  if (barsDirty[1]) view_->ShowBar(ProgressBar::File, bars[1]);
  if (captionDirty) view_->ShowCaption(caption);
  if (titleDirty) view_->ShowApplicationTitle(title);
  if (statusDirty) view_->ShowStatusText(status);
}

}  // namespace vw::app
