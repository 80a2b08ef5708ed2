// Version data whose texts are stored under English, Unicode (040904B0) only.
#include "core/version_info.h"

// A path and its value to a line.
// clang-format off
[[gnu::used, gnu::section(TARVIN_VERSION_SECTION)]] const char otherLanguageVersionData[] =
    "VS_VERSION_INFO\0"
    "VarFileInfo\\Translation\0" "0x0409 0x04B0\0"
    "StringFileInfo\\040904B0\\FileVersion\0" "1.2.2.132\0"
    "StringFileInfo\\040904B0\\ProductVersion\0" "1.2.2.0\0"
    "\0";
// clang-format on
