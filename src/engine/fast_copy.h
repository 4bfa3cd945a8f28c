#pragma once
// The copy of one file: chunked, with a progress handler after each chunk that can stop it,
// into a temporary file beside the target that replaces the target only when exactly the
// source's size was written and the source did not change meanwhile. The previous copy
// stays untouched when a copy fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vw {

// (source, target, total, copied, error text, stop): setting stop ends the copy after the
// current chunk.
using CopyProgressHandler =
    std::function<void(const std::string& source, const std::string& target, std::int64_t total,
                       std::int64_t copied, const std::string& error, bool& stop)>;

// Test seam: replaces fs::Write for the data (and turns the in-kernel copy off).
struct CopyIo {
  std::function<ssize_t(int fd, const void* data, std::size_t count)> write;
};

// Asked of FastCopyFile: carry the source's mode bits over to the copy (before it replaces
// the target), and say whether they could be read and set, and whether the source changed
// while it was copied.
struct CopyReport {
  bool read = false;
  bool set = false;
  bool sourceChanged = false;
};

// What FastCopyFileAt came to: whether the copy stands complete under the target's name, and
// the report on the source's mode bits and changes.
struct CopyOutcome {
  bool copied = false;
  CopyReport report;
};

// Called once the copy is complete and closed, just before it takes the target's name: the
// copy pass keeps the old copy as a version there, so a copy that fails never costs it. False
// discards the copy and leaves the target as it is; the hook tells its own failure, the
// handler hears nothing of it.
using BeforeReplace = std::function<bool()>;

// 4096-byte blocks, a third of the file, at least 20480 bytes once the file has 61440, at
// most 8 MiB.
std::size_t CopyChunkSize(std::int64_t sourceSize);

// True when the copy stands complete under the target's name. A failure's text goes to the
// handler (which shows it and may stop the run), not back to the caller.
[[nodiscard]] bool FastCopyFile(const std::string& source, const std::string& target,
                                const CopyProgressHandler& handler, const CopyIo* io = nullptr,
                                CopyReport* report = nullptr);
// The same into the entry `targetName` of the open folder `targetFolder`, so no link on the
// way to it is followed; `targetPath` names the target in messages. The source's mode bits
// are always carried over.
[[nodiscard]] CopyOutcome FastCopyFileAt(const std::string& source, int targetFolder,
                                         const std::string& targetName,
                                         const std::string& targetPath,
                                         const CopyProgressHandler& handler,
                                         const CopyIo* io = nullptr,
                                         const BeforeReplace& beforeReplace = {});
// The same from a regular file already open for reading (its data from the start); `source`
// names it in messages.
[[nodiscard]] CopyOutcome FastCopyOpenFileAt(int sourceFile, const std::string& source,
                                             int targetFolder, const std::string& targetName,
                                             const std::string& targetPath,
                                             const CopyProgressHandler& handler,
                                             const CopyIo* io = nullptr);

// A name of the temporary file a copy writes before it replaces the target.
bool IsCopyTemporaryName(std::string_view name);
// Only the letters a to z and digits, as the random part of a temporary name.
bool IsRandomSuffix(std::string_view text);

}  // namespace vw
