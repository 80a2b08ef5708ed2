#pragma once

#include <QString>

// The icon theme every command's picture comes from: Breeze, a maintained freedesktop theme whose
// names say what the commands do (Debian's breeze-icon-theme). Tango stands in for a name Breeze
// lacks. It is chosen whatever theme the desktop uses, so the pictures mean the same everywhere.
inline constexpr char ProgramIconTheme[] = "breeze";
inline constexpr char FallbackIconTheme[] = "Tango";

// Selects the theme and makes sure the folders that hold installed themes are searched: a bare X
// server or the offscreen platform offers none of them by itself.
void useProgramIconTheme();
