#pragma once
// Checks a detached minisign signature (prehashed "ED" or legacy "Ed") of a file against the
// publisher's Ed25519 public key, including the global signature over the trusted comment.

#include <array>
#include <cstdint>
#include <string>

namespace vw {

struct MinisignPublicKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> key{};
};

// `text` is the base64 key line of a minisign public key file, or the whole file.
bool ParseMinisignPublicKey(const std::string& text, MinisignPublicKey& key);

struct SignatureCheck {
  bool valid = false;
  std::string problem;         // why the check failed, for the update log
  std::string trustedComment;  // set once the signature lines have been read
};

// `signatureText` is the content of the .minisig file. The legacy form is refused for files
// over 64 MiB: it needs the whole file in memory.
SignatureCheck VerifyMinisignFile(const std::string& filePath, const std::string& signatureText,
                                  const MinisignPublicKey& key);

// Finds "build:N" among the blank-separated words of a trusted comment. Returns false when
// there is none; `build` is -1 when the word holds no plain decimal number.
bool TrustedCommentBuild(const std::string& trustedComment, std::int64_t& build);

}  // namespace vw
