#include "server_process.h"

#include <QProcess>
#include <QStringList>

namespace vw::testing {
namespace {

constexpr int kBannerTimeoutMs = 20000;
constexpr const char* kBannerStart = "Listening on 127.0.0.1:";

}  // namespace

ServerProcess::ServerProcess(const std::string& root) : process_(std::make_unique<QProcess>()) {
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setStandardErrorFile(QProcess::nullDevice());
  process_->start(QString::fromUtf8(VW_UPDATE_SERVER_EXE),
                  {"--root", QString::fromStdString(root), "--port", "0"});
  if (!process_->waitForStarted(kBannerTimeoutMs)) {
    error_ = "cannot start " VW_UPDATE_SERVER_EXE;
    return;
  }
  // One line; the program may write it in pieces (and ends it with CR LF on Windows).
  QByteArray line;
  while (!line.contains('\n') && process_->waitForReadyRead(kBannerTimeoutMs))
    line += process_->readAllStandardOutput();
  const std::string banner = line.left(line.indexOf('\n')).trimmed().toStdString();
  if (banner.rfind(kBannerStart, 0) != 0) {
    error_ = "unexpected banner: " + banner;
    return;
  }
  port_ = static_cast<std::uint16_t>(std::stoi(banner.substr(banner.rfind(':') + 1)));
}

ServerProcess::~ServerProcess() {
  if (process_->state() == QProcess::NotRunning) return;
    // SIGTERM as users stop it; a Windows console program has no window to ask, so it is ended.
#ifdef _WIN32
  process_->kill();
#else
  process_->terminate();
#endif
  if (!process_->waitForFinished(10000)) {
    process_->kill();
    process_->waitForFinished(10000);
  }
}

}  // namespace vw::testing
