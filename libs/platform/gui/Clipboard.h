// The system clipboard as 8-bit text: bytes in the locale's charset go in and come out, so that
// the program's 8-bit strings reach other programs as the text they stand for. Where the platform
// has one (X11), also the selection clipboard: the primary selection that a middle click pastes.
#pragma once

#include <QString>
#include <string>

namespace gui {

class TClipboard {
public:
  /// The clipboard's text converted to the locale charset; "" when it holds no text.
  std::string AsText() const;
  /// Replaces the clipboard's content by `_Value`, decoded from the locale charset (invalid bytes
  /// become replacement characters; a NUL byte does not end the text).
  void SetAsText(const std::string& _Value);

  /// Whether there is a selection clipboard: the platform has one, or it is simulated.
  bool HasSelection() const;
  /// The selection's text as AsText gives the clipboard's; "" without a selection clipboard.
  std::string SelectionText() const;
  /// Replaces the selection's content as SetAsText the clipboard's; nothing happens without a
  /// selection clipboard (the clipboard itself is never touched).
  void SetSelectionText(const std::string& _Value);
  /// Gives up the selection, so that a middle click pastes nothing from this program.
  void ClearSelection();
  /// For tests on a platform without a selection clipboard (Qt's offscreen one): while on,
  /// HasSelection is true and the selection is a text held here, converted as the system's is.
  /// Switching it either way empties the held text.
  void SetSelectionSimulated(bool _Value);

private:
  bool FSimulated = false;
  QString FSimulatedText;
};

/// The one clipboard object of the program.
TClipboard& Clipboard();

} // namespace gui
