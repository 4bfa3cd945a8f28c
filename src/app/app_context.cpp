#include "app/app_context.h"

#include <QGuiApplication>
#include <QPainter>

#include "archive/old_archives.h"
#include "util/datetime.h"

// The resources are compiled into the static window library; nothing refers to them, so
// the linker would drop them unless they are registered by name.
static void InitAppResources() {
  Q_INIT_RESOURCE(vaultwick);
}

namespace vw::app {
namespace {

// PNG renditions of the SVG drawings (tools/icons draws them): the same pictures on every system.
constexpr const char* kIconResource = ":/vaultwick/vaultwick-icon-%1.png";
constexpr const char* kLogoResource = ":/vaultwick/vaultwick-logo.png";

}  // namespace

QIcon AppIcon() {
  InitAppResources();
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString::fromLatin1(kIconResource).arg(side), QSize(side, side));
  return icon;
}

QPixmap LogoPixmap(const QSize& size) {
  InitAppResources();
  const QPixmap logo(QString::fromLatin1(kLogoResource));
  if (logo.isNull()) return {};
  // Sharp on high-density screens: drawn at device pixels, shown at the logical size; the
  // logo keeps its proportions, centred.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  const QSize pixels = size * ratio;
  const QPixmap scaled = logo.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPixmap pixmap(pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.drawPixmap((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2,
                     scaled);
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

AppContext::AppContext(const std::string& folder)
    : dataFolder(folder),
      store(folder),
      log(settings, folder),
      host(this),
      archiver_(settings, log, host, state),
      engine_(settings, store, log, host, state),
      worker_(this) {
  InitAppResources();
  log.SetSink([this](const std::string& line) { host.AddLogLine(line); });
  engine_.SetAfterBackupActions(
      {[this](const std::vector<std::string>& folders) { return archiver_.CreateArchive(folders); },
       [this] { return RemoveOldArchivesCompletely(settings, log, Now()); }});
  host.SetChangesHandler([this](const std::vector<std::string>& lines) {
    return hooks.showChanges ? hooks.showChanges(lines) : ChangesAnswer::Continue;
  });
  // Called on whichever thread saved the list, which is then its only writer.
  store.SetBackupTimesSavedHook([this] {
    TakeSnapshot();
    QMetaObject::invokeMethod(
        this, [this] { emit backupTimesSaved(); }, Qt::QueuedConnection);
  });
  connect(&worker_, &RunWorker::finished, this, [this] {
    stopAfterItem_ = false;
    TakeSnapshot();
    host.Flush();
    emit runFinished();
  });
}

AppContext::~AppContext() {
  if (worker_.Busy()) {
    state.RequestAbort(AbortCause::System);
    worker_.WaitUntilIdle();
  }
  log.SetSink(nullptr);
  store.SetBackupTimesSavedHook(nullptr);
}

bool AppContext::StartJob(std::function<void()> job, RunOrigin origin, const std::string& name) {
  if (worker_.Busy() || state.running || RestoreActive()) return false;
  stopAfterItem_ = false;
  lastItems_.clear();
  if (!worker_.Start(std::move(job))) return false;
  emit runStarted(origin, QString::fromStdString(name));
  return true;
}

bool AppContext::StartBackup(const std::string& backupname, const std::string& source,
                             const std::string& target, RunOrigin origin) {
  return StartJob(
      [this, backupname, source, target] {
        lastItems_.push_back({source, target, engine_.Run(backupname, source, target)});
      },
      origin, backupname);
}

bool AppContext::StartBackupAll() {
  return StartJob(
      [this] {
        // The number of items is taken once; the items themselves only change by the stamps.
        const std::size_t count = settings.backupList.size();
        for (std::size_t row = 0; row < count && !stopAfterItem_; ++row) {
          const std::string source = settings.backupList[row].Source();
          const std::string target = settings.backupList[row].Target();
          lastItems_.push_back({source, target, engine_.Run(source, source, target)});
        }
      },
      RunOrigin::BackupButton, "");
}

std::vector<BackupItem> AppContext::BackupListSnapshot() const {
  std::lock_guard lock(snapshotMutex_);
  return snapshot_;
}

void AppContext::RefreshBackupListSnapshot() {
  if (!worker_.Busy()) TakeSnapshot();
}

void AppContext::TakeSnapshot() {
  std::lock_guard lock(snapshotMutex_);
  snapshot_ = settings.backupList;
}

}  // namespace vw::app
