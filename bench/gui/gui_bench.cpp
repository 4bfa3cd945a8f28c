// How the main window answers during a run over many files. A 10 ms timer on the window's
// thread measures the longest gap between its ticks (the event loop's answer time) while
// the Backup button runs one item over a fresh tree; then Abort is pressed during the copy
// pass and during the inventory, and the time until the run has ended is measured.
//   gui_bench [FILES]   (default 100000)
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "settings/backup_items.h"

namespace {

namespace fs = std::filesystem;
using vw::app::AppContext;
using vw::app::MainWindow;

constexpr int kProbeMs = 10;
constexpr double kAnswerTargetMs = 100;
constexpr double kAbortTargetMs = 500;

void MakeTree(const std::string& root, int files) {
  const std::string payload(64, 'x');
  for (int i = 0; i < files; ++i) {
    const std::string folder = root + "/d" + std::to_string(i / 1000);
    if (i % 1000 == 0) fs::create_directories(folder);
    std::ofstream(folder + "/f" + std::to_string(i) + ".txt") << payload << i;
  }
}

// The longest gap between two ticks of a 10 ms timer, less the 10 ms, while it runs.
class LoopProbe {
 public:
  LoopProbe() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double now = clock_.nsecsElapsed() / 1e6;
      const double late = std::max(0.0, now - last_ - kProbeMs);
      worst_ = std::max(worst_, late);
      lates_.push_back(late);
      last_ = now;
    });
  }
  void Start() {
    worst_ = 0;
    lates_.clear();
    clock_.start();
    last_ = 0;
    timer_.start(kProbeMs);
  }
  double Stop() {
    timer_.stop();
    return worst_;
  }
  // The answer time that 99 in 100 ticks met.
  double Percentile99() {
    if (lates_.empty()) return 0;
    std::sort(lates_.begin(), lates_.end());
    return lates_[lates_.size() * 99 / 100];
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;
  double worst_ = 0;
  std::vector<double> lates_;
};

void WaitForRunEnd(AppContext& context) {
  while (context.RunActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Pumps events until `ready` holds (or the run has ended).
template <typename F>
void PumpUntil(AppContext& context, F ready) {
  while (context.RunActive() && !ready()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Starts a run into an empty target, presses Abort once `ready` holds (checked every 5 ms), and
// returns the milliseconds from the press to the run's end.
template <typename F>
double AbortLatency(AppContext& context, MainWindow& window, const std::string& target, F ready) {
  fs::remove_all(target);
  fs::create_directories(target);
  QElapsedTimer started;
  started.start();
  window.BackupClicked();
  PumpUntil(context, [&] { return ready(started.elapsed()); });
  if (!context.RunActive()) return -1;
  QElapsedTimer clock;
  clock.start();
  window.AbortClicked();
  WaitForRunEnd(context);
  return clock.nsecsElapsed() / 1e6;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen + "\n";
}

const char* Verdict(double value, double target) {
  return value >= 0 && value <= target ? "ok" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  vw::app::BoxSeam::Enable();

  char pattern[] = "/tmp/vw-gui-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return 1;
  const std::string work = made;
  const std::string source = work + "/source";
  const std::string target = work + "/target";
  fs::create_directories(work + "/data");
  fs::create_directories(target);
  std::fprintf(stderr, "making %d files..\n", files);
  MakeTree(source, files);
  std::ofstream(work + "/data/Vaultwick.ini") << "[settings]\n";

  int status = 0;
  {
    AppContext context(work + "/data/");
    context.settings.backupList.emplace_back(
        vw::BackupItemFields{source, target, vw::kTypeManual, vw::kDefaultInterval}, "");
    MainWindow window(context);
    window.show();
    LoopProbe probe;

    // A full run: inventory of both trees, then the copy of every file.
    QElapsedTimer runClock;
    runClock.start();
    probe.Start();
    window.BackupClicked();
    WaitForRunEnd(context);
    const double worstGap = probe.Stop();
    const double runSeconds = runClock.nsecsElapsed() / 1e9;

    // Abort during the copy pass (the overall bar moves past 40 there) and during the
    // inventory (a tenth of a second into the run).
    const double copyAbort = AbortLatency(
        context, window, target, [&](qint64) { return context.host.OverallPosition() >= 45; });
    bool inInventory = false;
    const double listAbort = AbortLatency(context, window, target, [&](qint64 sinceStart) {
      if (!context.state.running || sinceStart < 100) return false;
      // The last line tells the step: the source tree is being listed.
      const auto lines = context.log.Lines();
      inInventory = !lines.empty() &&
                    lines.back().find("> Generating source file list [") != std::string::npos;
      return true;
    });

    std::printf("files: %d, full run %.2f s\n", files, runSeconds);
    std::printf("event loop: longest answer %.1f ms, 99%% within %.1f ms  (target <= %.0f: %s)\n",
                worstGap, probe.Percentile99(), kAnswerTargetMs,
                Verdict(worstGap, kAnswerTargetMs));
    std::printf("machine: %ld cores, load average %s", sysconf(_SC_NPROCESSORS_ONLN),
                LoadAverage().c_str());
    std::printf("abort in copy pass: run ended %.1f ms after the press  (target <= %.0f: %s)\n",
                copyAbort, kAbortTargetMs, Verdict(copyAbort, kAbortTargetMs));
    std::printf("abort in inventory: run ended %.1f ms after the press  (target <= %.0f: %s)%s\n",
                listAbort, kAbortTargetMs, Verdict(listAbort, kAbortTargetMs),
                inInventory ? "" : "  [the inventory had ended before the press]");
    if (worstGap > kAnswerTargetMs || copyAbort < 0 || copyAbort > kAbortTargetMs ||
        listAbort < 0 || listAbort > kAbortTargetMs)
      status = 1;
  }
  fs::remove_all(work);
  return status;
}
