// The character encodings a text file is read in: their names, byte order marks and code units,
// the guess made from a file's first bytes, the decoding of a line's bytes into UTF-16 code units
// for display and Copy, and the encoding of typed UTF-8 text into a file's bytes for the search.
// No Qt: the engine decodes and encodes what its tests can check byte by byte.
//
// Folder text/, the bottom folder: what a file's bytes mean as text (encodings both ways, the line end of
// each code unit, case folding, a line's text as shown). It includes no other folder of src/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The encodings a text is decoded from. Choosing one by DetectEncoding ("Auto") is the window's
/// business: it is no encoding of its own.
enum class TTextEncoding : uint8_t { Utf8, Windows1252, Iso8859_1, Iso8859_15, Utf16LE, Utf16BE };

/// Every encoding, in the order a menu lists them.
inline constexpr std::array<TTextEncoding, 6> TextEncodings{TTextEncoding::Utf8,      TTextEncoding::Windows1252,
                                                            TTextEncoding::Iso8859_1, TTextEncoding::Iso8859_15,
                                                            TTextEncoding::Utf16LE,   TTextEncoding::Utf16BE};

/// The name a user knows the encoding by: "UTF-8", "Windows-1252", "ISO-8859-1", "ISO-8859-15",
/// "UTF-16 LE", "UTF-16 BE".
std::string_view EncodingName(TTextEncoding _Encoding);

/// What a line end is made of: in the 8-bit encodings and UTF-8 an LF byte ends a line; in
/// UTF-16 an LF code unit (0A 00 in LE, 00 0A in BE) at an even offset of the file.
enum class TCodeUnit : uint8_t { Byte, Utf16LE, Utf16BE };

TCodeUnit CodeUnitOf(TTextEncoding _Encoding);
/// The width of a code unit in bytes: 1, or 2 for UTF-16.
constexpr int64_t CodeUnitBytes(TCodeUnit _Unit) { return _Unit == TCodeUnit::Byte ? 1 : 2; }
/// True when the code unit at `_Bytes` (CodeUnitBytes of them, all readable) is the ASCII
/// character `_Ascii`, as LF or CR.
constexpr bool IsAsciiUnit(const char* _Bytes, TCodeUnit _Unit, char _Ascii) {
  switch (_Unit) {
  case TCodeUnit::Utf16LE:
    return _Bytes[0] == _Ascii && _Bytes[1] == 0;
  case TCodeUnit::Utf16BE:
    return _Bytes[0] == 0 && _Bytes[1] == _Ascii;
  default:
    return _Bytes[0] == _Ascii;
  }
}

/// The encoding's byte order mark: EF BB BF for UTF-8, FF FE and FE FF for UTF-16 LE and BE;
/// empty for the 8-bit encodings, which have none.
std::string_view ByteOrderMark(TTextEncoding _Encoding);
/// The length of the encoding's byte order mark when `_Bytes[0, _Count)` starts with it (3 for
/// UTF-8, 2 for UTF-16), else 0. The mark is part of line 0 (the index's entry 0 stays 0); the
/// window skips this many bytes of line 0 before it decodes it.
int64_t BomLength(TTextEncoding _Encoding, const char* _Bytes, int64_t _Count);

/// The encoding of a text whose first bytes are `_Bytes[0, _Count)` (a caller passes the first
/// MiB): the one whose byte order mark they start with (UTF-8, UTF-16 LE, UTF-16 BE); else
/// UTF-16 LE or BE when the NULs of the first KiB lie as in UTF-16 of mostly ASCII or Latin-1
/// text: at odd offsets (LE) or even ones (BE) in at least two units and half the units, and at
/// the other parity in at most one unit in sixteen; else UTF-8 when they are well-formed UTF-8 (no overlong forms, no
/// surrogates, nothing above U+10FFFF; no bytes at all count as well-formed); else Windows-1252. A character cut by the
/// end of the bytes counts as well-formed, as the file goes on past them, unless `_AtEnd` says the bytes are the whole
/// file: a text that ends inside a character is not UTF-8.
TTextEncoding DetectEncoding(const char* _Bytes, int64_t _Count, bool _AtEnd);

/// True when `_Bytes[0, _Count)` is well-formed UTF-8 to its end, as DetectEncoding takes it for
/// bytes that are the whole text (a character cut by the end is not).
bool IsWellFormedUtf8(const char* _Bytes, int64_t _Count);

constexpr bool IsHighSurrogate(char16_t _Unit) { return _Unit >= 0xD800 && _Unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t _Unit) { return _Unit >= 0xDC00 && _Unit <= 0xDFFF; }

/// The UTF-16 code units of `_Bytes[0, _Count)` read in `_Encoding` (nothing for a count of 0
/// or below); a byte order mark is decoded as U+FEFF like any other character. What cannot be
/// decoded becomes U+FFFD: in UTF-8 one for each maximal ill-formed subpart (a lead byte and the
/// continuation bytes that fit it, or a lone byte), so a cut character at the end is one; in
/// UTF-16 one for each unpaired surrogate and one for an odd last byte (with a high surrogate
/// just before it, one for both). Windows-1252 maps 80-9F by its table and its five undefined
/// bytes (81 8D 8F 90 9D) to the C1 controls of the same value; ISO-8859-1 maps each byte to
/// the code point of its value, ISO-8859-15 too but for its eight letters (A4 is the euro).
std::u16string DecodeText(TTextEncoding _Encoding, const char* _Bytes, int64_t _Count);

/// Appends the UTF-8 form of `_Code` (at most U+10FFFF; a surrogate is written as if it were a
/// character) to `_Out`.
void AppendUtf8(std::string& _Out, char32_t _Code);

/// The code point of the UTF-8 character at `_Text[_At]` (`_At` inside `_Text`) and its length
/// in bytes. A byte that starts no character, or whose character is cut by the end or by a byte
/// that continues none, is a character of its own of 1 byte whose code point (char32_t(-1)) no
/// encoding holds. Overlong forms, surrogates and values above U+10FFFF are read as what they
/// spell: the encoders decide what becomes of them.
std::pair<char32_t, int64_t> Utf8CharacterAt(std::string_view _Text, size_t _At);

/// Appends the UTF-16 code unit `_Unit` to `_Bytes` in the byte order of `_Order` (LE for Byte).
void AppendUtf16Unit(char16_t _Unit, TCodeUnit _Order, std::string& _Bytes);

/// The bytes of `_Utf8` as UTF-16 code units in the byte order `_Order` (LE for Byte) into
/// `_Bytes`, emptied first: a character beyond U+FFFF becomes a surrogate pair, and a byte that
/// starts no character (see Utf8CharacterAt) becomes U+FFFD, as the decoder made of what it could
/// not read. `_UnitStarts`, when given, has appended for each unit the offset in `_Utf8` of its
/// character, then the text's size.
void EncodeUtf16(std::string_view _Utf8, TCodeUnit _Order, std::string& _Bytes,
                 std::vector<int64_t>* _UnitStarts = nullptr);

/// The bytes of `_Utf8` in the 8-bit encoding `_Encoding` (Windows-1252, ISO-8859-1 or -15), one
/// for each character; false when a character is not in it (or `_Encoding` is no 8-bit one).
/// `_CharStarts`, when given, gets the offset in `_Utf8` of each character and then its size.
bool EncodeSingleBytes(std::string_view _Utf8, TTextEncoding _Encoding, std::string& _Bytes,
                       std::vector<int64_t>* _CharStarts = nullptr);
