/*
 * Builds a five-section header over a column list box and keeps the two in step. A section resize
 * sets the list column of the same index, and the list's sideways scroll moves the header.
 * eventFilter sees both widgets' resizes: a header resize reformats the columns, and a viewport
 * resize refits them so that Source and Target get what Type, Interval and Last Backup leave.
 * SetRows fills the list with formatted rows and sets the selection while syncing_ holds back
 * rowSelected.
 */
#include "app/settings_backup_list_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/column_list_box.h"
#include "settings/backup_items.h"
#include "util/datetime.h"

namespace vw::app {
using controls::ColumnListBox;

BackupListView::BackupListView(QWidget* parent)
    : QWidget(parent),
      header_(new QHeaderView(Qt::Horizontal, this)),
      list_(new ColumnListBox(this)) {
  // The model holds no rows, only the titles; its column count comes from the designed widths, one
  // per section.
  auto* titles = new QStandardItemModel(0, static_cast<int>(kDesignedSectionWidths.size()), this);
  for (int n = 0; n < titles->columnCount(); ++n)
    titles->setHeaderData(n, Qt::Horizontal, QString::fromUtf8(kBackupColumnHeaders[n]));
  header_->setModel(titles);
  header_->setObjectName("HeaderControl1");
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setStretchLastSection(false);
  header_->setSectionsClickable(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A zero minimum lets saved or fitted widths shrink a section as far as they ask.
  header_->setMinimumSectionSize(0);
  header_->setFixedHeight(header_->fontMetrics().height() + 8);
  header_->installEventFilter(this);

  list_->setObjectName("Lumo_listbox1");
  list_->setLineColoring(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);

  connect(header_, &QHeaderView::sectionResized, this,
          [this](int section, int, int width) { list_->SetColWidth(section, width); });
  connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, header_,
          &QHeaderView::setOffset);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    // syncing_ is true only inside SetRows, so the selection changes made there are not reported
    // as the user's.
    if (!syncing_) emit rowSelected(SelectedRow());
  });
  // Watching the viewport rather than the list means the fit uses the width the rows actually get,
  // without the scroll bar.
  list_->viewport()->installEventFilter(this);

  SetSectionWidths(kDesignedSectionWidths);
}

std::array<int, 5> BackupListView::SectionWidths() const {
  std::array<int, 5> widths{};
  for (std::size_t n = 0; n < widths.size(); ++n)
    widths[n] = header_->sectionSize(static_cast<int>(n));
  return widths;
}

void BackupListView::SetSectionWidths(const std::array<int, 5>& widths) {
  for (std::size_t n = 0; n < widths.size(); ++n)
    header_->resizeSection(static_cast<int>(n), std::max(0, widths[n]));
  list_->FormatColumns(header_);
}

int BackupListView::SelectedRow() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // Single selection is set in the constructor, so at most one item is selected here.
  return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void BackupListView::SetRows(const std::vector<BackupItem>& items, int selected) {
  syncing_ = true;
  // The list box lays out the stored row texts column by column.
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size()));
  for (const BackupItem& item : items)
    texts.push_back(QString::fromStdString(FormatBackupRow(item)));
  list_->setRows(texts);
  list_->clearSelection();
  // A selected index outside the list is treated as -1.
  if (selected >= 0 && selected < list_->count()) {
    list_->setCurrentRow(selected);
    list_->scrollToItem(list_->item(selected));
  }
  syncing_ = false;
}

int BackupListView::ReadableLastBackupWidth() const {
  // A date and time as the run writes it, with the room the list leaves around a piece.
  const QString sample = QString::fromStdString(DateTimeToText(Now()));
  const int text = std::max(list_->fontMetrics().horizontalAdvance(sample),
                            header_->fontMetrics().horizontalAdvance(
                                QString::fromUtf8(kBackupColumnHeaders[kColLastBackup])));
  return text + 12;
}

void BackupListView::FitColumnsToWidth() {
  constexpr int kMinShared = 60;  // Source and Target never get less
  std::array<int, 5> widths = SectionWidths();
  widths[kColLastBackup] = std::max(widths[kColLastBackup], ReadableLastBackupWidth());
  const int fixed = widths[kColType] + widths[kColInterval] + widths[kColLastBackup];
  // With the designed widths and a readable Last Backup of 120, fixed is 125+75+125 = 325; a
  // 700-pixel viewport leaves shared 375, so Source gets 187 and Target 188. A 300-pixel viewport
  // gives shared 120, and both get 60.
  const int shared = std::max(2 * kMinShared, list_->viewport()->width() - fixed);
  const int source = widths[kColSource], target = widths[kColTarget];
  // With both Source and Target at 0, they split the room equally.
  const double share = source + target > 0 ? double(source) / (source + target) : 0.5;
  widths[kColSource] =
      std::clamp(static_cast<int>(shared * share), kMinShared, shared - kMinShared);
  widths[kColTarget] = shared - widths[kColSource];
  // Widths are set only when something changed, so a resize that leaves them alone does not
  // reformat the list.
  if (widths != SectionWidths()) SetSectionWidths(widths);
}

bool BackupListView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == header_) list_->FormatColumns(header_);
    if (watched == list_->viewport()) FitColumnsToWidth();
  }
  // Nothing is filtered out: every event goes on to its widget after the resize handling.
  return QWidget::eventFilter(watched, event);
}

}  // namespace vw::app
