// Russian version data that carries a product version and no file version.
#include "core/version_info.h"

// A path and its value to a line.
// clang-format off
[[gnu::used, gnu::section(TARVIN_VERSION_SECTION)]] const char withoutFileVersionData[] =
    "VS_VERSION_INFO\0"
    "VarFileInfo\\Translation\0" "0x0419 0x04E3\0"
    "StringFileInfo\\041904E3\\ProductVersion\0" "9.9.9.0\0"
    "\0";
// clang-format on
