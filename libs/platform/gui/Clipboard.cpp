// The clipboard over QClipboard, converting through the locale charset.
#include "gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace gui {

std::string TClipboard::AsText() const {
  QByteArray bytes = QGuiApplication::clipboard()->text().toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TClipboard::SetAsText(const std::string& _Value) {
  QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(_Value.data(), static_cast<qsizetype>(_Value.size())));
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

} // namespace gui
