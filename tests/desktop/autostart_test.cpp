/*
 * Tests the desktop autostart entry. It checks the entry's path under the XDG config folder, and
 * that writing, replacing and removing it work. It checks that a missing program or a folder
 * writes nothing, and that awkward program paths survive the quoting of the Exec line. `ParseExec`
 * reads that line back in the order a desktop does. One test hands the entry to a real GLib
 * launcher and checks that the right program starts with --minimized.
 */
#include "desktop/autostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "common/temp_dir.h"

namespace vw {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;

// Reads an Exec value back into its arguments the way a desktop reads it: first the string
// escapes of the value, then the double-quote rules of the command line, then %% -> %.
std::vector<std::string> ParseExec(const std::string& value) {
  // First pass: only the escapes s, backslash, n, t and r become characters; any other backslash
  // is kept for the quote rules. Four backslashes in the file become two here, and the second pass
  // makes them one.
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char next = value[i + 1];
      const char* known = "s\\ntr";
      if (std::string(known).find(next) != std::string::npos) {
        unescaped += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : '\\';
        ++i;
        continue;
      }
    }
    unescaped += value[i];
  }
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  // Second pass: outside quotes a blank ends an argument. Inside quotes a backslash escapes only a
  // double quote, backtick, dollar or backslash. A quote sets `inArg`, so an empty pair of quotes
  // still yields an empty argument.
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    char c = unescaped[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < unescaped.size() &&
                 std::string("\"`$\\").find(unescaped[i + 1]) != std::string::npos) {
        arg += unescaped[++i];
      } else {
        arg += c;
      }
    } else if (c == '"') {
      quoted = inArg = true;
    } else if (c == ' ') {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else {
      arg += c;
      inArg = true;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quote in " << value;
  if (inArg) args.push_back(arg);
  // Field codes are expanded inside quotes too.
  for (std::string& a : args)
    for (std::size_t p = a.find("%%"); p != std::string::npos; p = a.find("%%", p + 1))
      a.erase(p, 1);
  return args;
}

std::string ExecLine(const std::string& entryText) {
  auto start = entryText.find("\nExec=");
  if (start == std::string::npos) return "";
  start += 6;
  // The value runs to the next newline; when there is none, npos minus start reaches past the end,
  // so substr takes the rest.
  return entryText.substr(start, entryText.find('\n', start) - start);
}

class AutostartTest : public ::testing::Test {
 protected:
  TempDir tmp;
  // Each test points XDG_CONFIG_HOME into its own temporary folder, so the user's real autostart
  // folder is not touched.
  ScopedEnv config{"XDG_CONFIG_HOME", (tmp / "config").c_str()};
};

TEST_F(AutostartTest, SetExistsDelete) {
  const std::string program = tmp.WriteFile("bin/vaultwick", "#!/bin/sh\n");
  const std::string entry = tmp / "config/autostart/Vaultwick.desktop";
  EXPECT_EQ(AutostartEntryPath("Vaultwick"), entry);
  EXPECT_FALSE(AutostartEntryExists("Vaultwick"));

  ASSERT_TRUE(WriteAutostartEntry("Vaultwick", program));
  EXPECT_TRUE(AutostartEntryExists("Vaultwick"));
  const std::string text = ReadFile(entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nName=Vaultwick\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=vaultwick\n"), std::string::npos);
  EXPECT_NE(text.find("\nComment=Mirror folders into backup folders on a schedule\n"),
            std::string::npos);
  // Only the start at log-on asks for a minimized window.
  EXPECT_EQ(ParseExec(ExecLine(text)), (std::vector<std::string>{program, "--minimized"}));

  ASSERT_TRUE(WriteAutostartEntry("Vaultwick", program));  // replacing it is fine
  // Writing a second time must leave one file in the folder, not two entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "config/autostart"),
                          std::filesystem::directory_iterator()),
            1);

  EXPECT_TRUE(RemoveAutostartEntry("Vaultwick"));
  EXPECT_FALSE(AutostartEntryExists("Vaultwick"));
  EXPECT_FALSE(RemoveAutostartEntry("Vaultwick"));  // nothing left to delete
}

TEST_F(AutostartTest, AMissingProgramWritesNothing) {
  EXPECT_FALSE(WriteAutostartEntry("Vaultwick", tmp / "moved/away/vaultwick"));
  // A folder at the program path is refused just like a missing file.
  EXPECT_FALSE(WriteAutostartEntry("Vaultwick", tmp.MakeDir("a-folder")));
  EXPECT_FALSE(AutostartEntryExists("Vaultwick"));
  // A refused write must not even create the autostart folder.
  EXPECT_FALSE(std::filesystem::exists(tmp / "config/autostart"));
}

TEST_F(AutostartTest, AwkwardProgramPathsReadBackUnchanged) {
  // Each name tries one rule of the two quoting layers. The cases are blanks, double quotes,
  // backslashes, backticks, a dollar, a percent sign and a field code, a tab, non-ASCII text,
  // shell punctuation, a trailing blank, mixed escapes and a newline.
  const std::string names[] = {
      "My Programs/vault wick",  "quote\"d/prog",      "back\\slash/prog",   "back`tick/prog",
      "dollar$HOME/prog",        "per%cent/%f prog",   "tab\there/prog",     "Åäö 日本/prog",
      "semi;colon & amp/prog's", "trailing space /p ", "\\\\double/\\\"mix", "new\nline/prog",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string program = tmp.WriteFile(name, "");
    ASSERT_TRUE(WriteAutostartEntry("Vaultwick", program));
    const std::string exec = ExecLine(ReadFile(AutostartEntryPath("Vaultwick")));
    EXPECT_EQ(ParseExec(exec), (std::vector<std::string>{program, "--minimized"}));
    // The tab must reach the file escaped, not as a raw tab character.
    EXPECT_EQ(exec.find('\t'), std::string::npos);
  }
  // One backslash is doubled by the quote rules and doubled again by the string escapes, giving
  // four.
  EXPECT_EQ(QuoteExecArgument("a\\b"), "\"a\\\\\\\\b\"");  // four backslashes in the file
  EXPECT_EQ(QuoteExecArgument("a b"), "\"a b\"");
}

// A real desktop launcher (GLib's, when installed) reads the entry and starts the program.
TEST_F(AutostartTest, ADesktopLauncherStartsTheRightProgram) {
  if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio is not installed";
  // GLib checks the program before it expands %%, so a path with % is left out here.
  const std::string program = tmp / "we ird$x `q` \"d\" \\b's/prog";
  tmp.WriteFile("we ird$x `q` \"d\" \\b's/prog",
                "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$*\" > \"$VW_MARKER\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  ASSERT_TRUE(WriteAutostartEntry("Vaultwick", program));

  const std::string marker = tmp / "marker";
  ScopedEnv markerEnv("VW_MARKER", marker.c_str());
  const std::string command = "/usr/bin/gio launch '" + AutostartEntryPath("Vaultwick") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The launcher can return before the program has written anything, so this waits up to 100 × 0.1
  // s = 10 s for the marker.
  for (int wait = 0; wait < 100 && ReadFile(marker).empty(); ++wait) ::usleep(100000);
  EXPECT_EQ(ReadFile(marker), program + "|--minimized");
}

TEST_F(AutostartTest, HomeConfigWhenTheVariableIsUnset) {
  ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", tmp.path().c_str());
  EXPECT_EQ(AutostartEntryPath("Vaultwick"), tmp / ".config/autostart/Vaultwick.desktop");
  // A slash in the name becomes an underscore, so the entry stays inside the autostart folder.
  EXPECT_EQ(AutostartEntryPath("a/b"), tmp / ".config/autostart/a_b.desktop");
}

}  // namespace
}  // namespace vw
