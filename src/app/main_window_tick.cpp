/*
 * Wraps the core scheduler so the main window can drive its once-a-second tick through TickView,
 * converting the scheduler's StatusRgb colours to TickColour on the way. Impl owns a ViewAdapter
 * and the Scheduler built on it. Tick, RunEnded and SetClock forward straight to that scheduler,
 * and the scheduler's item start is routed through the given start function.
 */
#include "app/main_window_tick.h"

#include "schedule/scheduler.h"

namespace vw::app {
namespace {

// Copies the three channels unchanged; no range is checked or clamped.
TickColour Colour(StatusRgb rgb) {
  return {rgb.r, rgb.g, rgb.b};
}

// The scheduler's view of the window, forwarded without the scheduler's colour type.
class ViewAdapter : public SchedulerView {
 public:
  explicit ViewAdapter(TickView& view) : view_(view) {}
  bool SettingsWindowShowing() const override { return view_.SettingsWindowShowing(); }
  int OverallPosition() const override { return view_.OverallPosition(); }
  void ShowRunButtons(bool running) override { view_.ShowRunButtons(running); }
  void SetPauseButtonVisible(bool visible) override { view_.SetPauseButtonVisible(visible); }
  void SetPauseButtonColour(StatusRgb colour) override {
    view_.SetPauseButtonColour(Colour(colour));
  }
  void SetAbortButtonColour(StatusRgb colour) override {
    view_.SetAbortButtonColour(Colour(colour));
  }
  void SetStatusColour(StatusRgb colour) override { view_.SetStatusColour(Colour(colour)); }
  void SetTrayHint(const std::string& hint) override { view_.SetTrayHint(hint); }

 private:
  TickView& view_;
};

// The item runs on the run worker; when it has finished, the window hands its outcome to
// RunEnded.
BackupFunction StartOnWorker(StartItemFunction start) {
  // The start function's bool result is dropped and an empty RunOutcome is returned at once, so
  // the scheduler gets no real outcome here; the run's real ending reaches it later through
  // RunEnded. A null start function starts nothing.
  return [start = std::move(start)](const std::string& name, const std::string& source,
                                    const std::string& target) {
    if (start) start(name, source, target);
    return RunOutcome{};
  };
}

}  // namespace

std::string TrayHintFor(const std::string& status) {
  return TrayHint(status);
}

struct MainWindowTick::Impl {
  Impl(const Settings& rows, Host& host, RunState& state, TickView& view, StartItemFunction start)
      : adapter(view), scheduler(rows, host, state, adapter, StartOnWorker(std::move(start))) {}
  // Declared before scheduler on purpose: members are built in declaration order, and the
  // scheduler's constructor is handed a reference to this adapter.
  ViewAdapter adapter;
  Scheduler scheduler;
};

MainWindowTick::MainWindowTick(const Settings& rows, Host& host, RunState& state, TickView& view,
                               StartItemFunction startItem)
    : impl_(std::make_unique<Impl>(rows, host, state, view, std::move(startItem))) {}

MainWindowTick::~MainWindowTick() = default;

bool MainWindowTick::Tick() {
  // Only the started flag of the tick's result is passed on to the window.
  return impl_->scheduler.Timer1Timer().started;
}

void MainWindowTick::RunEnded(const std::string& source, const std::string& target,
                              RunStatus status) {
  impl_->scheduler.RunEnded(source, target, status);
}

void MainWindowTick::SetClock(std::function<DayNumber()> clock) {
  impl_->scheduler.SetClock(std::move(clock));
}

}  // namespace vw::app
