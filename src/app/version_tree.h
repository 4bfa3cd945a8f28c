#pragma once
// The Restore window's view of one version of a backup: its folders and files as a tree,
// each folder read when it is first opened. Several entries may be selected.

#include <QTreeWidget>
#include <string>
#include <vector>

#include "engine/versions/tree_root.h"
#include "util/result.h"

namespace vw::app {

class VersionTree : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kPathRole = Qt::UserRole;  // an entry's path below the version's top

  explicit VersionTree(QWidget* parent = nullptr);

  // Shows the top folder of `root`; a failure (and an empty tree) says why it cannot be read.
  Status ShowVersion(const TreeRoot& root);
  void Clear();

  // The paths of the selected entries, in the tree's order.
  std::vector<std::string> SelectedPaths() const;
  // The entry of `path`, opening the folders on the way; null when there is none.
  QTreeWidgetItem* FindPath(const std::string& path);

 private:
  void FillFolder(QTreeWidgetItem* folder);  // null: the top level
  Status AddEntries(QTreeWidgetItem* parent, const std::string& path);

  TreeRoot root_;
};

}  // namespace vw::app
