/*
 * Runs each request kind of the update protocol over one TcpLineClient connection per exchange.
 * Each Retrieve or Download call opens the connection through OpenConnection and places an
 * ExchangeGuard that disconnects when the call leaves by any path. It then sends three lines with
 * SendRequest, checks the status line with YesResponse and reads the reply lines or the file
 * bytes. DownloadFile also raises the downloading_ flag through the guard for the length of its
 * exchange.
 */
#include "update/update_client.h"

#include "update/download_paths.h"
#include "update/progress_file_stream.h"
#include "update/update_error.h"
#include "update/wire_text.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/wildcard.h"

namespace vw {
namespace {

// Closes the connection when an exchange ends, also when an error passes through.
class ExchangeGuard {
 public:
  // Given a flag, the guard raises it for its lifetime and lowers it in the destructor after the
  // disconnect, so Downloading() stays true until the connection is closed.
  ExchangeGuard(UpdateClient& client, bool* flag = nullptr) : client_(client), flag_(flag) {
    if (flag_) *flag_ = true;
  }
  ~ExchangeGuard() {
    client_.Disconnect();
    if (flag_) *flag_ = false;
  }
  ExchangeGuard(const ExchangeGuard&) = delete;
  ExchangeGuard& operator=(const ExchangeGuard&) = delete;

 private:
  UpdateClient& client_;
  bool* flag_;
};

}  // namespace

bool UpdateClient::OpenConnection(bool silent) {
  // An already open socket, such as one given through AdoptConnection, counts as success without a
  // new connect.
  if (tcp_.Connected()) {
    if (!silent) Log("Already connected.");
    return true;
  }
  // The port is masked to its low 16 bits, so 70000 becomes 4464.
  if (!tcp_.Connect(host, static_cast<std::uint16_t>(port & 0xFFFF))) {
    if (!silent) Log("Failed to connect.");
    return false;
  }
  return true;
}

bool UpdateClient::Disconnect() {
  return tcp_.Disconnect();
}

bool UpdateClient::YesResponse(const std::string& status, bool noComments) {
  if (noComments) return true;
  if (status == "YES") return true;
  if (status == "HDR")
    Log("Header check failed");
  else if (status == "ERR")
    Log("Error occured while checking update");
  else if (status == "FNF")
    Log("File was not found on server");
  else if (status == "UCM")
    Log("Unknown command reply from server");
  else
    Log("Unknown response from server");
  return false;
}

void UpdateClient::SendRequest(const std::string& command, const std::string& argument) {
  // The server reads the request in this order: header, command, argument. Header and argument
  // pass through ToWireText, while the command words are fixed literals sent as they are.
  tcp_.WriteLine(ToWireText(header));
  tcp_.WriteLine(command);
  tcp_.WriteLine(ToWireText(argument));
}

bool UpdateClient::RetrieveBuild(const std::string& filename, std::int32_t& build,
                                 bool noMessages) {
  if (!OpenConnection(noMessages)) return false;
  ExchangeGuard guard(*this);
  SendRequest("GETBUILD", filename);
  if (!YesResponse(tcp_.ReadLine(), noMessages)) return false;
  build = LenientInt32(tcp_.ReadLine());
  return true;
}

bool UpdateClient::RetrieveDate(const std::string& filename, std::int32_t& date, bool noMessage) {
  if (!OpenConnection(noMessage)) return false;
  ExchangeGuard guard(*this);
  SendRequest("GETDATE", filename);
  if (!YesResponse(tcp_.ReadLine(), noMessage)) return false;
  const std::string line = tcp_.ReadLine();
  // An empty line, which is also ReadLine's time-out result, leaves `date` untouched and fails.
  if (line.empty()) return false;
  date = LenientInt32(line);
  return true;
}

bool UpdateClient::RetrieveList(const std::string& fileMask, std::vector<std::string>& list,
                                const std::string& separator, bool noMessages) {
  std::vector<std::string> masks;
  SplitBy(fileMask, masks, separator);
  // Turns true once any mask is answered with YES. A later connect failure returns it as it
  // stands, so earlier masks still count.
  bool result = false;
  for (const std::string& mask : masks) {
    if (!OpenConnection(noMessages)) return result;
    ExchangeGuard guard(*this);
    SendRequest("GETLIST", mask);
    if (!noMessages) Log("File list request sent (" + mask + ").");
    if (!YesResponse(tcp_.ReadLine(), noMessages)) {
      if (!noMessages) Log("Failed to retrieve files listing.");
      continue;
    }
    // The list is cleared only after a YES, so a refused mask keeps the names of the previous
    // mask.
    list.clear();
    const std::int64_t count = LenientInt64(tcp_.ReadLine());
    const std::string nameMask = FileNamePart(mask);
    std::int64_t counted = 0;
    std::int64_t bytes = 0;
    do {
      const std::string name = tcp_.ReadLine();
      // An empty line or a time-out ends the list early.
      if (name.empty()) break;
      ++counted;
      // Each name counts with its CR LF, so 10000 names of 100 characters add up to 1,020,000
      // bytes, under the 1,048,576-byte cap.
      bytes += static_cast<std::int64_t>(name.size()) + 2;
      // Whatever count it announces, no list may grow without end.
      if (counted > kMaxListNames || bytes > kMaxListBytes)
        throw UpdateError("List of files too long.");
      // Names sent by the server are filtered again against the file-name part of the mask, and
      // only matches are kept.
      if (WildcardMatch(name, nameMask)) list.push_back(name);
    } while (counted < count);
    if (!noMessages) Log("List of files received (" + std::to_string(list.size()) + ").");
    result = true;
  }
  return result;
}

bool UpdateClient::DownloadFile(const std::string& filename, const std::string& toPath,
                                std::string& resultFilename, bool noComments,
                                bool doNotCombinePaths, DayNumber newDateForFile,
                                std::int64_t maxBytes) {
  // A name that would put the file outside its folder is as good as none.
  if (toPath.empty() || filename.empty() || header.empty() ||
      !StaysInFolder(filename, doNotCombinePaths)) {
    if (!noComments) Log("Insufficient request data");
    return false;
  }
  resultFilename = DownloadTargetPath(toPath, filename, doNotCombinePaths);
  const std::string name = FileNamePart(resultFilename);
  const std::string folder = FolderPart(resultFilename);
  if (!OpenConnection(noComments)) return false;
  ExchangeGuard guard(*this, &downloading_);

  SendRequest("GETFILE", filename);
  if (!YesResponse(tcp_.ReadLine(), noComments)) {
    if (!noComments) Log("Failed to download " + name);
    return false;
  }
  const std::string sizeLine = tcp_.ReadLine();
  const std::int64_t size = LenientInt64(sizeLine);
  // A negative size is outside the protocol: nothing sensible can be received.
  if (sizeLine == "ERR" || sizeLine.empty() || size < 0) {
    if (!noComments) Log("Failed to read " + name + " filesize");
    return false;
  }
  // Refused on the announced size, before a byte is written: no server fills the disk.
  if (size > maxBytes) {
    if (!noComments)
      Log(name + " is too large (" + FormatSize(size) + ", at most " + FormatSize(maxBytes) + ").");
    return false;
  }
  if (!noComments) Log("Downloading " + name + "..");
  if (!IsDirectory(folder) && !ForceDirectoriesLong(folder)) {
    Log("Cannot create target folder " + folder + ".");
    return false;
  }
  std::int64_t available = 0;
  std::int64_t diskSize = 0;
  // The download is refused only when the free-space query succeeds; when the query fails, it goes
  // ahead.
  if (DiskFreeSpace(folder, available, diskSize) && available < size) {
    if (!noComments)
      Log("Not enough free space in " + folder + " for " + name + " (" + FormatSize(size) + ").");
    return false;
  }

  // The stream's progress reports are passed on to onDownloadProgress as position and total.
  ProgressFileStream file(resultFilename, size);
  file.onProgress = [this](const std::string&, std::int64_t pos, std::int64_t total,
                           const std::string&) {
    if (onDownloadProgress) onDownloadProgress(pos, total);
  };
  // The minimum-rate rule covers only the byte transfer, not the status and size lines before it.
  tcp_.BeginTransfer();
  tcp_.ReadBytes(size, [&file](const char* data, std::size_t count) { file.Write(data, count); });
  tcp_.EndTransfer();

  bool result = file.FileSize() == size;
  // Close comes first in the conjunction, so it runs even when the size check has already failed.
  result = file.Close().ok() && result;  // the line says only that the download failed
  if (result) {
    if (!noComments) Log(name + " completed (" + FormatSize(size) + ")");
  } else if (!noComments) {
    Log("Error downloading " + name);
  }
  // The file is complete without its date: a failure to set it does not fail the download.
  if (newDateForFile != 0) (void)SetFileTimeStamp(resultFilename, newDateForFile);
  return result;
}

}  // namespace vw
