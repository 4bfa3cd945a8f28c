#pragma once
// Text at the Windows boundary: UTF-8 inside the program, UTF-16 in the W calls.
//
// Names on NTFS are any 16-bit units, unpaired surrogates included. Those travel as WTF-8 (the
// surrogate's own three-byte form), so every name a listing gives opens again as the same name.
// Bytes that are not UTF-8 have no UTF-16 form and are refused, never guessed.

#include <string>
#include <string_view>

namespace vw::platform {

// False (and `wide` unspecified) when `text` is not UTF-8 (WTF-8).
bool WideFromUtf8(std::string_view text, std::wstring& wide);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace vw::platform
