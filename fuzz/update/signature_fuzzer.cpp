// Signature files (.minisig) as a server may send them, checked against a fixed key and file.
// A line that reads "@prehashed", "@legacy" or "@global" is replaced by the real signature of
// that kind (the global one over the trusted comment in the third line), so that the fuzzer
// reaches the accepting paths with any trusted comment. Any text is accepted or refused without
// harm, and a signature accepted for the file is refused for a file one byte longer.
#include <sodium.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "update/minisign_verify.h"

namespace {

struct Signer {
  vw::MinisignPublicKey key;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  std::string file, longerFile;  // paths
  std::string content;
};

void WriteFile(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) abort();
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

const Signer& TheSigner() {
  static const Signer signer = [] {
    if (sodium_init() < 0) abort();
    Signer s;
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    seed.fill(0x42);
    crypto_sign_seed_keypair(s.key.key.data(), s.secret.data(), seed.data());
    s.key.keyId = {'v', 'w', 'f', 'u', 'z', 'z', 'i', 'd'};
    std::string folder = std::filesystem::temp_directory_path().string() + "/vwfuzz-sig-XXXXXX";
    if (!mkdtemp(folder.data())) abort();
    s.content = "installer 0.1.0.7\n";
    s.file = folder + "/setup.run";
    s.longerFile = folder + "/longer.run";
    WriteFile(s.file, s.content);
    WriteFile(s.longerFile, s.content + "!");
    return s;
  }();
  return signer;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

std::vector<unsigned char> Sign(const Signer& s, const unsigned char* message, std::size_t size) {
  std::vector<unsigned char> signature(crypto_sign_BYTES);
  crypto_sign_detached(signature.data(), nullptr, message, size, s.secret.data());
  return signature;
}

// "ED" (the file's BLAKE2b-512 hash signed) or "Ed" (the file itself signed), key id, signature.
std::vector<unsigned char> FileSignature(const Signer& s, bool prehashed) {
  std::vector<unsigned char> signature;
  const auto* content = reinterpret_cast<const unsigned char*>(s.content.data());
  if (prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, content, s.content.size(), nullptr, 0);
    signature = Sign(s, digest, sizeof digest);
  } else {
    signature = Sign(s, content, s.content.size());
  }
  std::vector<unsigned char> line = {'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
  line.insert(line.end(), s.key.keyId.begin(), s.key.keyId.end());
  line.insert(line.end(), signature.begin(), signature.end());
  return line;
}

// The input with its placeholder lines replaced; lines end at LF, one CR before it kept apart.
std::string Expand(const std::string& input, const Signer& s) {
  std::vector<std::string> lines, ends;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t lf = input.find('\n', start);
    const bool last = lf == std::string::npos;
    if (last) lf = input.size();
    std::string line = input.substr(start, lf - start);
    std::string end = last ? "" : "\n";
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      end.insert(0, "\r");
    }
    lines.push_back(line);
    ends.push_back(end);
    start = lf + 1;
  }
  std::vector<unsigned char> fileSignature(crypto_sign_BYTES, 0);
  const std::string trustedPrefix = "trusted comment: ";
  const std::string comment = lines.size() > 2 && lines[2].rfind(trustedPrefix, 0) == 0
                                  ? lines[2].substr(trustedPrefix.size())
                                  : std::string();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line == "@prehashed" || line == "@legacy") {
      const std::vector<unsigned char> signature = FileSignature(s, line == "@prehashed");
      fileSignature.assign(signature.begin() + 10, signature.end());
      line = Base64(signature);
    } else if (line == "@global") {
      std::vector<unsigned char> message = fileSignature;
      message.insert(message.end(), comment.begin(), comment.end());
      line = Base64(Sign(s, message.data(), message.size()));
    }
    text += line + ends[i];
  }
  return text;
}

void Check(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "signature_fuzzer: %s:\n%s\n", what, text.c_str());
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Signer& s = TheSigner();
  const std::string text = Expand(std::string(reinterpret_cast<const char*>(data), size), s);
  const vw::Result<vw::VerifiedSignature> check = vw::VerifyMinisignFile(s.file, text, s.key);
  if (!check.ok()) {
    Check(!check.error().empty(), "a refusal without its reason", text);
    return 0;
  }
  (void)vw::TrustedCommentBuild(check.value().trustedComment);  // any answer will do
  Check(!vw::VerifyMinisignFile(s.longerFile, text, s.key).ok(),
        "a signature was accepted for another file", text);
  return 0;
}
