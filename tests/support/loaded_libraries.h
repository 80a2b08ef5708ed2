#pragma once

#include <QByteArray>
#include <QList>

// The files of the shared objects loaded into this process (Linux; empty elsewhere): what a test
// checks to see a library or plugin was, or was not, loaded.
QList<QByteArray> loadedLibraries();
