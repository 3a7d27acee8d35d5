// File > Recent files.
#include "windows/u_RecentFilesMenu.h"

#include "u_jxTranslator.h"

using namespace gui;

namespace {

// Item `_Number`: its number's last digit underlined, the path's own "&"s doubled.
std::string RecentCaption(size_t _Number, const std::string& _Path) {
  const std::string number = std::to_string(_Number);
  // The "&" goes before the last digit: 1 gives "&1 ", 10 gives "1&0 ", 12 gives "1&2 ".
  std::string caption = number.substr(0, number.size() - 1) + "&" + number.back() + " ";
  for (const char c : _Path) {
    if (c == '&')
      caption += '&';
    caption += c;
  }
  return caption;
}

TMenuItem* AddItem(TMenuItem& _Menu, const std::string& _Caption) {
  auto* item = new TMenuItem(&_Menu);
  item->SetCaption(_Caption);
  _Menu.Add(item);
  return item;
}

} // namespace

void FillRecentFilesMenu(TMenuItem& _Menu, const std::vector<std::string>& _Files,
                         const std::function<void(const std::string& _File)>& _Open,
                         const std::function<void()>& _Clear) {
  // Emptied first, so that filling again replaces the items instead of adding to them.
  _Menu.Clear();
  // The handler holds its own copies of `_Open` and of the path, as it runs long after this call,
  // when `_Files` may have changed or gone.
  for (size_t i = 0; i < _Files.size(); ++i)
    AddItem(_Menu, RecentCaption(i + 1, _Files[i]))->OnClick = [_Open, file = _Files[i]](QObject*) { _Open(file); };
  AddItem(_Menu, "-");
  TMenuItem* clear = AddItem(_Menu, _("&Clear"));
  clear->SetName("mi_RecentClear");
  clear->SetEnabled(!_Files.empty());
  clear->OnClick = [_Clear](QObject*) { _Clear(); };
}
