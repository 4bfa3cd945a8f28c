#pragma once
// The backup items under a header of five sections (Source, Target, Type, Interval, Last
// Backup): each section's width is its column's width, resizing a section resizes its column,
// and the header follows the list when it scrolls sideways. The columns follow the list's
// width: Type and Interval keep theirs, Last Backup is at least as wide as a date and time,
// and Source and Target share the rest in their proportion. The settings window and the
// select-backup dialog each hold one.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "settings/backup_item.h"

class QHeaderView;

namespace vw::controls {
class ColumnListBox;
}  // namespace vw::controls

namespace vw::app {

inline constexpr std::array<int, 5> kDesignedSectionWidths{170, 170, 125, 75, 125};

class BackupListView : public QWidget {
  Q_OBJECT

 public:
  explicit BackupListView(QWidget* parent = nullptr);

  QHeaderView* header() const { return header_; }
  controls::ColumnListBox* list() const { return list_; }

  std::array<int, 5> SectionWidths() const;
  void SetSectionWidths(const std::array<int, 5>& widths);

  // The selected row, -1 when none.
  int SelectedRow() const;
  // Shows `items` with `selected` selected (-1: none) without reporting a user selection.
  void SetRows(const std::vector<BackupItem>& items, int selected);
  // The columns fitted to the list's width (done whenever the list is resized).
  void FitColumnsToWidth();
  // The width a Last Backup text needs to be read whole.
  int ReadableLastBackupWidth() const;

 signals:
  // The user selected a row (mouse or keys); not raised by SetRows.
  void rowSelected(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QHeaderView* header_;
  controls::ColumnListBox* list_;
  bool syncing_ = false;
};

}  // namespace vw::app
