#include "odbc_attribute_block.h"

#include "data/connection/sql_text.h"

#include <algorithm>

namespace {
// What the installer's classic buffer holds before its terminating NUL.
constexpr int kClassicBlockChars = 255;
} // namespace

QByteArray OdbcAttributeBlock(const QList<QByteArray> &pairs)
{
    QByteArray text;
    for (const QByteArray &pair : pairs) {
        text += pair;
        text += '\0';
    }
    // Long file paths (the path occurs twice) may not fit the classic 256 bytes; a larger block
    // keeps the final NUL, which the installer needs to find the end.
    const int n = std::max<int>(kClassicBlockChars, int(text.size()));
    QByteArray block(n + 1, '\0');
    CopyPadded(block.data(), n, text);
    return block;
}

QList<QByteArray> OdbcAttributePairs(const QByteArray &block)
{
    QList<QByteArray> pairs;
    qsizetype start = 0;
    while (start < block.size()) {
        qsizetype end = block.indexOf('\0', start);
        if (end < 0)
            end = block.size();
        if (end == start)
            break;
        pairs.append(block.mid(start, end - start));
        start = end + 1;
    }
    return pairs;
}
