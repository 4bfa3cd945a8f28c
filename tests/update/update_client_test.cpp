// The protocol client against a scripted server: the status table, silent mode, every
// request kind, downloads, and the replies of a broken or hostile server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"
#include "fake_server.h"
#include "update/update_client.h"
#include "update/update_error.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeServer;
using Strings = std::vector<std::string>;

class UpdateClientTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  Strings log;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  // Starts true and is ANDed with Downloading() at each progress call, so it stays true only if
  // every call came during the download.
  bool downloadingDuringProgress = true;
  // Every message the client reports is appended to log, so tests compare the exact sequence.
  UpdateClient client{[this](const std::string& text) { log.push_back(text); }};

  // Short 300 ms time-outs make the failure cases end quickly; the progress callback records each
  // (position, size) pair.
  void Use(const FakeServer& server) {
    client.host = "127.0.0.1";
    client.port = server.port();
    client.SetConnectTimeout(300ms);
    client.SetReadTimeout(300ms);
    client.onDownloadProgress = [this](std::int64_t pos, std::int64_t size) {
      progress.emplace_back(pos, size);
      downloadingDuringProgress = downloadingDuringProgress && client.Downloading();
    };
  }
  // Downloads into the test folder with date 0 and drops the local path.
  bool Download(const std::string& name, bool silent = false, bool doNotCombine = false) {
    std::string local;
    return client.DownloadFile(name, dir.path(), local, silent, doNotCombine, 0);
  }
};

// Each case: one reply, whether RetrieveBuild accepts it, and the single message expected (nullptr
// for none).
TEST_F(UpdateClientTest, StatusLinesAndTheirMessages) {
  struct Case {
    FakeReply reply;
    bool accepted;
    const char* message;
  } cases[] = {
      {{"YES\r\n42\r\n"}, true, nullptr},
      {{"YES\n42\n"}, true, nullptr},  // a bare LF ends a line too
      {{"HDR\r\n"}, false, "Header check failed"},
      {{"ERR\r\n"}, false, "Error occured while checking update"},
      {{"FNF\r\n"}, false, "File was not found on server"},
      {{"UCM\r\n"}, false, "Unknown command reply from server"},
      {{"yes\r\n42\r\n"}, false, "Unknown response from server"},
      {{"YES \r\n42\r\n"}, false, "Unknown response from server"},
      {{"", "", 2000ms}, false, "Unknown response from server"},  // silence until the time-out
  };
  // The status must be exactly YES, case and trailing space included; a 2000 ms silence outlasts
  // the 300 ms read time-out and counts as an unknown reply, not an error.
  for (const Case& c : cases) {
    FakeServer server({c.reply});
    Use(server);
    log.clear();
    // Starts at -1 so a failed call can be seen to leave it alone.
    std::int32_t build = -1;
    EXPECT_EQ(client.RetrieveBuild("setup.run", build, false), c.accepted) << c.reply.bytes;
    EXPECT_EQ(build, c.accepted ? 42 : -1);
    EXPECT_EQ(log, c.message ? Strings{c.message} : Strings{}) << c.reply.bytes;
    // The connection is closed after every exchange, accepted or not.
    EXPECT_FALSE(client.Connected());
  }
}

TEST_F(UpdateClientTest, RequestIsThreeAsciiLinesAndPortUsesLow16Bits) {
  FakeServer server("YES\r\n3\r\n");
  Use(server);
  // 65536 × 3 + port has the server's port in its low 16 bits, so the client still reaches it.
  client.port = 65536 * 3 + server.port();
  std::int32_t build = 0;
  ASSERT_TRUE(client.RetrieveBuild("Änderung.run", build, false));
  EXPECT_EQ(build, 3);
  // The request is header, command and name, each CRLF-ended; the two UTF-8 bytes of Ä become one
  // ?.
  EXPECT_EQ(server.requests(), Strings{"VaultwickUpdate\r\nGETBUILD\r\n?nderung.run\r\n"});
}

TEST_F(UpdateClientTest, SilentModeTakesAnyStatusAndWritesNothing) {
  // Two replies for two exchanges: FNF followed by a build, then FNF followed by ERR where a size
  // belongs.
  FakeServer server({{"FNF\r\n7\r\n"}, {"FNF\r\nERR\r\n"}});
  Use(server);
  std::int32_t build = 0;
  // Silent mode ignores the FNF status and still reads build 7.
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, true));
  EXPECT_EQ(build, 7);
  EXPECT_FALSE(Download("a.txt", true));  // the refusal passes; "ERR" as size ends it
  EXPECT_TRUE(log.empty());
}

TEST_F(UpdateClientTest, UnreachableServer) {
  client.host = "127.0.0.1";
  client.port = 1;  // nothing listens there
  std::int32_t build = 5;
  // Both fail, but only the non-silent call logs, as does the empty host below: two messages for
  // three failures.
  EXPECT_FALSE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_FALSE(client.RetrieveBuild("setup.run", build, true));
  client.host = "";
  EXPECT_FALSE(client.OpenConnection(false));
  EXPECT_EQ(log, (Strings{"Failed to connect.", "Failed to connect."}));
  // Failed calls leave the build as it was.
  EXPECT_EQ(build, 5);
}

TEST_F(UpdateClientTest, AlreadyConnectedIsReportedUnlessSilent) {
  FakeServer server("YES\r\n1\r\n");
  Use(server);
  ASSERT_TRUE(client.OpenConnection(false));
  // A second open on a live connection succeeds; only the non-silent call says so.
  EXPECT_TRUE(client.OpenConnection(true));
  EXPECT_TRUE(client.OpenConnection(false));
  EXPECT_EQ(log, Strings{"Already connected."});
  EXPECT_TRUE(client.Disconnect());
  // Disconnect returns true even with nothing left to close.
  EXPECT_TRUE(client.Disconnect());
}

TEST_F(UpdateClientTest, BuildAndDateDataLines) {
  // Each call takes one connection and so one reply, in order.
  FakeServer server({{"YES\r\n\r\n"}, {"YES\r\n\r\n"}, {"YES\r\n 45000 days\r\n"}});
  Use(server);
  std::int32_t build = 9;
  EXPECT_TRUE(client.RetrieveBuild("f", build, false));
  EXPECT_EQ(build, 0);  // an empty line is build 0
  std::int32_t date = 9;
  EXPECT_FALSE(client.RetrieveDate("f", date, false));
  EXPECT_EQ(date, 9);  // an empty line leaves the date
  // The leading space and the text after the number are tolerated: " 45000 days" gives 45000.
  EXPECT_TRUE(client.RetrieveDate("f", date, false));
  EXPECT_EQ(date, 45000);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(server.requests()[1], "VaultwickUpdate\r\nGETDATE\r\nf\r\n");
}

TEST_F(UpdateClientTest, ListKeepsNamesOfTheLastAnsweredMask) {
  FakeServer server({{"YES\r\n4\r\na.txt\r\nb.exe\r\nC.TXT\r\nsub/d.txt\r\n"}, {"FNF\r\n"}});
  Use(server);
  Strings list{"old"};
  EXPECT_TRUE(client.RetrieveList("dir/*.txt;*.run;ignored", list, ";", false));
  // The old entry is replaced; b.exe is left out while C.TXT and sub/d.txt stay from the four
  // names sent.
  EXPECT_EQ(list, (Strings{"a.txt", "C.TXT", "sub/d.txt"}));
  EXPECT_EQ(log, (Strings{"File list request sent (dir/*.txt).", "List of files received (3).",
                          "File list request sent (*.run).", "File was not found on server",
                          "Failed to retrieve files listing."}));
  // Two connections, one per asked mask; the call still returns true after *.run failed.
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(UpdateClientTest, ListStopsAtTheCountOrAnEmptyLine) {
  struct Case {
    const char* reply;
    Strings names;
  } cases[] = {
      {"YES\r\n1\r\na.txt\r\nb.txt\r\n", {"a.txt"}},
      {"YES\r\n5\r\na.txt\r\n\r\nb.txt\r\n", {"a.txt"}},
      {"YES\r\n0\r\n\r\n", {}},
      {"YES\r\nx\r\na.txt\r\nb.txt\r\n", {"a.txt"}},  // count 0: still one name line is read
  };
  // The count bounds the names read, an empty line stops early, and a count that is no number
  // still lets one name line through.
  for (const Case& c : cases) {
    FakeServer server(c.reply);
    Use(server);
    Strings list;
    EXPECT_TRUE(client.RetrieveList("*.txt;", list, ";", true)) << c.reply;
    EXPECT_EQ(list, c.names) << c.reply;
  }
  EXPECT_TRUE(log.empty());
}

// A list that claims a billion names stops at a bounded count of names and of bytes.
TEST_F(UpdateClientTest, ListsStopAtTheirBounds) {
  auto repeat = [](const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
  };
  // Either more names than kMaxListNames, or 1002-byte lines (1000 bytes plus CRLF) whose total
  // passes kMaxListBytes by one line.
  const std::string cases[] = {
      repeat("a.txt\r\n", UpdateClient::kMaxListNames + 1),
      repeat(std::string(1000, 'b') + "\r\n", (UpdateClient::kMaxListBytes / 1002) + 1),
  };
  for (const std::string& names : cases) {
    // A claimed count of 10^9, then 3 s of silence: a client still reading would fail with a read
    // time-out, so the expected message shows the bound ended it.
    FakeServer server({FakeReply("YES\r\n1000000000\r\n" + names, "", 3000ms)});
    Use(server);
    Strings list;
    try {
      (void)client.RetrieveList("*;", list, ";", true);  // it throws
      ADD_FAILURE() << names.size() << " bytes of names: no error";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), "List of files too long.");
    }
    EXPECT_LE(list.size(), static_cast<std::size_t>(UpdateClient::kMaxListNames));
    EXPECT_FALSE(client.Connected());
  }
}

TEST_F(UpdateClientTest, ListWithoutSeparatorAsksNothing) {
  FakeServer server("YES\r\n0\r\n\r\n");
  Use(server);
  Strings list;
  // Without a separator no mask is complete, so nothing is sent and the call fails.
  EXPECT_FALSE(client.RetrieveList("*.txt", list, ";", false));
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(UpdateClientTest, DownloadWritesBytesThatCameWithTheSizeLineAndReportsProgress) {
  // Letters cycling a to z make any misplaced or lost chunk visible in the comparison.
  std::string body(200000, 'x');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  FakeServer server("YES\r\n" + std::to_string(body.size()) + "\r\n" + body);
  Use(server);
  std::string local;
  // All bytes come in one reply with the size line, so body bytes read together with that line
  // must be written too; doNotCombine drops the pkg/ folder from the local path.
  ASSERT_TRUE(client.DownloadFile("pkg/setup.run", dir.path(), local, false, true, 0));
  EXPECT_EQ(local, dir.path() + testing::Native("/setup.run"));
  EXPECT_EQ(testing::ReadFile(local), body);
  EXPECT_EQ(log, (Strings{"Downloading setup.run..",
                          "setup.run completed (" + FormatSize(200000) + ")"}));
  // 200000 / 32768 is about 6.1, so at least 7 calls, each a step of at most 32768 bytes up to the
  // full size.
  ASSERT_GE(progress.size(), 7u);  // at most 32768 bytes per write
  std::int64_t last = 0;
  for (auto [pos, size] : progress) {
    EXPECT_EQ(size, 200000);
    EXPECT_GT(pos, last);
    EXPECT_LE(pos - last, 32768);
    last = pos;
  }
  EXPECT_EQ(last, 200000);
  EXPECT_TRUE(downloadingDuringProgress);
  EXPECT_FALSE(client.Downloading());
  EXPECT_EQ(server.requests(), Strings{"VaultwickUpdate\r\nGETFILE\r\npkg/setup.run\r\n"});
}

TEST_F(UpdateClientTest, SizeLinesThatAreNotASize) {
  struct Case {
    const char* reply;
    bool ok;
    Strings messages;
  } cases[] = {
      {"YES\r\nERR\r\n", false, {"Failed to read a.txt filesize"}},
      {"YES\r\n\r\n", false, {"Failed to read a.txt filesize"}},
      {"YES\r\n-5\r\nabcde", false, {"Failed to read a.txt filesize"}},
      {"YES\r\n0\r\n", true, {"Downloading a.txt..", "a.txt completed (" + FormatSize(0) + ")"}},
      {"YES\r\nabc\r\n", true, {"Downloading a.txt..", "a.txt completed (" + FormatSize(0) + ")"}},
      {"FNF\r\n", false, {"File was not found on server", "Failed to download a.txt"}},
  };
  for (const Case& c : cases) {
    testing::TempDir target;
    // Only the accepted cases find an existing a.txt, which the download must cut to zero bytes.
    if (c.ok) target.WriteFile("a.txt", "old content");
    FakeServer server(c.reply);
    Use(server);
    log.clear();
    std::string local;
    EXPECT_EQ(client.DownloadFile("a.txt", target.path(), local, false, false, 0), c.ok);
    EXPECT_EQ(local, target.path() + testing::Native("/a.txt"));  // set even when it fails
    EXPECT_EQ(log, c.messages) << c.reply;
    // -1 means no file: a refused size creates nothing.
    EXPECT_EQ(FileSizeOf(local), c.ok ? 0 : -1) << c.reply;
  }
}

// A size no server should announce is refused on the size line, before a byte is written
// (each server would send 64 KiB and then wait).
TEST_F(UpdateClientTest, AnnouncedSizesBeyondTheCapOrTheFreeSpaceAreRefusedAtOnce) {
  // huge is 10^18 bytes and beyondAnyDisk 2^62, more than any disk holds.
  const std::int64_t huge = 1000000000000000000;
  const std::int64_t beyondAnyDisk = std::int64_t{1} << 62;
  struct Case {
    const char* what;
    std::int64_t size;
    std::int64_t cap;
    Strings messages;
  } cases[] = {
      {"beyond the caller's cap",
       huge,
       1 << 20,
       {"a.txt is too large (" + FormatSize(huge) + ", at most " + FormatSize(1 << 20) + ")."}},
      {"beyond the installer cap",
       huge,
       UpdateClient::kMaxDownloadBytes,
       {"a.txt is too large (" + FormatSize(huge) + ", at most " +
        FormatSize(UpdateClient::kMaxDownloadBytes) + ")."}},
      {"beyond the free space",
       beyondAnyDisk,
       std::numeric_limits<std::int64_t>::max(),
       {"Downloading a.txt..", "Not enough free space in " + dir.path() + testing::kSeparator +
                                   " for a.txt (" + FormatSize(beyondAnyDisk) + ")."}},
  };
  // Each server sends 64 KiB after the size, then waits 2 s; ending in under 1 s proves the
  // refusal came at the size line.
  for (const Case& c : cases) {
    FakeServer server({FakeReply(
        "YES\r\n" + std::to_string(c.size) + "\r\n" + std::string(65536, 'x'), "", 2000ms)});
    Use(server);
    log.clear();
    const auto start = std::chrono::steady_clock::now();
    std::string local;
    EXPECT_FALSE(client.DownloadFile("a.txt", dir.path(), local, false, false, 0, c.cap)) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.what;
    // The cap cases fail before the Downloading message, the free-space case after it.
    EXPECT_EQ(log, c.messages) << c.what;
    EXPECT_FALSE(FileExists(local)) << c.what;
  }
}

TEST_F(UpdateClientTest, DownloadCreatesFoldersAndSetsTheDate) {
  FakeServer server("YES\r\n2\r\nhi");
  Use(server);
  std::string local;
  const DayNumber date = 45000.5;
  // Without doNotCombine the sub folder of the name is created under x, which does not exist yet
  // either.
  ASSERT_TRUE(client.DownloadFile("sub/a.txt", dir / "x", local, true, false, date));
  EXPECT_EQ(local, dir.path() + testing::Native("/x/sub/a.txt"));
  EXPECT_EQ(testing::ReadFile(local), "hi");
  // The fraction of the day number is kept in the file's time stamp.
  EXPECT_NEAR(FileTimeStamp(local), date, 1e-6);
  EXPECT_TRUE(log.empty());
}

// Names that would leave the download's folder are refused; a link planted under the name
// is replaced, never written through. Nothing outside the folder changes.
TEST_F(UpdateClientTest, DownloadsStayInTheirFolderAndNeverWriteThroughALink) {
  const std::string victim = dir.WriteFile("victim.txt", "precious");
  const std::string target = dir.MakeDir("target");
  testing::LinkPlanter links;
  // Both links inside the target point at the victim; writing through either would change the
  // victim's bytes.
  ASSERT_TRUE(links.Plant(victim, target + "/soft.txt"));
  std::filesystem::create_hard_link(victim, target + "/hard.txt");
  struct Case {
    const char* name;
    bool doNotCombine;
    bool ok;
  } cases[] = {
      {"soft.txt", false, true},        {"hard.txt", true, true},
      {"../escaped.txt", false, false}, {"sub/../../escaped.txt", false, false},
      {"sub\\..", true, false},         {"sub/", true, false},
  };
  for (const Case& c : cases) {
    FakeServer server("YES\r\n6\r\nserver");
    Use(server);
    log.clear();
    std::string local;
    // Under Wine a host link that cannot be removed makes the download throw rather than write
    // through it.
    if (testing::UnderWine() && std::string(c.name) == "soft.txt") {
      // A host link that cannot be removed as itself: the download is refused, not written
      // through it.
      EXPECT_THROW((void)client.DownloadFile(c.name, target, local, false, c.doNotCombine, 0),
                   UpdateError);
      continue;
    }
    EXPECT_EQ(client.DownloadFile(c.name, target, local, false, c.doNotCombine, 0), c.ok) << c.name;
    if (c.ok) {
      // symlink_status looks at the entry itself, so a regular file here means the link was
      // replaced.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(local)))
          << c.name;
      EXPECT_EQ(testing::ReadFile(local), "server") << c.name;
    } else {
      EXPECT_EQ(log, Strings{"Insufficient request data"}) << c.name;
      EXPECT_EQ(server.connections(), 0) << c.name;
    }
  }
  EXPECT_EQ(testing::ReadFile(victim), "precious");
  EXPECT_FALSE(FileExists(dir / "escaped.txt"));
  if (testing::UnderWine()) GTEST_SKIP() << testing::kWineKeepsHostLinks;
}

TEST_F(UpdateClientTest, UncreatableFolderIsReportedEvenWhenSilent) {
  FakeServer server("YES\r\n2\r\nhi");
  Use(server);
  const std::string blocker = dir.WriteFile("plain", "a file, not a folder");
  std::string local;
  // The target folder is a plain file, so the sub folder cannot be made; this is logged even in
  // silent mode.
  EXPECT_FALSE(client.DownloadFile("sub/a.txt", blocker, local, true, false, 0));
  EXPECT_EQ(log, Strings{"Cannot create target folder " + blocker + testing::Native("/sub/.")});
}

TEST_F(UpdateClientTest, InsufficientRequestData) {
  FakeServer server("YES\r\n2\r\nhi");
  Use(server);
  std::string local;
  EXPECT_FALSE(client.DownloadFile("", dir.path(), local, false, false, 0));
  EXPECT_FALSE(client.DownloadFile("a", "", local, false, false, 0));
  client.header = "";
  EXPECT_FALSE(client.DownloadFile("a", dir.path(), local, false, false, 0));
  EXPECT_FALSE(client.DownloadFile("a", dir.path(), local, true, false, 0));
  // Three messages for four calls: the silent call with no header logs nothing, and no call
  // connects.
  EXPECT_EQ(log, Strings(3, "Insufficient request data"));
  EXPECT_EQ(server.connections(), 0);
}

// A broken or hostile server: each exchange ends within the time-outs with a transport error
// or a failure, holds no more than a line, and leaves the connection closed.
TEST_F(UpdateClientTest, HostileRepliesEndTheExchangeWithATransportError) {
  struct Case {
    const char* what;
    FakeReply reply;
    bool download;
    const char* error;
  } cases[] = {
      {"endless status line", {"", std::string(4096, 'A')}, false, "Maximum line length exceeded."},
      {"endless size line",
       {"YES\r\n", std::string(4096, '9')},
       true,
       "Maximum line length exceeded."},
      {"line of 16385 bytes",
       {"YES\r\n" + std::string(16385, '1') + "\r\n"},
       false,
       "Maximum line length exceeded."},
      {"size 10^6 then close", {"YES\r\n1000000\r\nabc"}, true, "Connection closed gracefully."},
      {"short body then close", {"YES\r\n100\r\nabc"}, true, "Connection closed gracefully."},
      {"short body then silence", {"YES\r\n100\r\nabc", "", 3000ms}, true, "Read timed out."},
      {"close inside the status line", {"YE"}, false, "Connection closed gracefully."},
  };
  for (const Case& c : cases) {
    FakeServer server({c.reply});
    Use(server);
    const auto start = std::chrono::steady_clock::now();
    try {
      std::int32_t build = 0;
      if (c.download)
        Download("a.txt");
      else
        (void)client.RetrieveBuild("a.txt", build, false);  // it throws
      ADD_FAILURE() << c.what << ": no error";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), c.error) << c.what;
    }
    // Each case ends in under 2 s and leaves neither a connection nor a download behind.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.what;
    EXPECT_FALSE(client.Connected()) << c.what;
    EXPECT_FALSE(client.Downloading()) << c.what;
  }
}

// A server that trickles: a reply line gets the read time-out as a whole, however its bytes
// come; a file transfer fails below its minimum rate. Each trickle would last 5 s.
TEST_F(UpdateClientTest, TrickledRepliesEndWithinTheirBounds) {
  const auto slow = [](std::string first, std::string trickle) {
    // After `first`, `trickle` is sent again every 20 ms for 5 s.
    return FakeReply::Trickle(std::move(first), std::move(trickle), 20ms, 5s);
  };
  struct Case {
    const char* what;
    FakeReply reply;
    bool download;
    bool result;
    Strings messages;
    const char* error;
  } cases[] = {
      {"status line", slow("", "YES"), false, false, {"Unknown response from server"}, nullptr},
      {"build line", slow("YES\r\n", "7"), false, true, {}, nullptr},  // counts as empty: build 0
      {"size line", slow("YES\r\n", "9"), true, false, {"Failed to read a.txt filesize"}, nullptr},
      {"file body",
       slow("YES\r\n100000\r\n", "x"),
       true,
       false,
       {"Downloading a.txt.."},
       "Transfer too slow."},
  };
  for (const Case& c : cases) {
    FakeServer server({c.reply});
    Use(server);
    // A body at 1 byte per 20 ms, about 50 bytes a second, stays below 1024 bytes a second over
    // the 400 ms window and fails as too slow.
    client.SetMinimumRate(1024, 400ms);
    log.clear();
    const auto start = std::chrono::steady_clock::now();
    try {
      std::int32_t build = -1;
      const bool result = c.download ? Download("a.txt") : client.RetrieveBuild("a", build, false);
      EXPECT_EQ(result, c.result) << c.what;
      if (!c.download && c.result) {
        EXPECT_EQ(build, 0) << c.what;
      }
      // Reaching this line means nothing was thrown, which only the cases without an expected
      // error allow.
      EXPECT_EQ(c.error, nullptr) << c.what << ": no error";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), c.error) << c.what;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.what;
    EXPECT_EQ(log, c.messages) << c.what;
    EXPECT_FALSE(client.Connected()) << c.what;
    EXPECT_FALSE(client.Downloading()) << c.what;
  }
}

TEST_F(UpdateClientTest, AbortEndsAnyWaitAtOnce) {
  struct Case {
    const char* what;
    FakeReply reply;
    bool download;
  } cases[] = {
      {"waiting for the status line", FakeReply("", "", 10s), false},
      {"inside a file transfer", FakeReply::Trickle("YES\r\n100000\r\n", "x", 20ms, 10s), true},
  };
  for (const Case& c : cases) {
    FakeServer server({c.reply});
    Use(server);
    // A 10 s read time-out leaves only the abort flag to end the wait within 1 s.
    client.SetReadTimeout(10s);
    std::atomic<bool> abort{false};
    client.SetAbortFlag(&abort);
    // Sets the flag 300 ms in, while the client waits for a line or a body byte.
    std::thread user([&] {
      std::this_thread::sleep_for(300ms);
      abort = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
          std::int32_t build = 0;
          if (c.download)
            Download("a.txt");
          else
            (void)client.RetrieveBuild("a", build, false);  // it throws
        },
        UpdateAborted)
        << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.what;
    user.join();
    // The client holds a pointer to this iteration's atomic, so it is cleared once the thread is
    // joined and before the atomic goes out of scope.
    client.SetAbortFlag(nullptr);
    EXPECT_FALSE(client.Connected()) << c.what;
    EXPECT_FALSE(client.Downloading()) << c.what;
  }
}

TEST_F(UpdateClientTest, ALineOf16384BytesIsAccepted) {
  FakeServer server("YES\r\n" + std::string(16384, '7') + "\r\n");
  Use(server);
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("a", build, false));
  // 16384 sevens are a line at the bound; the value saturates at 2147483647.
  EXPECT_EQ(build, std::numeric_limits<std::int32_t>::max());
}

TEST_F(UpdateClientTest, RandomRepliesNeverCrash) {
  // Fixed seeds make each reply repeatable; lengths run from 3500 to 9000 bytes.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    std::string bytes(3000 + seed * 500, '\0');
    for (char& b : bytes) {
      const unsigned r = random() % 40;
      // About one byte in 40 is LF and one in 40 CR, so the replies hold many short lines.
      b = r == 0 ? '\n' : r == 1 ? '\r' : static_cast<char>(random() % 256);
    }
    // Every third reply starts with a valid status, so the exchanges get past the first line.
    if (seed % 3 == 0) bytes = "YES\r\n" + bytes;
    FakeServer server(bytes);
    Use(server);
    const auto start = std::chrono::steady_clock::now();
    try {
      std::int32_t build = 0;
      Strings list;
      // Only the end of each exchange is in question here, not its answer.
      (void)client.RetrieveBuild("a", build, false);
      (void)client.RetrieveList("*;", list, ";", false);
      Download("a.txt");
    } catch (const UpdateError&) {
      // Ending with a transport error is fine; crashing or hanging is not.
    }
    // Three exchanges on one reply end within 5 s and leave no connection open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(client.Connected());
  }
}

}  // namespace
}  // namespace vw
