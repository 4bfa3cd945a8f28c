#pragma once
// Checks a detached minisign signature (prehashed "ED" or legacy "Ed") of a file against the
// publisher's Ed25519 public key, including the global signature over the trusted comment.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "util/result.h"

namespace vw {

struct MinisignPublicKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> key{};
};

// `text` is the base64 key line of a minisign public key file, or the whole file.
[[nodiscard]] std::optional<MinisignPublicKey> ParseMinisignPublicKey(const std::string& text);

// What a valid signature vouches for besides the file.
struct VerifiedSignature {
  std::string trustedComment;
};

// `signatureText` is the content of the .minisig file. Fails with the reason, for the update
// log. The legacy form is refused for files over 64 MiB: it needs the whole file in memory.
Result<VerifiedSignature> VerifyMinisignFile(const std::string& filePath,
                                             const std::string& signatureText,
                                             const MinisignPublicKey& key);

// Finds "build:N" among the blank-separated words of a trusted comment: N, or -1 when the word
// holds no plain decimal number; none when there is no such word.
[[nodiscard]] std::optional<std::int64_t> TrustedCommentBuild(const std::string& trustedComment);

}  // namespace vw
