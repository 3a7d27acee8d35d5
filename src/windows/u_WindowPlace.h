// Where the main window opens: a size that suits a log on a first run, and afterwards the size
// and place it had when it was last closed, kept in the program's settings.
#pragma once

#include <QSize>

class QWidget;

/// The program's settings are QSettings(SettingsOrganization, SettingsApplication): the file
/// $XDG_CONFIG_HOME/vandrel/vandrel.conf (~/.config when that is not set). The window's keys
/// are under "window/".
inline constexpr const char* SettingsOrganization = "vandrel";
inline constexpr const char* SettingsApplication = "vandrel";

/// What a window manager's frame takes around a window not yet shown, which has no frame to
/// measure: a title bar and thin borders.
inline constexpr QSize WindowFrameAllowance(8, 32);

/// The size of a window opened on a screen whose free area (without panels and docks) is
/// `_Available`, `_Frame` being what the window manager's frame adds: two thirds of the area,
/// at least `_LeastWidth` wide, never larger than the area with the frame. Each extent at least 1.
QSize FirstWindowSize(const QSize& _Available, int _LeastWidth, const QSize& _Frame);

/// Gives the window, before it is first shown, the size and place SaveWindowPlace kept when
/// its screen is still there and the place lies on it (the size shrunk to the screen's free
/// area, the place moved into it), maximised again when it was; else FirstWindowSize on the
/// window's screen, placed by the window manager. The frame counts as WindowFrameAllowance.
void RestoreWindowPlace(QWidget& _Window, int _LeastWidth);

/// Keeps the window's size and place (those it has when not maximised), whether it is
/// maximised and the name of its screen, in "window/geometry", "window/maximized" and
/// "window/screen".
void SaveWindowPlace(const QWidget& _Window);
