// The desktop program and vaultwick-cli share one settings file and one log file: under the
// same user locale each reads the last-backup stamps the other writes, and the log file holds
// one date form. Both real programs run here under German and US English locales.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <regex>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "common/test_locales.h"
#include "settings/backup_items.h"
#include "settings/ini_file.h"

namespace vw::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vw::testing::ReadFile;
using vw::testing::TempDir;
using vw::testing::TestLocale;

struct LocaleCase {
  const char* name;
  const char* stamp;  // a date-time as this locale writes it, as a regular expression
};

const LocaleCase kLocales[] = {
    {"de_DE.UTF-8", R"(\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?)"},
    {"en_US.UTF-8", R"(\d\d/\d\d/\d{4}( \d\d:\d\d:\d\d [AP]M)?)"},
};

class DateExchangeTest : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    std::string why;
    if (!vw::testing::MakeTestLocale(GetParam().name, temp_.MakeDir("locales"), locale_, why))
      GTEST_SKIP() << why;
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_CTYPE", "LANGUAGE", "LOCPATH"})
      env.remove(name);
    env.insert("LANG", QString::fromStdString(locale_.name));
    if (!locale_.locpath.empty()) env.insert("LOCPATH", QString::fromStdString(locale_.locpath));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home_));
    env.insert("XDG_DATA_HOME", QString::fromStdString(xdgData_));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config_));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
  }

  // Runs vaultwick-cli on the shared data folder; standard output in `out`.
  int Cli(const QStringList& args, std::string& out) const {
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(VW_CLI_PROGRAM, QStringList{"--data-dir", QString::fromStdString(data_)} + args);
    if (!cli.waitForFinished(60000)) return -1;
    out = cli.readAllStandardOutput().toStdString();
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  }

  std::string Row(int n) const {
    return IniFile(data_ + "/Vaultwick.ini")
        .ReadString("settings", "source" + std::to_string(n), "");
  }

  TempDir temp_;
  TestLocale locale_;
  std::string home_ = temp_.MakeDir("home");
  std::string xdgData_ = temp_.MakeDir("xdg-data");
  std::string data_ = temp_.MakeDir("xdg-data/vaultwick");
  std::string config_ = temp_.MakeDir("config");
  std::string runtime_ = temp_.MakeDir("runtime");
  std::string source0_ = temp_.MakeDir("first");
  std::string source1_ = temp_.MakeDir("second");
  std::string target_ = temp_.MakeDir("target");
};

TEST_P(DateExchangeTest, EachProgramReadsTheOthersStamps) {
  temp_.WriteFile("first/a.txt", "a");
  temp_.WriteFile("second/b.txt", "b");
  // Row 0 is stamped by the tool's Add; row 1 has never been backed up and is due at once.
  temp_.WriteFile("xdg-data/vaultwick/Vaultwick.ini",
                  "[settings]\nsavelog=1\ndisableupdatecheck=1\nprioritydrop=0\n");
  std::string out;
  ASSERT_EQ(Cli({"add", QString::fromStdString(source0_), QString::fromStdString(target_),
                 kTypeDefinedInterval, "24:00:00"},
                out),
            0)
      << out;
  IniFile ini(data_ + "/Vaultwick.ini");
  ini.WriteInteger("settings", "source_count", 2);
  ini.WriteString("settings", "source1",
                  MakeBackupRow({source1_, target_, kTypeDefinedInterval, "24:00:00"}, ""));
  ASSERT_TRUE(ini.Save().ok());

  const std::regex stamp(GetParam().stamp);
  const std::string cliStamp = GetColValue({Row(0)}, 0, kColLastBackup);
  EXPECT_TRUE(std::regex_match(cliStamp, stamp)) << cliStamp;

  // The desktop program's scheduler starts the first due row: row 1, since it reads the
  // tool's stamp of row 0 as just backed up.
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(VW_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(10000));
  const bool ran = QTest::qWaitFor(
      [&] {
        return ReadFile(data_ + "/Vaultwick.log").find("Backup ready (") != std::string::npos;
      },
      60000);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(20000));
  ASSERT_TRUE(ran) << ReadFile(data_ + "/Vaultwick.log");
  const std::string desktopLog = ReadFile(data_ + "/Vaultwick.log");
  EXPECT_THAT(desktopLog, HasSubstr("--- [" + source1_ + "] BACKUP STARTED ---"));
  EXPECT_THAT(desktopLog, Not(HasSubstr("--- [" + source0_ + "] BACKUP STARTED ---")));
  const std::string desktopStamp = GetColValue({Row(1)}, 0, kColLastBackup);
  EXPECT_TRUE(std::regex_match(desktopStamp, stamp)) << desktopStamp;

  // The tool reads the desktop program's stamp: nothing is due.
  ASSERT_EQ(Cli({"tick"}, out), 0);
  EXPECT_THAT(out, HasSubstr(" to backup of "));
  EXPECT_THAT(out, Not(HasSubstr("BACKUP STARTED")));

  // Both programs' lines in the log file carry the locale's date and time.
  ASSERT_EQ(Cli({"run", "0"}, out), 0) << out;
  const std::regex line(std::string(GetParam().stamp) + "> .*\r");
  const std::string log = ReadFile(data_ + "/Vaultwick.log");
  std::size_t start = 0, lines = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string text = log.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    ++lines;
  }
  EXPECT_GT(lines, 10u);
}

INSTANTIATE_TEST_SUITE_P(UserLocales, DateExchangeTest, ::testing::ValuesIn(kLocales),
                         [](const auto& testCase) {
                           std::string name = testCase.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vw::app
