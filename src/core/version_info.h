#pragma once

#include <QString>

// The version data of a program file: a table of texts ("FileVersion", "ProductVersion", ...) under
// the language key 041904E3 (Russian, code page 1251). On Windows it is the file's version
// resource; elsewhere a section of the ELF file, laid out as VersionDataSection describes.

// The section that holds the table: NUL-terminated UTF-8 texts, "VS_VERSION_INFO" first, then
// pairs of a path ("StringFileInfo\041904E3\FileVersion") and its value, ended by an empty path.
#define TARVIN_VERSION_SECTION ".tarvin_version"

// The text of key in the Russian table of file; empty when the file has no version data, no
// Russian table or no such key.
QString ReadVersionString(const QString &fileName, const QString &key);

// The running program's own "FileVersion".
QString programFileVersion();
