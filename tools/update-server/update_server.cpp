/*
 * Runs the update protocol server: Start makes the root canonical, binds the listening socket and
 * a wake socket pair, then runs AcceptLoop on its own thread. AcceptLoop gives each accepted
 * socket to a Worker whose thread runs Serve, which reads three request lines through a Connection
 * and answers with ReplyBuild, ReplyDate, ReplyList or SendFile, all resolving names through
 * ResolveInRoot. Workers live in workers_ under workersMutex_; active_ counts running Serve calls
 * for the limit, and done tells ReapFinished which threads to join.
 */
#include "update_server.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "root_path.h"
#include "util/datetime.h"
#include "util/unique_fd.h"
#include "util/wildcard.h"

namespace vw::update_server {
namespace {

using Clock = std::chrono::steady_clock;
using net::NativeSocket;

// A passed deadline gives 0, so poll returns at once; the clamp keeps a far deadline within poll's
// int timeout.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// An interrupted poll is retried with the time left recomputed; false means timeout or another
// poll error. Any readiness counts, leaving an error or hang-up for the next receive or send to
// report.
bool WaitFor(NativeSocket socket, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{socket, events, 0};
    int ready = net::Poll(&p, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || !net::Interrupted(net::LastError())) return false;
  }
}

// One client connection (a non-blocking socket): bounded line reads and sends that give up
// after the idle time.
class Connection {
 public:
  Connection(NativeSocket socket, const ServerOptions& options) : fd_(socket), options_(options) {}

  bool ReadLine(std::string& line, Clock::time_point deadline) {
    for (;;) {
      const std::size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line.size() <= options_.maxLineLength;
      }
      // With maxLineLength 4096, a 4096-byte line plus its CR can sit here as 4097 bytes awaiting
      // the LF, so only more than 4097 buffered bytes without a newline prove the line too long.
      if (buffer_.size() > options_.maxLineLength + 1) return false;
      if (!WaitFor(fd_, POLLIN, deadline)) return false;
      char chunk[4096];
      const long n = net::Receive(fd_, chunk, sizeof chunk);
      if (n < 0 && (net::Interrupted(net::LastError()) || net::WouldBlock(net::LastError())))
        continue;
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // From here on the client must take at least the minimum rate of what is sent.
  void BeginTransfer() {
    transfer_ = true;
    windowStart_ = Clock::now();
    windowBytes_ = 0;
  }

  // Loops until every byte is taken. On a full send buffer it waits for writability at most the
  // idle time, and during a transfer no later than the window's end, so RateHolds runs again. With
  // the defaults, a client that has taken 500 bytes when the 30 s window ends wakes the wait, and
  // RateHolds then fails because 500 < 1024.
  bool Send(const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
      if (!RateHolds()) {
        sendFailed_ = true;
        return false;
      }
      const long n = net::Send(fd_, data + sent, size - sent);
      const int error = n < 0 ? net::LastError() : 0;
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        windowBytes_ += n;
        continue;
      }
      if (n < 0 && net::Interrupted(error)) continue;
      if (n < 0 && net::WouldBlock(error)) {
        const auto windowEnd = windowStart_ + options_.rateWindow;
        auto until = Clock::now() + options_.idleTimeout;
        if (transfer_) until = std::min(until, windowEnd);
        if (WaitFor(fd_, POLLOUT, until) || (transfer_ && Clock::now() >= windowEnd)) continue;
      }
      sendFailed_ = true;
      return false;
    }
    return true;
  }
  // The client stopped taking the reply (gone, silent or too slow).
  bool SendFailed() const { return sendFailed_; }
  bool Send(const std::string& text) { return Send(text.data(), text.size()); }

 private:
  // False when a window of the transfer has passed with less than the minimum taken.
  bool RateHolds() {
    // Each window is judged alone: passing one resets the count, so bytes taken early do not cover
    // a later stalled window.
    if (!transfer_) return true;
    const auto now = Clock::now();
    if (now - windowStart_ < options_.rateWindow) return true;
    if (windowBytes_ < options_.minimumRateBytes) return false;
    windowStart_ = now;
    windowBytes_ = 0;
    return true;
  }

  NativeSocket fd_;
  const ServerOptions& options_;
  std::string buffer_;
  bool transfer_ = false;
  bool sendFailed_ = false;
  Clock::time_point windowStart_{};
  std::int64_t windowBytes_ = 0;
};

// Opens a regular file for reading, never through a link at its name; invalid for anything
// else. Opening does not wait: a FIFO would block until a writer comes, and a device may do
// anything.
UniqueFd OpenRegularFile(const std::string& path) {
  UniqueFd fd(fs::OpenFileForReadingAt(fs::kWorkingFolder, path));
  fs::FileStat info{};
  // The type is checked on the opened descriptor rather than the path, so the file checked is the
  // one read; anything not regular gives an empty UniqueFd.
  if (!fd.valid() || fs::StatOpen(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return fd;
}

bool IsRegularFile(const std::string& path) {
  fs::FileStat info{};
  return fs::StatPath(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReplyBuild(const std::string& root, const std::string& name) {
  std::string file;
  std::string buildFile;
  // FNF only when the file itself is missing or not regular; once it exists, any problem with its
  // .build file is ERR.
  if (!ResolveInRoot(root, name, file) || !IsRegularFile(file)) return "FNF\r\n";
  if (!ResolveInRoot(root, name + ".build", buildFile)) return "ERR\r\n";
  const UniqueFd fd = OpenRegularFile(buildFile);
  if (!fd.valid()) return "ERR\r\n";
  char text[32] = {};
  // At most 31 bytes go into a zeroed buffer, so the text stays terminated; strtol skips leading
  // space and stops at the first non-digit, so "  42\r\n" gives "YES\r\n42\r\n" and "x" fails with
  // end == text.
  const auto n = fs::Read(fd.get(), text, sizeof text - 1);
  if (n <= 0) return "ERR\r\n";
  char* end = nullptr;
  errno = 0;
  const long build = std::strtol(text, &end, 10);
  if (end == text || errno != 0 || build < INT32_MIN || build > INT32_MAX) return "ERR\r\n";
  return "YES\r\n" + std::to_string(build) + "\r\n";
}

std::string ReplyDate(const std::string& root, const std::string& name) {
  std::string file;
  fs::FileStat info{};
  if (!ResolveInRoot(root, name, file) || fs::StatPath(file, &info) != 0 || !S_ISREG(info.st_mode))
    return "FNF\r\n";
  // floor rounds a negative fraction down: -1.25 becomes -2, where a plain cast would give -1.
  const double day = std::floor(FileTimeToDayNumber(info.st_mtim));
  return "YES\r\n" + std::to_string(static_cast<long long>(day)) + "\r\n";
}

std::string ReplyList(const std::string& root, const std::string& mask) {
  const std::string folderName = NameFolder(mask);
  const std::string leaf = NameLeaf(mask);
  std::string folder;
  if (leaf.empty() || !ResolveInRoot(root, folderName, folder)) return "FNF\r\n";
  const UniqueFd opened(fs::OpenFolder(folder));
  const UniqueFd listing(opened.valid() ? fs::OpenFolderForListing(opened.get()) : -1);
  std::vector<fs::FolderEntry> entries;
  if (!listing.valid() || fs::ReadFolderEntries(listing.get(), entries) != 0) return "FNF\r\n";
  std::vector<std::string> names;
  for (const fs::FolderEntry& entry : entries) {
    const std::string& name = entry.name;
    if (name.find_first_of("\r\n") != std::string::npos) continue;
    std::string path;
    const std::string relative = folderName.empty() ? name : folderName + "/" + name;
    // Each match is resolved again from the root, so links out of the folder and entries that are
    // not regular files are left out.
    if (WildcardMatch(name, leaf) && ResolveInRoot(root, relative, path) && IsRegularFile(path))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // The empty line ends the list for a client that reads one more line than the count.
  std::string reply = "YES\r\n" + std::to_string(names.size()) + "\r\n";
  for (const std::string& name : names) reply += name + "\r\n";
  return reply + "\r\n";
}

void SendFile(Connection& connection, const std::string& root, const std::string& name) {
  std::string path;
  if (!ResolveInRoot(root, name, path)) {
    connection.Send("FNF\r\n");
    return;
  }
  const UniqueFd fd = OpenRegularFile(path);
  fs::FileStat info{};
  if (!fd.valid() || fs::StatOpen(fd.get(), &info) != 0) {
    connection.Send("FNF\r\n");
    return;
  }
  // The rate window starts before the size line, so the header bytes count toward the first
  // window.
  connection.BeginTransfer();
  if (connection.Send("YES\r\n" + std::to_string(info.st_size) + "\r\n")) {
    std::vector<char> chunk(65536);
    for (;;) {
      const auto n = fs::Read(fd.get(), chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !connection.Send(chunk.data(), static_cast<std::size_t>(n))) break;
    }
  }
}

}  // namespace

UpdateServer::UpdateServer(ServerOptions options) : options_(std::move(options)) {}

// Stopping here joins every thread before the members they use are destroyed; destroying a
// joinable std::thread would end the program.
UpdateServer::~UpdateServer() {
  Stop();
}

Status UpdateServer::Start() {
  if (fs::RealPath(options_.root, root_) != 0)
    return Error("cannot open the folder " + options_.root + ": " + std::strerror(errno));
  fs::FileStat info{};
  if (fs::StatPath(root_, &info) != 0 || !S_ISDIR(info.st_mode))
    return Error(options_.root + " is not a folder");

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options_.port);
  if (::inet_pton(AF_INET, options_.bindAddress.c_str(), &address.sin_addr) != 1)
    return Error("not an IPv4 address: " + options_.bindAddress);
  listen_ = net::OpenTcpSocket(false);
  if (!listen_ || !net::SetServerAddressUse(listen_.get()) ||
      ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_.get(), 64) != 0) {
    Error failed("cannot listen: " + net::ErrorText(net::LastError()));
    listen_.reset();
    return failed;
  }
  socklen_t length = sizeof address;
  ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (!net::MakeSocketPair(wakeSend_, wakeReceive_)) {
    Error failed("cannot create a socket pair: " + net::ErrorText(net::LastError()));
    listen_.reset();
    return failed;
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return {};
}

void UpdateServer::Stop() {
  if (stopping_.exchange(true)) return;
  if (acceptor_.joinable()) {
    // The wake byte ends the accept loop's poll at once instead of after up to a second; the
    // acceptor is joined first so no worker is added after the shutdown pass below.
    [[maybe_unused]] const long ignored = net::Send(wakeSend_.get(), "x", 1);
    acceptor_.join();
  }
  {
    std::lock_guard lock(workersMutex_);
    for (auto& worker : workers_) net::ShutdownBoth(worker->socket.get());
  }
  ReapFinished(true);
  listen_.reset();
  wakeSend_.reset();
  wakeReceive_.reset();
}

// Workers are moved out under the lock and joined outside it, so workersMutex_ is never held while
// waiting. With all set, running workers are joined too, which returns promptly only once Stop has
// shut their sockets.
void UpdateServer::ReapFinished(bool all) {
  std::list<std::unique_ptr<Worker>> finished;
  {
    std::lock_guard lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (all || (*it)->done.load()) {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& worker : finished) worker->thread.join();  // the socket closes with the worker
}

void UpdateServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {wakeReceive_.get(), POLLIN, 0}};
    const int ready = net::Poll(fds, 2, 1000);
    ReapFinished(false);
    if (stopping_.load() || (ready > 0 && (fds[1].revents & POLLIN))) return;
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    net::UniqueSocket accepted = net::AcceptNonBlocking(listen_.get());
    if (!accepted) {
      // Out of descriptors, say: the pending connection stays readable, so do not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // active_ drops when Serve returns, before reaping, so a finished but unjoined worker does not
    // count toward the limit; the refused socket closes at continue.
    if (active_.load() >= options_.maxConnections) {
      // Busy: say so at once instead of letting the client wait.
      [[maybe_unused]] const long ignored = net::Send(accepted.get(), "ERR\r\n", 5);
      continue;
    }
    auto worker = std::make_unique<Worker>();
    worker->socket = std::move(accepted);
    Worker& ref = *worker;
    ++active_;
    std::lock_guard lock(workersMutex_);
    workers_.push_back(std::move(worker));
    // The unique_ptr in the list keeps the Worker's address fixed, so the captured reference stays
    // valid until ReapFinished joins and destroys it.
    ref.thread = std::thread([this, &ref] { Serve(ref); });
  }
}

void UpdateServer::Serve(Worker& worker) {
  const NativeSocket socket = worker.socket.get();
  Connection connection(socket, options_);
  // One deadline covers all three lines, so the idle timeout bounds the whole request, not each
  // line.
  const auto deadline = Clock::now() + options_.idleTimeout;
  std::string header, command, argument;
  if (connection.ReadLine(header, deadline) && connection.ReadLine(command, deadline) &&
      connection.ReadLine(argument, deadline)) {
    if (header != options_.header)
      connection.Send("HDR\r\n");
    else if (command == "GETBUILD")
      connection.Send(ReplyBuild(root_, argument));
    else if (command == "GETDATE")
      connection.Send(ReplyDate(root_, argument));
    else if (command == "GETLIST")
      connection.Send(ReplyList(root_, argument));
    else if (command == "GETFILE")
      SendFile(connection, root_, argument);
    else
      connection.Send("UCM\r\n");
  }
  // Let the client read everything before the connection goes: closing with unread input
  // would reset it and could drop the reply's tail. A client that stopped taking the reply
  // gets no such grace.
  net::ShutdownSend(socket);
  const auto drainUntil =
      Clock::now() + std::min(options_.idleTimeout, std::chrono::milliseconds(2000));
  char sink[1024];
  while (!connection.SendFailed() && WaitFor(socket, POLLIN, drainUntil) &&
         net::Receive(socket, sink, sizeof sink) > 0) {
  }
  --active_;
  // Set after the decrement, so a worker the reaper sees as done no longer counts as active; its
  // socket closes when the reaper destroys it.
  worker.done = true;
}

}  // namespace vw::update_server
