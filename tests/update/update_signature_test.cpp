// The minisign check against signatures made by the real minisign tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "minisign_tool.h"
#include "update/minisign_verify.h"

namespace vw {
namespace {

// Line `index` (from 0) of `text`.
std::string Line(const std::string& text, int index) {
  // Each pass moves the start one character past the next newline. The final substr then runs to
  // the following newline, or to the end of the text.
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Members initialise in declaration order, so dir exists before the key pair and the 100007-byte
// installer are made in it. Each test gets all three fresh.
class UpdateSignatureTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::MinisignKey publisher = testing::MakeMinisignKey(dir.path(), "publisher");
  std::string installer = dir.WriteFile("setup.run", std::string(100000, 'i') + "payload");

  // A key that fails to parse is recorded as a test failure, and an empty key is returned, so the
  // check still runs and reports its own error.
  MinisignPublicKey Key(const testing::MinisignKey& key) {
    const std::optional<MinisignPublicKey> parsed = ParseMinisignPublicKey(key.publicKeyLine);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(MinisignPublicKey{});
  }
  // The check always uses the publisher key, whichever key actually made the signature.
  Result<VerifiedSignature> Check(const std::string& signature) {
    return VerifyMinisignFile(installer, signature, Key(publisher));
  }
  // Why the signature was refused; "" when it passed.
  std::string Problem(const std::string& signature) {
    const Result<VerifiedSignature> check = Check(signature);
    return check.ok() ? "" : check.error();
  }
};

// The first signature is the tool's default form. Passing true asks for the legacy form, written
// to its own file. Both must give back the trusted comment exactly as it was signed.
TEST_F(UpdateSignatureTest, PrehashedAndLegacySignaturesOfThePublisherPass) {
  testing::MinisignSign(publisher, installer, "build:7");
  Result<VerifiedSignature> check = Check(testing::ReadFile(installer + ".minisig"));
  ASSERT_TRUE(check.ok()) << check.error();
  EXPECT_EQ(check.value().trustedComment, "build:7");

  testing::MinisignSign(publisher, installer, "legacy build:8", true, dir / "legacy.minisig");
  check = Check(testing::ReadFile(dir / "legacy.minisig"));
  ASSERT_TRUE(check.ok()) << check.error();
  EXPECT_EQ(check.value().trustedComment, "legacy build:8");
}

TEST_F(UpdateSignatureTest, TamperedFileOtherKeyOrEditedCommentFail) {
  testing::MinisignSign(publisher, installer, "build:7");
  const std::string signature = testing::ReadFile(installer + ".minisig");

  // A second key pair in the same folder signs the same file. Its signature is valid on its own
  // but must be refused against the publisher key.
  const testing::MinisignKey stranger = testing::MakeMinisignKey(dir.path(), "stranger");
  testing::MinisignSign(stranger, installer, "build:7", false, dir / "stranger.minisig");
  EXPECT_EQ(Problem(testing::ReadFile(dir / "stranger.minisig")), "signed with another key");

  std::string edited = signature;
  // Only the trusted comment changes, keeping its length, so the text still parses. The refusal
  // comes from the comment's own signature, not from the file.
  edited.replace(edited.find("build:7"), 7, "build:9");
  EXPECT_EQ(Problem(edited), "the trusted comment does not match its signature");

  // Only the last byte changes and the size stays the same, yet the signature no longer fits.
  dir.WriteFile("setup.run", std::string(100000, 'i') + "payloaD");
  EXPECT_EQ(Problem(signature), "the file does not match its signature");
  // The legacy form gets a fresh signature, then the file is rewritten entirely and must fail the
  // same way.
  testing::MinisignSign(publisher, installer, "x", true, dir / "legacy.minisig");
  dir.WriteFile("setup.run", "changed after signing");
  EXPECT_EQ(Problem(testing::ReadFile(dir / "legacy.minisig")),
            "the file does not match its signature");
}

// The legacy form needs the whole file in memory: a file over 64 MiB is refused before it
// is read (the file is sparse, so the test reads nothing either).
TEST_F(UpdateSignatureTest, LegacySignatureOfALargeFileIsRefused) {
  testing::MinisignSign(publisher, installer, "build:7", true);
  const std::string signature = testing::ReadFile(installer + ".minisig");
  // 64 << 20 is 67108864 bytes, so one byte more is the smallest size that must be refused.
  std::filesystem::resize_file(installer, (std::int64_t{64} << 20) + 1);
  EXPECT_EQ(Problem(signature), "the downloaded file is too large for a legacy signature");
}

TEST_F(UpdateSignatureTest, MalformedSignatureTexts) {
  testing::MinisignSign(publisher, installer, "build:7");
  const std::string good = testing::ReadFile(installer + ".minisig");
  // Every case must give one message: empty text, text with no structure, a file cut in half,
  // signature lines that cannot be decoded, and lines that are empty or blank while the other line
  // is taken from the good file.
  const std::string cases[] = {
      "", "garbage", good.substr(0, good.size() / 2),
      "untrusted comment: x\nRWQ=\ntrusted comment: build:7\nAAAA\n",
      "untrusted comment: x\n" + std::string(100, '!') + "\ntrusted comment: x\nAAAA\n",
      // Empty signature lines: nothing to decode.
      "untrusted comment: x\n\ntrusted comment: build:7\n" + Line(good, 3) + "\n",
      "untrusted comment: x\n" + Line(good, 1) + "\ntrusted comment: build:7\n\n",
      "untrusted comment: x\n \ntrusted comment: build:7\nAAAA\n",  // no signature at all
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Problem(text), "malformed signature file") << text;
  }
}

// The key is accepted as its bare line, as the whole key file with its comment line, and with
// surrounding blanks. Empty text, a short text and a line missing its first character are refused.
TEST_F(UpdateSignatureTest, PublicKeyForms) {
  EXPECT_TRUE(ParseMinisignPublicKey(publisher.publicKeyLine).has_value());
  EXPECT_TRUE(ParseMinisignPublicKey(testing::ReadFile(publisher.publicKeyFile)).has_value());
  EXPECT_TRUE(ParseMinisignPublicKey("  " + publisher.publicKeyLine + "\n").has_value());
  EXPECT_FALSE(ParseMinisignPublicKey("").has_value());
  EXPECT_FALSE(ParseMinisignPublicKey("RWQ=").has_value());
  EXPECT_FALSE(ParseMinisignPublicKey(publisher.publicKeyLine.substr(1)).has_value());
}

// The build word counts at the start of the comment or after a space or tab, but not inside a
// longer word such as rebuild. Once found, a value that is empty, not digits or too large gives -1
// rather than no value.
TEST(UpdateTrustedComment, BuildNumberWords) {
  struct Case {
    const char* comment;
    bool found;
    std::int64_t build;
  } cases[] = {
      {"build:12", true, 12},
      {"timestamp:1700000000\tfile:setup.run\tbuild:3", true, 3},
      {"release build:x", true, -1},
      {"build:", true, -1},
      {"build:99999999999", true, -1},
      {"rebuild:5", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<std::int64_t> build = TrustedCommentBuild(c.comment);
    EXPECT_EQ(build.has_value(), c.found) << c.comment;
    // The number is compared only when one was both expected and returned, so a missing value
    // fails only the has_value check.
    if (c.found && build) {
      EXPECT_EQ(*build, c.build) << c.comment;
    }
  }
}

}  // namespace
}  // namespace vw
