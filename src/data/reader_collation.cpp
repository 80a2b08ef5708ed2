#include "reader_collation.h"

#include <QChar>
#include <QString>
#include <cstring>
#include <sqlite3.h>

namespace {

// Decodes the UTF-8 character at p, a broken one as far as it goes; advances p.
inline char32_t nextCharacter(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t code = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        code = (code << 6) | (*p++ & 0x3F);
    return code;
}

// The place of a character in the order: small letters stand for their capitals, ё right after е.
inline uint orderKey(char32_t c)
{
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        return uint(c) * 2;
    }
    if (c == 0x0401 || c == 0x0451) // Ё, ё
        return 0x0435 * 2 + 1;
    return uint(QChar::toLower(c)) * 2;
}

// Texts equal but for letter case: a fixed order, by their bytes (capitals first).
inline int tieBreak(QByteArrayView a, QByteArrayView b)
{
    const int binary = std::memcmp(a.data(), b.data(), size_t(qMin(a.size(), b.size())));
    return binary != 0 ? (binary < 0 ? -1 : 1) : (a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1));
}

inline const unsigned char *bytes(QByteArrayView text) { return reinterpret_cast<const unsigned char *>(text.data()); }

int compareTexts(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareForReadersUtf8(QByteArrayView(static_cast<const char *>(a), lengthA),
                                 QByteArrayView(static_cast<const char *>(b), lengthB));
}

} // namespace

int compareForReadersDecoding(QByteArrayView a, QByteArrayView b)
{
    const unsigned char *pa = bytes(a), *ea = pa + a.size();
    const unsigned char *pb = bytes(b), *eb = pb + b.size();
    while (pa < ea && pb < eb) {
        const char32_t ca = nextCharacter(pa, ea);
        const char32_t cb = nextCharacter(pb, eb);
        if (ca == cb)
            continue;
        const uint ka = orderKey(ca), kb = orderKey(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (pa < ea || pb < eb)
        return pa < ea ? 1 : -1;
    return tieBreak(a, b);
}

int compareForReadersUtf8(QByteArrayView a, QByteArrayView b) { return compareForReadersDecoding(a, b); }

int compareForReaders(QStringView a, QStringView b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    return compareForReadersUtf8(left, right);
}

void registerReaderCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, ReaderCollation, SQLITE_UTF8, nullptr, compareTexts, nullptr);
}
