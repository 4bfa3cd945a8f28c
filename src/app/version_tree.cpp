/*
 * Shows one backup version as a tree that is read lazily. ShowVersion lists only the top folder.
 * Each folder item gets an expand arrow and is read by FillFolder the first time it is expanded;
 * kFilledRole marks folders already read. Every item holds its "/"-joined path below the top in
 * kPathRole, which SelectedPaths returns and FindPath follows, reading each folder on the way. A
 * folder that cannot be read gets a disabled note item holding the error text.
 */
#include "app/version_tree.h"

#include <QHeaderView>
#include <QStyle>

#include "engine/versions/relative_path.h"
#include "engine/versions/version_browse.h"
#include "util/datetime.h"
#include "util/text.h"

namespace vw::app {
namespace {

// Separate from kPathRole (UserRole), so both can sit on column 0.
constexpr int kFilledRole = Qt::UserRole + 1;  // a folder whose entries were read

// A null item gives the empty path, which AddEntries treats as the version's top.
std::string PathOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, VersionTree::kPathRole).toString().toStdString() : "";
}

}  // namespace

VersionTree::VersionTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("VersionTree");
  setColumnCount(3);
  setHeaderLabels({"Name", "Size", "Modified"});
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  connect(this, &QTreeWidget::itemExpanded, this, &VersionTree::FillFolder);
}

Status VersionTree::ShowVersion(const TreeRoot& root) {
  // Clears before assigning, since Clear also resets root_.
  Clear();
  root_ = root;
  return AddEntries(nullptr, "");
}

void VersionTree::Clear() {
  clear();
  root_ = {};
}

void VersionTree::FillFolder(QTreeWidgetItem* folder) {
  // The flag is set before reading, so a folder whose read failed is not read again on later
  // expansions.
  if (!folder || folder->data(0, kFilledRole).toBool()) return;
  folder->setData(0, kFilledRole, true);
  qDeleteAll(folder->takeChildren());
  if (const Status added = AddEntries(folder, PathOf(folder)); !added.ok()) {
    // With no flags the note cannot be selected, so SelectedPaths leaves it out.
    auto* note = new QTreeWidgetItem(folder, {QString::fromStdString(added.error())});
    note->setFlags(Qt::NoItemFlags);
  }
}

Status VersionTree::AddEntries(QTreeWidgetItem* parent, const std::string& path) {
  // After Clear, root_ is empty, so a late expansion adds nothing and reports success.
  if (root_.base.empty()) return {};  // no version shown (the tree was cleared): nothing to add
  const Result<std::vector<std::string>> names = SplitRelativePath(path);
  if (!names.ok()) return Error(names.error());
  const Result<std::vector<BrowseEntry>> entries = ListVersionFolder(root_, names.value());
  if (!entries.ok()) return Error(entries.error());
  QList<QTreeWidgetItem*> items;
  for (const BrowseEntry& entry : entries.value()) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(entry.name));
    item->setData(0, kPathRole,
                  QString::fromStdString(path.empty() ? entry.name : path + "/" + entry.name));
    if (entry.folder) {
      item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
      // Read when opened; until then the arrow shows it may hold something.
      item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    } else {
      item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
      item->setText(1, QString::fromStdString(FormatSize(entry.size)));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      item->setText(2, QString::fromStdString(DateTimeToText(entry.modified)));
    }
    items.push_back(item);
  }
  if (parent) {
    parent->addChildren(items);
    // An empty folder loses the arrow it was given before it was read.
    if (items.isEmpty()) parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  } else {
    addTopLevelItems(items);
  }
  return {};
}

std::vector<std::string> VersionTree::SelectedPaths() const {
  std::vector<std::string> paths;
  for (QTreeWidgetItem* item : selectedItems())
    if (item->flags() & Qt::ItemIsSelectable) paths.push_back(PathOf(item));
  return paths;
}

QTreeWidgetItem* VersionTree::FindPath(const std::string& path) {
  const Result<std::vector<std::string>> names = SplitRelativePath(path);
  // An empty or invalid path names no item, so null is returned.
  if (!names.ok() || names.value().empty()) return nullptr;  // names no entry of the tree
  QTreeWidgetItem* found = nullptr;
  for (const std::string& name : names.value()) {
    // Each folder on the way is read before its children are searched; FillFolder returns at once
    // for one already read.
    if (found) FillFolder(found);
    const int count = found ? found->childCount() : topLevelItemCount();
    QTreeWidgetItem* next = nullptr;
    for (int k = 0; k < count && !next; ++k) {
      QTreeWidgetItem* child = found ? found->child(k) : topLevelItem(k);
      // Names must match exactly, and the first matching child is taken.
      if (child->text(0).toStdString() == name) next = child;
    }
    if (!next) return nullptr;
    found = next;
  }
  return found;
}

}  // namespace vw::app
