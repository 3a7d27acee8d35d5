// The clipboard over QClipboard, converting through the locale charset.
#include "gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace gui {
namespace {

// Carries text between byte strings in the locale's encoding and Qt's clipboard, which holds
// Unicode. The selection methods first look at FSimulated and then use a private text in place of
// the platform's selection. On a platform without a selection, and with simulation off, setting or
// clearing it does nothing.
std::string LocalBytes(const QString& _Text) {
  QByteArray bytes = _Text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString FromLocalBytes(const std::string& _Value) {
  return QString::fromLocal8Bit(_Value.data(), static_cast<qsizetype>(_Value.size()));
}

} // namespace

std::string TClipboard::AsText() const { return LocalBytes(QGuiApplication::clipboard()->text()); }

void TClipboard::SetAsText(const std::string& _Value) { QGuiApplication::clipboard()->setText(FromLocalBytes(_Value)); }

bool TClipboard::HasSelection() const { return FSimulated || QGuiApplication::clipboard()->supportsSelection(); }

std::string TClipboard::SelectionText() const {
  // The simulated text takes the same conversion as a real one, so characters the locale lacks are
  // lost alike.
  if (FSimulated)
    return LocalBytes(FSimulatedText);
  return LocalBytes(QGuiApplication::clipboard()->text(QClipboard::Selection));
}

void TClipboard::SetSelectionText(const std::string& _Value) {
  if (FSimulated)
    FSimulatedText = FromLocalBytes(_Value);
  // Qt would complain on the console about a mode the platform does not have.
  else if (HasSelection())
    QGuiApplication::clipboard()->setText(FromLocalBytes(_Value), QClipboard::Selection);
}

void TClipboard::ClearSelection() {
  if (FSimulated)
    FSimulatedText.clear();
  else if (HasSelection())
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

void TClipboard::SetSelectionSimulated(bool _Value) {
  FSimulated = _Value;
  // Cleared on switching either way, so no text from an earlier simulation shows up in the next.
  FSimulatedText.clear();
}

TClipboard& Clipboard() {
  // Created on the first call and shared by all callers, so simulation switched on here holds for
  // each of them.
  static TClipboard clipboard;
  return clipboard;
}

} // namespace gui
