/*
 * Verifies minisign signatures with libsodium. ParseMinisignPublicKey takes the key ID and Ed25519
 * key from the last key line, and VerifyMinisignFile checks the four-line signature text against
 * that key. A prehashed ("ED") signature covers the BLAKE2b-512 digest of the file, which is read
 * in 64 KiB chunks. A legacy ("Ed") signature covers the whole file, which is read into memory.
 * Either way, the global signature over the file signature plus the trusted comment is checked
 * last, and TrustedCommentBuild reads a build number out of the comment that verification
 * returned.
 */
#include "update/minisign_verify.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// Decoded signature line: a two-byte algorithm tag, an eight-byte key ID, then the 64-byte Ed25519
// signature, 74 bytes in all.
constexpr std::size_t kSignatureBytes = 2 + 8 + crypto_sign_BYTES;
// Decoded key line: the tag "Ed", the key ID and the 32-byte public key, 42 bytes in all;
// ParseMinisignPublicKey copies from offsets 2 and 10.
constexpr std::size_t kPublicKeyBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;
// The legacy form signs the whole file, which must then be held in memory.
constexpr std::size_t kLegacyMaxFileSize = std::size_t{64} << 20;
// Matched only at the start of a line, through rfind(prefix, 0).
constexpr const char* kUntrusted = "untrusted comment:";
// Includes the space after the colon, so the returned trusted comment starts at the first
// character after it.
constexpr const char* kTrusted = "trusted comment: ";

// Runs once per process behind a function-local static; sodium_init returns 0 or 1 on success and
// -1 on failure, so any non-negative value counts.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Decodes standard base64 with no characters ignored, so callers trim blanks first. The buffer is
// sized to the text length, which always suffices, then cut to the decoded length.
bool DecodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  // An empty text would hand the decoder the null data pointer of an empty buffer.
  if (text.empty()) return false;
  bytes.assign(text.size(), 0);
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  bytes.resize(length);
  return true;
}

// Splits on LF and strips one trailing CR, so CRLF text reads like LF text; a last line without a
// newline is kept, and a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Returns an empty string when the text holds only blanks.
std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Feeds the file through `consume` in chunks; false when it cannot be read.
template <typename Consume>
bool ReadFileChunks(const std::string& path, Consume consume) {
  // UniqueFd closes the descriptor on every return; a read interrupted by a signal is retried, and
  // end of file (0) ends the loop with success.
  UniqueFd fd(fs::OpenPathForReading(path));
  if (!fd.valid()) return false;
  std::vector<unsigned char> chunk(65536);
  for (;;) {
    const ssize_t n = fs::Read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    consume(chunk.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace

// Takes the last non-blank line that is not an untrusted comment, so a bare key line and a whole
// key file both work. The line must decode to 42 bytes tagged "Ed", and key is written only on
// success.
bool ParseMinisignPublicKey(const std::string& text, MinisignPublicKey& key) {
  if (!SodiumReady()) return false;
  std::string keyLine;
  for (const std::string& line : Lines(text)) {
    const std::string trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed.rfind(kUntrusted, 0) != 0) keyLine = trimmed;
  }
  std::vector<unsigned char> bytes;
  if (keyLine.empty() || !DecodeBase64(keyLine, bytes) || bytes.size() != kPublicKeyBytes ||
      bytes[0] != 'E' || bytes[1] != 'd')
    return false;
  std::memcpy(key.keyId.data(), bytes.data() + 2, key.keyId.size());
  std::memcpy(key.key.data(), bytes.data() + 10, key.key.size());
  return true;
}

Result<VerifiedSignature> VerifyMinisignFile(const std::string& filePath,
                                             const std::string& signatureText,
                                             const MinisignPublicKey& key) {
  if (!SodiumReady()) return Error("the signature library did not start");
  // The layout is fixed: untrusted comment, signature, trusted comment, global signature; lines
  // after the fourth are ignored.
  const std::vector<std::string> lines = Lines(signatureText);
  if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
    return Error("malformed signature file");
  std::vector<unsigned char> signature;
  std::vector<unsigned char> global;
  if (!DecodeBase64(TrimBlanks(lines[1]), signature) || signature.size() != kSignatureBytes ||
      !DecodeBase64(TrimBlanks(lines[3]), global) || global.size() != crypto_sign_BYTES)
    return Error("malformed signature file");
  // Kept untrimmed apart from the CR that Lines removed, because the global signature covers its
  // exact bytes.
  const std::string trustedComment = lines[2].substr(std::strlen(kTrusted));

  // The tag decides what the signature covers: "ED" signs the file's digest, "Ed" the raw file.
  const bool prehashed = signature[0] == 'E' && signature[1] == 'D';
  const bool legacy = signature[0] == 'E' && signature[1] == 'd';
  if (!prehashed && !legacy) return Error("unknown signature algorithm");
  // The key IDs are compared before any hashing, so a signature from another key fails without
  // reading the file.
  if (std::memcmp(signature.data() + 2, key.keyId.data(), key.keyId.size()) != 0)
    return Error("signed with another key");
  const unsigned char* fileSignature = signature.data() + 10;

  bool fileMatches = false;
  if (prehashed) {
    // Unkeyed BLAKE2b with a 64-byte output; the same size goes to final and to the verify call.
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    if (!ReadFileChunks(filePath, [&state](const unsigned char* data, std::size_t size) {
          crypto_generichash_update(&state, data, size);
        }))
      return Error("the downloaded file cannot be read");
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, digest, sizeof digest);
    fileMatches =
        crypto_sign_verify_detached(fileSignature, digest, sizeof digest, key.key.data()) == 0;
  } else {
    // Bounded at 64 MiB; an EFBIG errno is reported as a size refusal, any other failure as
    // unreadable.
    const Result<std::string> content = fs::ReadSmallFile(filePath, kLegacyMaxFileSize);
    if (!content.ok())
      return Error(errno == EFBIG ? "the downloaded file is too large for a legacy signature"
                                  : "the downloaded file cannot be read");
    const std::string& bytes = content.value();
    fileMatches = crypto_sign_verify_detached(fileSignature,
                                              reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size(), key.key.data()) == 0;
  }
  if (!fileMatches) return Error("the file does not match its signature");

  // The trusted comment is signed together with the file's signature.
  std::vector<unsigned char> signedComment(fileSignature, fileSignature + crypto_sign_BYTES);
  // The signed message is the 64 file-signature bytes followed directly by the trusted comment
  // bytes, with no separator.
  signedComment.insert(signedComment.end(), trustedComment.begin(), trustedComment.end());
  if (crypto_sign_verify_detached(global.data(), signedComment.data(), signedComment.size(),
                                  key.key.data()) != 0)
    return Error("the trusted comment does not match its signature");
  return VerifiedSignature{trustedComment};
}

// Only the first word that begins with "build:" counts. At most 10 digits keep stoll well inside
// the 64-bit range. "build:1234" gives 1234, while "build:" or "build:12a" give -1 and still
// return true. When no such word exists, the function returns false and leaves build untouched.
bool TrustedCommentBuild(const std::string& trustedComment, std::int64_t& build) {
  std::istringstream words(trustedComment);
  std::string word;
  while (words >> word) {
    if (word.rfind("build:", 0) != 0) continue;
    const std::string digits = word.substr(6);
    build = -1;
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return true;
    build = std::stoll(digits);
    return true;
  }
  return false;
}

}  // namespace vw
