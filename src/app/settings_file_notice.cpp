#include "app/settings_file_notice.h"

#include <QString>
#include <QStringList>

#include "app/message_boxes.h"

namespace vw::app {

void ShowSettingsFileReport(QWidget* parent, const SettingsStore& store) {
  const SettingsFileReport report = store.CheckSettingsFile();
  if (!report.unusable.empty()) {
    ShowBox(parent, BoxKind::Error,
            QString::fromStdString(report.unusable) +
                ".\rThe program runs with default settings and leaves the file as it is.");
  }
  if (!report.notes.empty()) {
    // A box stays readable: the first few, then how many more there are.
    constexpr std::size_t kShown = 10;
    QStringList notes;
    for (std::size_t n = 0; n < report.notes.size() && n < kShown; ++n)
      notes.push_back(QString::fromStdString(report.notes[n]));
    if (report.notes.size() > kShown)
      notes.push_back(QString("... and %1 more.").arg(report.notes.size() - kShown));
    ShowBox(parent, BoxKind::Warning, notes.join(QChar('\r')));
  }
}

}  // namespace vw::app
