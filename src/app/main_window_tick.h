#pragma once
// The main window's once-a-second tick (Timer1Timer), run by the scheduler of the core.
// Kept in a unit of its own: the scheduler's colour type and the styled controls' colour
// type share a name, so no unit may include both.

#include <functional>
#include <memory>
#include <string>

#include "engine/run_outcome.h"
#include "engine/run_state.h"
#include "host/host.h"
#include "settings/settings.h"
#include "util/datetime.h"

namespace vw::app {

struct TickColour {
  int r = 0, g = 0, b = 0;
};

// The parts of the main window the tick drives beyond the host.
class TickView {
 public:
  virtual ~TickView() = default;
  virtual bool SettingsWindowShowing() const = 0;
  virtual int OverallPosition() const = 0;
  virtual void ShowRunButtons(bool running) = 0;
  virtual void SetPauseButtonVisible(bool visible) = 0;
  virtual void SetPauseButtonColour(TickColour endColour) = 0;
  virtual void SetAbortButtonColour(TickColour endColour) = 0;
  virtual void SetStatusColour(TickColour colour) = 0;
  virtual void SetTrayHint(const std::string& hint) = 0;
};

// The tray hint for a status text: "Vaultwick", a line break and the status, cut to fit.
std::string TrayHintFor(const std::string& status);

using StartItemFunction = std::function<bool(const std::string& backupname,
                                             const std::string& source, const std::string& target)>;

class MainWindowTick {
 public:
  // `rows` holds the backup list the tick decides on; the window keeps it current.
  MainWindowTick(const Settings& rows, Host& host, RunState& state, TickView& view,
                 StartItemFunction startItem);
  ~MainWindowTick();

  // One tick; true when it started an item.
  bool Tick();
  // A run of the item has ended, however it was started: a failed run holds the item's
  // automatic retry back for a while, any other ending lets it go.
  void RunEnded(const std::string& source, const std::string& target, RunStatus status);
  void SetClock(std::function<DayNumber()> clock);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vw::app
