#include "reader_collation.h"
#include "utf8_decode.h"

#include <QChar>
#include <QString>
#include <bit>
#include <cstring>
#include <sqlite3.h>

namespace {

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

// The keys of every character that UTF-8 writes in one or two bytes (ASCII, Latin, Greek, Cyrillic),
// taken from orderKey, so that the common case needs neither decoding loop nor case table.
struct ShortKeys
{
    uint key[0x800];
    ShortKeys()
    {
        for (char32_t c = 0; c < 0x800; ++c)
            key[c] = orderKey(c);
    }
};
const ShortKeys shortKeys;

// The key of a character of one or two bytes at p (its lead byte below E0, a stray continuation
// byte among them), decoded as nextUtf8Character decodes it; advances p.
inline uint shortKey(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return shortKeys.key[c];
    if (p == end)
        return shortKeys.key[c & 0x1F];
    return shortKeys.key[((c & 0x1F) << 6) | (*p++ & 0x3F)];
}

// How many bytes the decoder takes for a character of this lead byte (fewer at the end of the text).
inline qsizetype charLength(unsigned char c) { return 1 + (c >= 0x80) + (c >= 0xE0) + (c >= 0xF0); }

// Whether a character begins at p[i] however the text before it reads: none of the three bytes
// before it leads a character long enough to reach it.
inline bool beginsCharacter(const unsigned char *p, qsizetype i)
{
    return p[i - 1] < 0x80 && (i < 2 || p[i - 2] < 0xE0) && (i < 3 || p[i - 3] < 0xF0);
}

// How many bytes at the start of both are the same, eight at a time.
inline qsizetype commonBytes(const unsigned char *a, const unsigned char *b, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            const quint64 diff = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(diff) / 8;
            else
                return i + std::countl_zero(diff) / 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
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

// The comparison from pa and pb on, where all before is equal, character by character through
// the decoder and Qt's case table. Out of line: the fast path only rarely needs it.
Q_NEVER_INLINE int decodingFrom(QByteArrayView a, QByteArrayView b, const unsigned char *pa, const unsigned char *pb)
{
    const unsigned char *ea = bytes(a) + a.size(), *eb = bytes(b) + b.size();
    while (pa < ea && pb < eb) {
        const char32_t ca = nextUtf8Character(pa, ea);
        const char32_t cb = nextUtf8Character(pb, eb);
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

} // namespace

int compareForReadersDecoding(QByteArrayView a, QByteArrayView b) { return decodingFrom(a, b, bytes(a), bytes(b)); }

int compareForReadersUtf8(QByteArrayView a, QByteArrayView b)
{
    const unsigned char *pa = bytes(a), *ea = pa + a.size();
    const unsigned char *pb = bytes(b), *eb = pb + b.size();
    // The common start needs no keys: its characters are the same in both. The character that
    // differs begins at or before the first byte that does; it is found by the lead bytes from a
    // place where a character surely begins, as the decoder reads them.
    const qsizetype common = commonBytes(pa, pb, qMin(a.size(), b.size()));
    qsizetype start = common;
    while (start > 0 && !beginsCharacter(pa, start))
        --start;
    while (start < common) {
        const qsizetype next = start + charLength(pa[start]);
        if (next > common)
            break;
        start = next;
    }
    pa += start;
    pb += start;
    // ASCII and two-byte characters (Russian letters among them) by the table, anything longer
    // through the decoder.
    while (pa < ea && pb < eb) {
        if (Q_UNLIKELY(*pa >= 0xE0 || *pb >= 0xE0))
            return decodingFrom(a, b, pa, pb);
        const uint ka = shortKey(pa, ea), kb = shortKey(pb, eb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (pa < ea || pb < eb)
        return pa < ea ? 1 : -1;
    return tieBreak(a, b);
}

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
