/*
 * Runs an update check on a worker thread while this dialog shows its log lines, progress and
 * message boxes on the window's thread. The workflow reports through workerHost_, which is built
 * from the window and its UpdateHost side. A check starts either when the window becomes active,
 * as gate_ allows, or from UpdateAvailable, which waits in a nested event loop. StartCheck starts
 * worker_, whose last act posts a queued call that stores the result and runs CheckEnded; that
 * joins the thread, clears running_ and emits checkFinished. running_ and abort_ are shared with
 * the worker, and closing_ makes boxes and desktop actions answer false while the destructor
 * waits.
 */
#include "app/update_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "app/update_gui_thread_host.h"
#include "gradient_button.h"
#include "log_memo.h"
#include "styled_progress_bar.h"
#include "vaultwick/version.h"

namespace vw::app {
using controls::ClGray;
using controls::ClLime;
using controls::ClRed;
using controls::GradientButton;
using controls::LogMemo;
using controls::StyledProgressBar;

namespace {

QFont PixelFont(const QFont& base, int pixels, bool bold = false) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

// The compiled-in build key, used as the constructor's default argument.
std::string UpdateWindow::DefaultPublicKey() {
  return build::kUpdatePublicKey;
}

UpdateWindow::UpdateWindow(const std::string& dataFolder, QWidget* owner, std::string publicKey)
    : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Update"));
  VersionRecord version;
  // The version read here feeds both the owner's caption and the loading of the update settings.
  GetFileVersion(version);
  if (owner != nullptr) {
    owner->setWindowTitle(QString::fromStdString(
        CaptionWithVersion(owner->windowTitle().toStdString(), VersionText(version))));
  }
  setWindowTitle(QString::fromUtf8(kUpdateWindowCaption));
  BuildControls();

  // workerHost_ is declared before workflow_, so the workflow, which holds a reference to the
  // host, is destroyed first.
  workerHost_ = std::make_unique<UpdateGuiThreadHost>(*this, static_cast<UpdateHost&>(*this));
  workflow_ = std::make_unique<UpdateWorkflow>(
      *workerHost_, LoadUpdateSettings(dataFolder, version), std::move(publicKey));
  // The workflow watches abort_, so done, UpdateAvailable and the destructor can stop a check from
  // the window's thread.
  workflow_->SetAbortFlag(&abort_);
}

UpdateWindow::~UpdateWindow() {
  // Set before waiting, so boxes and file openings posted by the ending check return false instead
  // of opening.
  closing_ = true;
  // The wait below blocks for events until the queued CheckEnded clears running_, which happens
  // only after the worker is joined.
  abort_ = true;
  // The check's posted calls run here until it has ended; its boxes answer without opening.
  while (running_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void UpdateWindow::BuildControls() {
  setFixedSize(574, 181);
  setFont(PixelFont(font(), 11));
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);

  progress_ = new StyledProgressBar(this);
  progress_->setObjectName(QStringLiteral("Lumo_progressbar1"));
  progress_->setFixedHeight(25);
  progress_->setMax(100);
  progress_->setPosition(50);
  progress_->setCaption(QStringLiteral("testing"));
  progress_->setColorBack(Qt::black);
  progress_->setColorStart(ClLime());
  progress_->setColorEnd(ClRed());
  progress_->setSteps(40);
  progress_->setBorderWidth(1);
  progress_->setColorBorder(ClGray());
  progress_->setFont(PixelFont(font(), 16, true));
  progress_->setFontColor(Qt::white);
  progress_->setAlignment(Qt::AlignHCenter);
  progress_->setValueAsText(false);

  log_ = new LogMemo(this);
  log_->setObjectName(QStringLiteral("Lumo_memo1"));
  log_->setMaxLines(0);
  log_->setFrameShape(QFrame::NoFrame);
  log_->setReadOnly(true);
  log_->setFont(PixelFont(font(), 11));
  log_->setMouseOverColor(log_->color());

  close_ = new GradientButton(this);
  close_->setObjectName(QStringLiteral("Lumo_grbutton1"));
  close_->setCaption(QStringLiteral("Close"));
  close_->setFixedWidth(46);
  close_->setElliptic(false);
  close_->setCornerRadius(15);
  // Close goes through reject and then done, which aborts a running check.
  connect(close_, &GradientButton::clicked, this, &QDialog::reject);

  // The log takes all spare width, and the fixed-width Close button sits to its right.
  auto* below = new QHBoxLayout;
  below->setContentsMargins(0, 0, 0, 0);
  below->setSpacing(0);
  below->addWidget(log_, 1);
  below->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(progress_);
  layout->addLayout(below, 1);
}

Result<bool> UpdateWindow::UpdateAvailable() {
  // A check already running gives false at once rather than starting a second worker.
  if (running_) return false;
  QEventLoop loop;
  // The nested loop ends when checkFinished is emitted by CheckEnded.
  connect(this, &UpdateWindow::checkFinished, &loop, &QEventLoop::quit);
  StartCheck(Mode::CheckOnly);
  if (running_) loop.exec();
  // Still running: the program is ending and left the loop early; the check stops now.
  if (running_) {
    // The loop ended without checkFinished; the worker is told to stop and false is returned.
    abort_ = true;
    return false;
  }
  // Stored by the queued call just before CheckEnded emitted checkFinished.
  return lastCheck_;
}

void UpdateWindow::StartCheck(Mode mode) {
  // Assigning to a std::thread that is still joinable would call std::terminate, so a finished
  // worker whose queued notice is still pending is joined first.
  if (worker_.joinable()) worker_.join();  // an ended check whose notice is still queued
  running_ = true;
  // Clears a stop request left by an earlier check.
  abort_ = false;
  lastCheck_ = false;
  worker_ = std::thread([this, mode] {
    Result<bool> checked = false;
    if (mode == Mode::CheckOnly)
      checked = workflow_->UpdateAvailable();
    else
      workflow_->WindowActivated();
    // Queued after every line and box of the check, so it is handled last.
    QMetaObject::invokeMethod(
        this,
        [this, checked] {
          // Written on the window's thread, so lastCheck_ needs no lock.
          lastCheck_ = checked;
          CheckEnded();
        },
        Qt::QueuedConnection);
  });
}

void UpdateWindow::CheckEnded() {
  // The worker has already posted its last call, so this join returns once its function returns.
  if (worker_.joinable()) worker_.join();
  // Cleared only after the join, so the destructor's wait ends with no thread left.
  running_ = false;
  emit checkFinished();
}

bool UpdateWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // The gate decides, given whether a check runs, if this activation starts a full check.
    if (gate_.Activated(running_)) StartCheck(Mode::Full);
  } else if (e->type() == QEvent::WindowDeactivate) {
    gate_.Deactivated();
  }
  return QDialog::event(e);
}

void UpdateWindow::done(int result) {
  // Aborts only a running check; closing the dialog still proceeds at once.
  if (running_) abort_ = true;
  QDialog::done(result);
}

void UpdateWindow::showEvent(QShowEvent* e) {
  gate_.Shown();
  QDialog::showEvent(e);
}

void UpdateWindow::ClearUpdateLog() {
  log_->clear();
}

void UpdateWindow::AppendUpdateLogLine(const std::string& line) {
  log_->appendPlainText(QString::fromStdString(line));
}

void UpdateWindow::ScrollUpdateLogToBottom() {
  log_->ScrollToBottom();
}

void UpdateWindow::SetProgressMaximum(std::int64_t maximum) {
  // The bar takes doubles; the 64-bit count is converted as it is.
  progress_->setMax(static_cast<double>(maximum));
}

void UpdateWindow::SetProgressPosition(std::int64_t position) {
  progress_->setPosition(static_cast<double>(position));
}

void UpdateWindow::SetProgressCaption(const std::string& caption) {
  progress_->setCaption(QString::fromStdString(caption));
}

bool UpdateWindow::Box(BoxKind kind, const std::string& text) {
  // During destruction every box answers false, which a confirmation reads as No.
  if (closing_) return false;
  // The change notes come with CR LF line ends; a box breaks its lines at CR alone.
  QString shown = QString::fromStdString(text);
  // For example, "a\r\nb" becomes "a\rb", so the box shows one line break instead of two.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  // The gate is told of the box before it opens and after it closes, since a modal box changes
  // which window is active.
  gate_.BoxOpening();
  const bool answer = ShowBox(this, kind, shown);
  gate_.BoxClosed();
  return answer;
}

bool UpdateWindow::Confirm(const std::string& text) {
  return Box(BoxKind::Confirmation, text);
}

void UpdateWindow::ShowError(const std::string& text) {
  Box(BoxKind::Error, text);
}

void UpdateWindow::ShowInformation(const std::string& text) {
  Box(BoxKind::Information, text);
}

bool UpdateWindow::OpenFile(const std::string& file, const std::string& /*workingFolder*/) {
  // The desktop's handler chooses the working folder of what it starts.
  if (closing_ || !desktop_.openUrl) return false;
  return desktop_.openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

bool UpdateWindow::OpenFolder(const std::string& folder) {
  if (closing_ || !desktop_.openUrl) return false;
  return desktop_.openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void UpdateWindow::TerminateApplication() {
  // Does nothing when no end action was set.
  if (desktop_.endApplication) desktop_.endApplication();
}

}  // namespace vw::app
