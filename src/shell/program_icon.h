#pragma once

#include <QIcon>

// The program's own icon, the picture the window system shows for its windows: PNGs drawn from
// its SVG at build time, each read the first time a size is asked for (file_icon.h). An SVG would
// load Qt's SVG engine at every start.
QIcon programIcon();
