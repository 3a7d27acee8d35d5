// The request: what the user asked in the find bar (the text typed, in UTF-8, and its options);
// and the request made ready for one file's encoding: the text converted to the file's bytes
// where the file is in an 8-bit encoding or UTF-16, compiled once into the pattern, and the
// ranges of its matches in a line's text as the window shows it, for the highlights. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/u_Pattern.h"
#include "text/u_TextEncoding.h"

/// What the user asked for: the pattern as typed (UTF-8) and how to read it.
struct TFindRequest {
  std::string Pattern;
  bool Regex = false;
  bool MatchCase = false;
  bool operator==(const TFindRequest&) const = default;
};

/// A match in a line's shown text: its bytes [Start, Start + Length) of the UTF-8 text, and
/// where it starts in the line's bytes in the file's encoding, counted from the text's first
/// byte (so after a byte order mark that the text lost).
struct TTextRange {
  int64_t Start = 0;
  int64_t Length = 0;
  int64_t SourceOffset = 0;
  bool operator==(const TTextRange&) const = default;
};

/// A request compiled for a file in one encoding. Immutable but for MatchRanges' scratch: share
/// the compiled pattern (Pattern) with any number of search threads, call MatchRanges from one
/// thread at a time.
class TEncodedRequest {
public:
  /// Searchable: Pattern() finds it. NeverFound: a literal that no line of the file can hold
  /// (or that the search cannot see). Refused: a pattern that cannot be searched for (Message
  /// says why).
  enum class TKind : uint8_t { Searchable, NeverFound, Refused };

  /// Prepares `_Request` for a file in `_Encoding`. UTF-8: the pattern as typed. The 8-bit
  /// encodings: each character becomes the encoding's byte for it, so that . and [...] take one
  /// byte for one character; a regular expression is Refused when one of its characters is not
  /// in the encoding, or when a character beyond ASCII stands inside a bracket expression, whose
  /// ranges would compare byte values rather than characters. There escapes such as \x{E9} name
  /// the file's bytes and ignoring case folds every character of the encoding by Unicode's simple
  /// case folding (É with é, and in Windows-1252 Š with š), in literals and expressions. An empty pattern
  /// is NeverFound. There a (*UTF) or (*UCP) at an expression's start is Refused ("(*UTF) does
  /// not fit Windows-1252 files"): the bytes are no UTF-8, and a UTF-mode match of them is
  /// undefined. An expression PCRE2 refuses is Refused with the library's message followed by
  /// " at offset N", N counting the characters of the typed pattern before the place it stopped.
  /// UTF-16 (LE or BE): a literal becomes its code units in the file's byte order, found only at
  /// even offsets; ignoring case folds A-Z only and is Refused for a pattern beyond ASCII, and
  /// every regular expression is Refused. The file search splits lines at each 0A byte, so a
  /// literal with a unit that holds one (U+010A, U+0A05) is NeverFound: it would cross a split.
  TEncodedRequest(const TFindRequest& _Request, TTextEncoding _Encoding);
  ~TEncodedRequest();
  TEncodedRequest(const TEncodedRequest&) = delete;
  TEncodedRequest& operator=(const TEncodedRequest&) = delete;

  TKind Kind() const { return FKind; }
  /// Why the pattern is not Searchable; empty when it is.
  const std::string& Message() const { return FMessage; }
  const TFindRequest& Request() const { return FRequest; }
  TTextEncoding Encoding() const { return FEncoding; }
  /// The compiled pattern; null unless Searchable.
  const std::shared_ptr<const TPattern>& Pattern() const { return FPattern; }

  /// Every match of the pattern in `_Text`, one line as the window shows it (UTF-8, decoded from
  /// the file's encoding, without CR or LF), in order, each after the one before as the file
  /// search gives them; none unless Searchable. A match may end where `_Text` was cut.
  std::vector<TTextRange> MatchRanges(std::string_view _Text) const;
  /// The same into `_Ranges` (emptied first), which keeps its room for the next line: a paint
  /// asks for every line shown. Only the matches that start before `_Before` (a byte offset into
  /// `_Text`) are given, found as in the whole text: a paint wants those that can show.
  void MatchRanges(std::string_view _Text, std::vector<TTextRange>& _Ranges, int64_t _Before = INT64_MAX) const;

private:
  void PrepareUtf16();
  void PrepareUtf16Caseless();
  void Compile(const std::string& _Bytes, const TPatternOptions& _Options);

  const TFindRequest FRequest;
  const TTextEncoding FEncoding;
  TKind FKind = TKind::Searchable;
  std::string FMessage;
  std::shared_ptr<const TPattern> FPattern;
  mutable std::unique_ptr<TPattern::TScratch> FScratch;
  mutable std::vector<TFileMatch> FMatches;
};

/// The length of the byte order mark `_Filename` starts with in `_Encoding` (see BomLength): what
/// line 0's shown text lacks of its bytes. 0 when the file cannot be read.
int64_t FileBomLength(const std::string& _Filename, TTextEncoding _Encoding);
