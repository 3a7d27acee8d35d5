// A line's bytes as the text the window shows and copies: decoded from the file's encoding into
// UTF-8, the program's string form, so that the screen and the clipboard hold the same characters.
#pragma once

#include <string>
#include <string_view>

#include "text/u_TextEncoding.h"

class TjxFile;

/// The encoding of `_Text` found from its first MiB by DetectEncoding; UTF-8 when it cannot be
/// read (the scan then reports the file). Leaves the file's position changed.
TTextEncoding DetectFileEncoding(TjxFile& _Text);

/// `_Bytes` of a line decoded in `_Encoding` as UTF-8. The first line (`_FirstLine`) loses the
/// file's byte order mark; what cannot be decoded is U+FFFD, as DecodeText gives it. Well-formed
/// UTF-8 is returned as it is.
std::string LineTextUtf8(TTextEncoding _Encoding, std::string_view _Bytes, bool _FirstLine);

/// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view _Units);
