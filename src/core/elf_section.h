#pragma once

#include <QByteArray>
#include <QString>

// The contents of the named section of an ELF file (program, library or object file, 32 or 64 bits,
// either byte order). Empty when the file cannot be read, is not ELF or has no such section.
QByteArray readElfSection(const QString &fileName, const QByteArray &sectionName);
