/*
 * Shows the program's modal boxes through QMessageBox, titled with the application name, unless
 * the test seam is enabled. The seam is one process-wide SeamState behind a mutex: while enabled,
 * each box is recorded with its kind and text and answered from the queued answers instead of
 * opening. BoxSeam's static members switch the seam, queue answers and collect what was shown.
 */
#include "app/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <mutex>
#include <optional>

namespace vw::app {
namespace {

struct SeamState {
  std::mutex mutex;
  bool enabled = false;
  std::deque<bool> answers;
  std::vector<ShownBox> shown;
};

SeamState& Seam() {
  // Function-local static: built on first use and shared by every thread and every call.
  static SeamState state;
  return state;
}

// With the seam on: the box recorded and its answer; nothing otherwise.
std::optional<bool> SeamAnswer(BoxKind kind, const QString& text) {
  SeamState& seam = Seam();
  std::lock_guard lock(seam.mutex);
  if (!seam.enabled) return std::nullopt;
  seam.shown.push_back({kind, text});
  // An empty queue answers No (false), also for Error, Warning and Information boxes, which return
  // true when really shown.
  if (seam.answers.empty()) return false;
  const bool answer = seam.answers.front();
  seam.answers.pop_front();
  return answer;
}

}  // namespace

bool AskDefaultNo(QWidget* parent, const QString& text) {
  if (const std::optional<bool> answer = SeamAnswer(BoxKind::Confirmation, text)) return *answer;
  QString shown = text;
  // QMessageBox breaks lines at "\n", so each "\r" in the program's texts is turned into one.
  shown.replace(QChar('\r'), QChar('\n'));
  return QMessageBox::question(parent, QApplication::applicationName(), shown,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool ShowBox(QWidget* parent, BoxKind kind, const QString& text) {
  if (const std::optional<bool> answer = SeamAnswer(kind, text)) return *answer;
  QString shown = text;
  shown.replace(QChar('\r'), QChar('\n'));
  const QString title = QApplication::applicationName();
  switch (kind) {
    case BoxKind::Error:
      QMessageBox::critical(parent, title, shown);
      return true;
    case BoxKind::Warning:
      QMessageBox::warning(parent, title, shown);
      return true;
    case BoxKind::Information:
      QMessageBox::information(parent, title, shown);
      return true;
    case BoxKind::Confirmation:
      return QMessageBox::question(parent, title, shown, QMessageBox::Yes | QMessageBox::No) ==
             QMessageBox::Yes;
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

void BoxSeam::Enable() {
  std::lock_guard lock(Seam().mutex);
  Seam().enabled = true;
}

void BoxSeam::Disable() {
  std::lock_guard lock(Seam().mutex);
  Seam().enabled = false;
  Seam().answers.clear();
  Seam().shown.clear();
}

bool BoxSeam::Enabled() {
  std::lock_guard lock(Seam().mutex);
  return Seam().enabled;
}

void BoxSeam::PushAnswer(bool yes) {
  std::lock_guard lock(Seam().mutex);
  Seam().answers.push_back(yes);
}

std::vector<ShownBox> BoxSeam::TakeShown() {
  std::lock_guard lock(Seam().mutex);
  std::vector<ShownBox> shown;
  // The swap hands the recorded boxes to the caller and leaves the list empty, so each box is
  // taken once.
  shown.swap(Seam().shown);
  return shown;
}

}  // namespace vw::app
