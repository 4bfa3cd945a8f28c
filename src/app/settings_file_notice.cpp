/*
 * Asks the store to check the settings file and reports the result in at most one box: an error
 * box when the check itself fails, a warning box with the notes it found, and nothing when there
 * are no notes.
 */
#include "app/settings_file_notice.h"

#include <QString>
#include <QStringList>

#include "app/message_boxes.h"

namespace vw::app {

void ShowSettingsFileReport(QWidget* parent, const SettingsStore& store) {
  const Result<std::vector<std::string>> report = store.CheckSettingsFile();
  if (!report.ok()) {
    ShowBox(parent, BoxKind::Error,
            QString::fromStdString(report.error()) +
                ".\rThe program runs with default settings and leaves the file as it is.");
    return;
  }
  const std::vector<std::string>& notes = report.value();
  if (!notes.empty()) {
    // A box stays readable: the first few, then how many more there are.
    constexpr std::size_t kShown = 10;
    QStringList shown;
    for (std::size_t n = 0; n < notes.size() && n < kShown; ++n)
      shown.push_back(QString::fromStdString(notes[n]));
    // With 13 notes, notes 1 to 10 are listed and a last line reads "... and 3 more."
    if (notes.size() > kShown)
      shown.push_back(QString("... and %1 more.").arg(notes.size() - kShown));
    ShowBox(parent, BoxKind::Warning, shown.join(QChar('\r')));
  }
}

}  // namespace vw::app
