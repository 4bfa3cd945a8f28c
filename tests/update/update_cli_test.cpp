// The headless tool's check-update and update commands against the reference server.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/update_command.h"
#include "common/temp_dir.h"
#include "minisign_tool.h"
#include "update_server.h"
#include "util/paths.h"
#include "vaultwick/version.h"

namespace vw {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class UpdateCliTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string root = dir.MakeDir("root");
  std::string data = dir.MakeDir("data");
  testing::MinisignKey publisher = testing::MakeMinisignKey(dir.MakeDir("keys"), "publisher");
  std::unique_ptr<update_server::UpdateServer> server;
  std::ostringstream out, err;

  void SetUp() override {
    update_server::ServerOptions options;
    options.root = root;
    options.port = 0;
    server = std::make_unique<update_server::UpdateServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    dir.WriteFile("data/InternetUpdate.ini",
                  "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(server->Port()) +
                      "\nInstaller=setup.run\nAppNotes=notes.txt\n");
  }
  void Publish(int build) {
    dir.WriteFile("root/setup.run", "installer");
    dir.WriteFile("root/setup.run.build", std::to_string(build));
    testing::MinisignSign(publisher, root + "/setup.run", "build:" + std::to_string(build));
  }
  cli::UpdateCommandOptions Options(bool yes, const std::string& open = "true") {
    cli::UpdateCommandOptions options;
    options.dataFolder = data;
    options.yes = yes;
    options.publicKey = publisher.publicKeyLine;
    options.openCommand = open;
    return options;
  }
};

TEST_F(UpdateCliTest, CheckUpdateExitCodeTellsWhetherANewerBuildExists) {
  Publish(build::kVersionBuild + 1);
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 0);
  EXPECT_TRUE(Contains(out.str(),
                       "> Update available (b" + std::to_string(build::kVersionBuild + 1) + ")."))
      << out.str();
  EXPECT_FALSE(FileExists(data + "/setup.run"));

  Publish(build::kVersionBuild);
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 1);
  EXPECT_TRUE(Contains(out.str(), "No update available")) << out.str();

  server.reset();
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 1);
  EXPECT_TRUE(Contains(out.str(), "> Failed to retrieve build number.")) << out.str();
}

TEST_F(UpdateCliTest, UpdateStartsOnlyWithYes) {
  Publish(build::kVersionBuild + 1);
  EXPECT_EQ(cli::RunUpdateCommand(Options(false), out, err), 0);
  EXPECT_TRUE(Contains(out.str(), "Run setup.run now? No\n")) << out.str();
  EXPECT_TRUE(Contains(out.str(), "Update saved to\n" + data + "/\n")) << out.str();

  EXPECT_EQ(cli::RunUpdateCommand(Options(true), out, err), 0);
  EXPECT_TRUE(Contains(out.str(), "Run setup.run now? Yes\n")) << out.str();
  EXPECT_EQ(testing::ReadFile(data + "/setup.run"), "installer");

  EXPECT_EQ(cli::RunUpdateCommand(Options(true, "false"), out, err), 1);
  EXPECT_EQ(err.str(), "Failed to execute installer.\nUpdate saved to\n" + data + "/\n");
}

TEST_F(UpdateCliTest, UpdateRefusesAnInstallerWithoutTheRightSignature) {
  Publish(build::kVersionBuild + 1);
  cli::UpdateCommandOptions options = Options(true);
  options.publicKey = testing::MakeMinisignKey(dir / "keys", "other").publicKeyLine;
  EXPECT_EQ(cli::RunUpdateCommand(options, out, err), 1);
  EXPECT_TRUE(Contains(out.str(),
                       "> Signature check failed (signed with another key); the download was "
                       "deleted.\n"))
      << out.str();
  EXPECT_FALSE(FileExists(data + "/setup.run"));
}

}  // namespace
}  // namespace vw
