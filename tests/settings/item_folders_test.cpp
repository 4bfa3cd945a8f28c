// Add and Modify refuse items whose folders would make a run delete or nest what it must
// keep; several sources into one folder stay allowed without synchronize.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/failure_text.h"
#include "common/file_tools.h"
#include "common/mirror_name.h"
#include "common/temp_dir.h"
#include "settings/backup_items.h"

namespace vw {
namespace {

using Rows = std::vector<BackupItem>;
using testing::FailureText;
using testing::MirrorNameOf;
using testing::OkAndTrue;

class ItemFoldersTest : public ::testing::Test {
 protected:
  std::string Add(const std::string& source, const std::string& target,
                  const ItemFolderRules& rules = {}) {
    int selected = -1;
    // A target that does not exist yet is accepted when asked.
    return FailureText(AddBackupItem(
        {source, target, "Manual", "1:00:00"}, rows, selected,
        [](const std::string&) { return true; }, 0, rules));
  }
  BackupItem Row(const std::string& source, const std::string& target) {
    return BackupItem({source, target, "Manual", "1:00:00"}, "");
  }

  testing::TempDir tmp;
  std::string data = tmp.MakeDir("data");
  std::string photos = tmp.MakeDir("data/photos");
  std::string backup = tmp.MakeDir("backup");
  Rows rows;
};

TEST_F(ItemFoldersTest, AnItemNeverMirrorsIntoOrAroundItsOwnSource) {
  const ItemFolderRules flat{true, true};
  const std::string nested = photos + testing::kSeparator + MirrorNameOf(data);
  struct Case {
    std::string source, target;
    ItemFolderRules rules;
    std::string error;
  } cases[] = {
      {photos, data, flat,
       "The backup folder " + data + " would contain the source folder " + photos + "."},
      {data,
       photos,
       {},
       "The backup folder " + nested + " would lie inside the source folder " + data + "."},
      {data, data, flat, "The backup folder " + data + " would be the source folder itself."},
      // Through a link or "..", the folders the file system means count.
      {photos, photos + "/..", flat,
       "The backup folder " + data + " would contain the source folder " + photos + "."},
      {photos, backup, {}, ""},
      {photos, backup, flat, ""},
  };
  for (const Case& c : cases) {
    rows.clear();
    EXPECT_EQ(Add(c.source, c.target, c.rules), c.error) << c.source << " -> " << c.target;
    EXPECT_EQ(rows.size(), c.error.empty() ? 1u : 0u);
  }

  // "." (whose mirror name is empty) run from inside the target folder: a row that holds it
  // is refused; Add stores it as the folder it names, which mirrors into a folder of its own.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(photos);
  rows.clear();
  EXPECT_EQ(FailureText(ItemFoldersAllowed(CheckItemFolders(".", data, rows, -1, {}))),
            "The backup folder " + data + " would contain the source folder " + photos + ".");
  EXPECT_EQ(Add(".", data), "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Source(), photos);
  std::filesystem::current_path(cwd);
}

TEST_F(ItemFoldersTest, SynchronizedItemsNeverShareOrNestTheirMirrors) {
  const std::string shared = backup + "/" + MirrorNameOf(data + "/ab");
  struct Case {
    std::string existingSource, existingTarget, source, target;
    bool refused;
  } cases[] = {
      // Sources whose names differ only in letters the mirror name drops.
      {data + "/a-b", backup, data + "/ab", backup, true},
      {data + "/\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe", backup, data + "/\xd0\xb4\xd0\xbe\xd0\xba",
       backup, true},
      // One item's mirror inside another's.
      {data + "/ab", backup, data + "/cd", shared, true},
      {data + "/ab", shared + "/deeper", data + "/cd", backup + "/x", false},
      // The same item twice is no conflict; other folders neither.
      {data + "/ab", backup, data + "/ab", backup, false},
      {data + "/ab", backup, data + "/cd", backup, false},
  };
  for (const Case& c : cases) {
    for (bool synchronize : {true, false}) {
      rows = {Row(c.existingSource, c.existingTarget)};
      const std::string error = Add(c.source, c.target, {false, synchronize});
      const bool refused = c.refused && synchronize;
      EXPECT_EQ(!error.empty(), refused) << c.source << " -> " << c.target << " " << synchronize;
      if (refused) {
        EXPECT_NE(error.find("synchronizing would delete one backup with the other."),
                  std::string::npos)
            << error;
      }
      EXPECT_EQ(rows.size(), refused ? 1u : 2u);
    }
  }
}

TEST_F(ItemFoldersTest, ModifyChecksTheSameButNotAgainstItsOwnRow) {
  rows = {Row(data + "/ab", backup), Row(data + "/cd", backup)};
  EXPECT_TRUE(OkAndTrue(ModifyBackupItem({data + "/ab", backup, "Manual", "2:00:00"}, rows, 0)));
  const BackupListEdit edit =
      ModifyBackupItem({data + "/a-b", backup, "Manual", "1:00:00"}, rows, 1);
  EXPECT_FALSE(OkAndTrue(edit));
  EXPECT_NE(FailureText(edit), "");
  EXPECT_EQ(rows[1], Row(data + "/cd", backup));
}

TEST_F(ItemFoldersTest, AMirrorNameLongerThanAFolderNameIsRefused) {
  const std::string deep = data + "/" + std::string(150, 'a') + "/" + std::string(150, 'b');
  EXPECT_EQ(Add(deep, backup),
            "The backup folder name made from the source folder would be longer than 255 bytes.");
  EXPECT_EQ(Add(deep, backup, {true, true}), "");  // no mirror folder: nothing to name
}

}  // namespace
}  // namespace vw
