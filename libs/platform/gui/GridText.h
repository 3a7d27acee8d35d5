// How a cell's 8-bit text becomes the text drawn: decoded from the locale charset, with TABs as
// spacing and control bytes as visible symbols, cut to the part of a long text that can show.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <QString>

namespace gui {

/// Which part of a text too long to draw whole stays: its start (left-aligned), its middle
/// (centred) or its end (right-aligned).
enum class TShownPart { spStart, spMiddle, spEnd };

/// The most bytes of one cell text that are decoded and drawn. A cell as wide as a large screen
/// shows a few hundred characters, so this leaves a wide margin.
constexpr size_t MaxShownBytes = 8192;

/// The text to draw for `_Bytes`. Invalid byte sequences become replacement characters and never
/// end the text; a TAB becomes spaces up to the next multiple of 8 characters; other control
/// bytes, NUL included, show as their control picture symbols (U+2400 block). A text longer than
/// MaxShownBytes keeps only that many bytes of the chosen part, cut at character boundaries.
QString ShownText(std::string_view _Bytes, TShownPart _Part);
/// ShownText of `_Bytes`, and where in it each of `_Offsets` (byte offsets into `_Bytes`,
/// ascending) falls, in `_Positions`: the index of the first shown character drawn for the bytes
/// from that offset on, so that the bytes [a, b) show as the characters [position of a, position
/// of b). An offset before the drawn part gives 0, one past it the text's length; one inside a
/// character may land a character off.
QString ShownText(std::string_view _Bytes, TShownPart _Part, const std::vector<size_t>& _Offsets,
                  std::vector<qsizetype>& _Positions);
/// A run of characters [Start, Start + Length) of a shown text.
struct TShownRun {
  qsizetype Start = 0;
  qsizetype Length = 0;
  friend bool operator==(const TShownRun&, const TShownRun&) = default;
};
/// ShownText of `_Bytes`, and in `_Marks` the runs of it (ascending, each as long as it can be)
/// that are control pictures drawn for control bytes: marks of bytes such as a lone CR, not
/// characters of the text, which a grid draws dimmed. A control picture character the text
/// holds itself is no mark.
QString ShownText(std::string_view _Bytes, TShownPart _Part, std::vector<TShownRun>& _Marks);
/// The bytes of `_Bytes` that ShownText draws: all of them, or the chosen part of a longer text.
std::string_view ShownBytes(std::string_view _Bytes, TShownPart _Part);

} // namespace gui
