// A line's bytes as the text the window shows and copies: decoded from the file's encoding into
// UTF-8, the program's string form, so that the screen and the clipboard hold the same characters.
#pragma once

#include <string>
#include <string_view>

#include "u_TextEncoding.h"

/// `_Bytes` of a line decoded in `_Encoding` as UTF-8. The first line (`_FirstLine`) loses the
/// file's byte order mark; what cannot be decoded is U+FFFD, as DecodeText gives it. Well-formed
/// UTF-8 is returned as it is.
std::string LineTextUtf8(TTextEncoding _Encoding, std::string_view _Bytes, bool _FirstLine);

/// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view _Units);
