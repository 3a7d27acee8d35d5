// The compression of a file, told by its first bytes and never by its name, so that a rotated log
// (syslog.2.gz, app.log.3.xz) and one renamed by hand are read alike.
#pragma once

#include <cstdint>
#include <string>

enum class TSourceFormat : int32_t { sfPlain = 0, sfGzip = 1, sfBzip2 = 2, sfXz = 3, sfZstd = 4 };

/// The bytes a format is told by: the longest magic (xz's six).
inline constexpr int64_t SourceMagicBytes = 6;

/// The format whose magic `_Head` (its first `_Count` bytes) starts with: gzip 1f 8b, bzip2 "BZh"
/// and a level digit, xz fd 37 7a 58 5a 00, zstd 28 b5 2f fd or a skippable frame (50..5f 2a 4d 18);
/// sfPlain for anything else, a head too short for a magic included.
TSourceFormat SourceFormatOf(const char* _Head, int64_t _Count);
/// The format of the file `_Filename` by its first bytes; sfPlain when it cannot be read.
TSourceFormat SourceFormatOfFile(const std::string& _Filename);
/// The format's short name: "plain", "gzip", "bzip2", "xz", "zstd".
const char* SourceFormatName(TSourceFormat _Format);
