// File > Recent files: the files opened last, the latest first, numbered for the keyboard, then
// a line and Clear.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/Menus.h"

/// `_Menu`'s items made anew: "&1 <path>" to "1&0 <path>" for `_Files` (a path's own "&"s
/// doubled, so that they show), each calling `_Open` with its file, then a line and "Clear"
/// (mi_RecentClear), which calls `_Clear` and is disabled while there are no files.
void FillRecentFilesMenu(gui::TMenuItem& _Menu, const std::vector<std::string>& _Files,
                         const std::function<void(const std::string& _File)>& _Open,
                         const std::function<void()>& _Clear);
