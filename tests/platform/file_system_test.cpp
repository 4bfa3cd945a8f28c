// The guarantees of the file-system layer that the engine's safety rests on: the "At" calls
// never follow a link at the name, a rename that must not replace refuses a taken name, and
// small files are read whole but never past their cap. Fixtures are made through the layer
// itself, so the suite builds wherever the layer does.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/host_shell.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vw-fs-XXXXXX").string();
    ASSERT_EQ(fs::MakeTempFolder(pattern), 0) << errno;
    root_ = pattern;
    folder_ = UniqueFd(fs::OpenFolder(root_));
    ASSERT_TRUE(folder_.valid()) << errno;
  }
  void TearDown() override {
    folder_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  int Folder() const { return folder_.get(); }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  void WriteFile(int folder, const std::string& name, const std::string& content) {
    UniqueFd fd(fs::CreateNewFileAt(folder, name, 0644));
    ASSERT_TRUE(fd.valid()) << name << ": " << errno;
    ASSERT_EQ(fs::Write(fd.get(), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ASSERT_TRUE(fd.close());
  }
  std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = fs::Read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  std::string ContentOf(const std::string& name) {
    UniqueFd fd(fs::OpenFileForReadingAt(Folder(), name));
    return fd ? ReadAll(fd.get()) : "<missing>";
  }
  // Wine makes no symbolic links: its CreateSymbolicLinkW reports success and makes nothing,
  // which MakeLinkAt tells with ENOSYS.
  bool LinksCanBeMade() {
    if (fs::MakeLinkAt("probe", Folder(), "probe-link") == 0)
      return fs::RemoveFileAt(Folder(), "probe-link") == 0;
    return errno != ENOSYS;
  }
  void MakeLink(const std::string& text, const std::string& name) {
    ASSERT_EQ(fs::MakeLinkAt(text, Folder(), name), 0) << name << ": " << errno;
  }

  std::string root_;
  UniqueFd folder_;
};

// A link to a folder, a link to a file and a dangling link at the name: none is followed.
TEST_F(FileSystemTest, AtCallsNeverFollowALinkAtTheName) {
  if (!LinksCanBeMade()) GTEST_SKIP() << "no symbolic links can be made here (wine makes none)";
  ASSERT_EQ(fs::MakeFolderAt(Folder(), "real", 0700), 0);
  WriteFile(Folder(), "file", "secret");
  MakeLink("real", "to-folder");
  MakeLink("file", "to-file");
  MakeLink("nowhere", "dangling");

  UniqueFd real(fs::OpenFolderAt(Folder(), "real"));
  EXPECT_TRUE(real.valid());
  for (const char* name : {"to-folder", "file"}) {
    errno = 0;
    EXPECT_FALSE(UniqueFd(fs::OpenFolderAt(Folder(), name)).valid()) << name;
    EXPECT_TRUE(errno == ENOTDIR || errno == ELOOP) << name << ": " << errno;
  }
  errno = 0;
  EXPECT_FALSE(UniqueFd(fs::OpenFolderAt(Folder(), "missing")).valid());
  EXPECT_EQ(errno, ENOENT);

  EXPECT_EQ(ContentOf("file"), "secret");
  EXPECT_FALSE(UniqueFd(fs::OpenFileForReadingAt(Folder(), "to-file")).valid());
  // A path opens what the link leads to: that is what a path means.
  UniqueFd byPath(fs::OpenPathForReading(Path("to-file")));
  ASSERT_TRUE(byPath.valid());
  EXPECT_EQ(ReadAll(byPath.get()), "secret");

  fs::FileStat st{};
  ASSERT_EQ(fs::StatAt(Folder(), "to-folder", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(fs::StatTargetAt(Folder(), "to-folder", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ASSERT_EQ(fs::StatAt(Folder(), "dangling", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(fs::StatTargetAt(Folder(), "dangling", &st), 0);

  // A new file never takes a name a link holds, nor makes the file a dangling link names.
  errno = 0;
  EXPECT_FALSE(UniqueFd(fs::CreateNewFileAt(Folder(), "dangling", 0600)).valid());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_NE(fs::StatAt(Folder(), "nowhere", &st), 0);

  // Removing a link removes the link; what it leads to stays.
  EXPECT_EQ(fs::RemoveFileAt(Folder(), "to-file"), 0);
  EXPECT_EQ(ContentOf("file"), "secret");
  std::string text;
  ASSERT_EQ(fs::ReadLinkAt(Folder(), "to-folder", text), 0);
  EXPECT_EQ(text, "real");
  errno = 0;
  EXPECT_NE(fs::RemoveFolderAt(Folder(), "to-folder"), 0);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_TRUE(UniqueFd(fs::OpenFolderAt(Folder(), "real")).valid());
}

TEST_F(FileSystemTest, RenameWithoutReplacingRefusesATakenName) {
  if (!LinksCanBeMade()) GTEST_SKIP() << "no symbolic links can be made here (wine makes none)";
  WriteFile(Folder(), "new", "new");
  WriteFile(Folder(), "old", "old");
  MakeLink("old", "link");

  for (const char* taken : {"old", "link"}) {
    errno = 0;
    EXPECT_NE(fs::RenameAt(Folder(), "new", Folder(), taken, fs::RenameMode::NoReplace), 0);
    EXPECT_EQ(errno, EEXIST) << taken;
  }
  EXPECT_EQ(ContentOf("new"), "new");
  EXPECT_EQ(ContentOf("old"), "old");

  ASSERT_EQ(fs::RenameAt(Folder(), "new", Folder(), "free", fs::RenameMode::NoReplace), 0);
  EXPECT_EQ(ContentOf("free"), "new");
  // Replacing takes the link's place and leaves the file it pointed to alone.
  ASSERT_EQ(fs::RenameAt(Folder(), "free", Folder(), "link", fs::RenameMode::Replace), 0);
  EXPECT_EQ(ContentOf("link"), "new");
  EXPECT_EQ(ContentOf("old"), "old");
}

TEST_F(FileSystemTest, ReadSmallFileReadsWholeFilesUpToTheCap) {
  WriteFile(Folder(), "ten", "0123456789");
  ASSERT_EQ(fs::MakeFolderAt(Folder(), "folder", 0700), 0);

  const Result<std::string> exact = fs::ReadSmallFile(Path("ten"), 10);
  ASSERT_TRUE(exact.ok()) << exact.error();
  EXPECT_EQ(exact.value(), "0123456789");

  struct Case {
    std::string name;
    std::size_t cap;
    int code;
    std::string text;  // empty: the system's text for `code`
  };
  const Case cases[] = {
      {"ten", 9, EFBIG, "larger than 9 bytes"},
      {"ten", 0, EFBIG, "larger than 0 bytes"},
      {"missing", 100, ENOENT, ""},
      {"ten/below", 100, ENOTDIR, ""},
      {"folder", 100, EISDIR, ""},
  };
  for (const Case& c : cases) {
    errno = 0;
    const Result<std::string> read = fs::ReadSmallFile(Path(c.name), c.cap);
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(errno, c.code) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(read.error(), c.text) << c.name;
    }
  }
  std::string big(3 << 20, 'x');
  WriteFile(Folder(), "big", big);
  const Result<std::string> over = fs::ReadSmallFile(Path("big"), 2 << 20);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "larger than 2 MiB");
}

TEST_F(FileSystemTest, ReadFolderEntriesListsEveryNameButTheDots) {
  if (!LinksCanBeMade()) GTEST_SKIP() << "no symbolic links can be made here (wine makes none)";
  ASSERT_EQ(fs::MakeFolderAt(Folder(), "sub", 0700), 0);
  WriteFile(Folder(), "file", "x");
  WriteFile(Folder(), ".hidden", "x");
  MakeLink("sub", "link");
  UniqueFd sub(fs::OpenFolderAt(Folder(), "sub"));
  ASSERT_TRUE(sub.valid());

  std::vector<fs::FolderEntry> entries;
  ASSERT_EQ(fs::ReadFolderEntries(Folder(), entries), 0);
  std::sort(entries.begin(), entries.end(),
            [](const fs::FolderEntry& a, const fs::FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 4u);
  const std::pair<std::string, fs::EntryKind> expected[] = {{".hidden", fs::EntryKind::File},
                                                            {"file", fs::EntryKind::File},
                                                            {"link", fs::EntryKind::Link},
                                                            {"sub", fs::EntryKind::Folder}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    // A file system may leave the kind to a stat.
    EXPECT_TRUE(entries[i].kind == expected[i].second || entries[i].kind == fs::EntryKind::Unknown)
        << entries[i].name;
  }

  entries.clear();
  ASSERT_EQ(fs::ReadFolderEntries(sub.get(), entries), 0);
  EXPECT_TRUE(entries.empty());
  UniqueFd file(fs::OpenFileForReadingAt(Folder(), "file"));
  EXPECT_NE(fs::ReadFolderEntries(file.get(), entries), 0);
}

}  // namespace
}  // namespace vw
