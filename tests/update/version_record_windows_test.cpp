// The version record of each Windows program, read as Explorer and installers read it
// (GetFileVersionInfoW, VerQueryValueW), holds the project version the program compiles in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/update_settings.h"
#include "vaultwick/version.h"

namespace vw {
namespace {

// One program to check: the path it was built to, and the file name its record must give as
// OriginalFilename.
struct Program {
  const char* path;
  const wchar_t* fileName;
};

// Widens each char to one wchar_t as it stands, so only ASCII text comes through unchanged.
std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // the build folder's path is ASCII
}

// Reads one string of the U.S. English, Unicode (code page 1200) string table, or returns an empty
// string when the value is missing or has no characters.
std::wstring StringValue(const std::vector<char>& record, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(record.data(), key.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(VersionRecord, EveryProgramCarriesTheProjectVersion) {
  VersionRecord compiled;
  ASSERT_TRUE(GetFileVersion(compiled));
  const std::wstring text =
      std::to_wstring(build::kVersionMajor) + L"." + std::to_wstring(build::kVersionMinor) + L"." +
      std::to_wstring(build::kVersionRelease) + L"." + std::to_wstring(build::kVersionBuild);
  for (const Program& program : {Program{VW_CLI_BINARY, L"vaultwick-cli.exe"},
                                 Program{VW_UPDATE_SERVER_EXE, L"vaultwick-update-server.exe"}}) {
    SCOPED_TRACE(program.path);
    const std::wstring path = Wide(program.path);
    DWORD ignored = 0;
    // A size of 0 means the file has no version record or could not be read.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version record";
    std::vector<char> record(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

    void* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed, numeric part of the record.
    ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", &fixed, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // The fixed block's documented signature; any other value means the bytes are not a
    // VS_FIXEDFILEINFO.
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // The four parts as the update client reads them: major.minor in the first double word,
    // release.build in the second.
    EXPECT_EQ(HIWORD(info->dwFileVersionMS), static_cast<WORD>(compiled.major));
    EXPECT_EQ(LOWORD(info->dwFileVersionMS), static_cast<WORD>(compiled.minor));
    EXPECT_EQ(HIWORD(info->dwFileVersionLS), static_cast<WORD>(compiled.release));
    EXPECT_EQ(LOWORD(info->dwFileVersionLS), static_cast<WORD>(compiled.build));
    EXPECT_EQ(info->dwProductVersionMS, info->dwFileVersionMS);
    EXPECT_EQ(info->dwProductVersionLS, info->dwFileVersionLS);

    EXPECT_EQ(StringValue(record, L"FileVersion"), text);
    EXPECT_EQ(StringValue(record, L"ProductVersion"), text);
    EXPECT_EQ(StringValue(record, L"ProductName"), L"Vaultwick");
    EXPECT_EQ(StringValue(record, L"OriginalFilename"), program.fileName);
  }
}

}  // namespace
}  // namespace vw
