// The system clipboard as 8-bit text: bytes in the locale's charset go in and come out, so that
// the program's 8-bit strings reach other programs as the text they stand for.
#pragma once

#include <string>

namespace gui {

class TClipboard {
public:
  /// The clipboard's text converted to the locale charset; "" when it holds no text.
  std::string AsText() const;
  /// Replaces the clipboard's content by `_Value`, decoded from the locale charset (invalid bytes
  /// become replacement characters; a NUL byte does not end the text).
  void SetAsText(const std::string& _Value);
};

/// The one clipboard object of the program.
TClipboard& Clipboard();

} // namespace gui
