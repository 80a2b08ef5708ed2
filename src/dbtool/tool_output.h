#pragma once

#include <QTextStream>

// What tarvin-db's commands write and return.
namespace ToolOutput {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace ToolOutput
