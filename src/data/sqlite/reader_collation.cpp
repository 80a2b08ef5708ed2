#include "reader_collation.h"
#include "data/connection/utf8_decode.h"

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
// taken from orderKey, so that the common case needs neither decoding loop nor case table. Built
// when first used: a start that sorts nothing does not pay for it.
struct ShortKeys
{
    uint key[0x800];
    ShortKeys()
    {
        for (char32_t c = 0; c < 0x800; ++c)
            key[c] = orderKey(c);
    }
};
const ShortKeys &shortKeys()
{
    static const ShortKeys keys;
    return keys;
}

// A character's place as readersKey writes it: an order-preserving code in which no code is a
// prefix of another, so that the codes of two texts compare as their places do, a text before the
// longer ones it begins. ASCII (every place below 0x100 is even) and small Russian letters take one
// byte; what lies between them and what comes after two or more.
inline char *putPlace(char *out, uint place)
{
    if (place < 0x100) {
        *out++ = char(place / 2 + 1); // 01..80
    } else if (place < 0x860) {
        const uint w = place - 0x100; // 81..88, then one byte
        *out++ = char(0x81 + (w >> 8));
        *out++ = char(w & 0xFF);
    } else if (place < 0x8A0) {
        *out++ = char(0x89 + (place - 0x860)); // а..я with ё: 89..C8
    } else if (place < 0x2FA0) {
        const uint w = place - 0x8A0; // C9..EF, then one byte
        *out++ = char(0xC9 + (w >> 8));
        *out++ = char(w & 0xFF);
    } else if (place < 0x2FA0 + 0xF0000) {
        const uint w = place - 0x2FA0; // F0..FE, then two bytes
        *out++ = char(0xF0 + (w >> 16));
        *out++ = char((w >> 8) & 0xFF);
        *out++ = char(w & 0xFF);
    } else {
        *out++ = char(0xFF); // then the place in three bytes
        *out++ = char((place >> 16) & 0xFF);
        *out++ = char((place >> 8) & 0xFF);
        *out++ = char(place & 0xFF);
    }
    return out;
}

// The codes of the characters of one or two bytes (a few lower-case forms lie higher and take three),
// each as the four bytes to store, in memory order: up to three of the code and its length last.
struct ShortCodes
{
    quint32 code[0x800];
    unsigned char ascii[0x80]; // all of one byte
    ShortCodes()
    {
        for (char32_t c = 0; c < 0x800; ++c) {
            unsigned char buffer[4] = {};
            const char *end = putPlace(reinterpret_cast<char *>(buffer), shortKeys().key[c]);
            buffer[3] = static_cast<unsigned char>(end - reinterpret_cast<char *>(buffer));
            std::memcpy(&code[c], buffer, 4);
            if (c < 0x80)
                ascii[c] = buffer[0];
        }
    }
    static qsizetype length(quint32 stored)
    {
        if constexpr (std::endian::native == std::endian::little)
            return stored >> 24;
        else
            return stored & 0xFF;
    }
};
const ShortCodes &shortCodes()
{
    static const ShortCodes codes;
    return codes;
}

constexpr quint64 Ones = 0x0101010101010101ull;
constexpr quint64 Highs = 0x8080808080808080ull;

inline quint64 load8(const unsigned char *p)
{
    quint64 x;
    std::memcpy(&x, p, 8);
    return x;
}

// The codes of eight ASCII bytes at once, as ShortCodes::ascii gives them: capitals to small letters,
// then each plus one. A byte from 80 on gives a wrong code, but only to itself and the bytes after it:
// no sum of the bytes before it carries.
inline quint64 asciiCodes(quint64 x)
{
    const quint64 atLeastA = x + Ones * (0x80 - 'A');
    const quint64 pastZ = x + Ones * (0x80 - 'Z' - 1);
    const quint64 capitals = atLeastA & ~pastZ & Highs;
    return x + (capitals >> 2) + Ones;
}

// The key of a character of one or two bytes at p (its lead byte below E0, a stray continuation
// byte among them), decoded as nextUtf8Character decodes it; advances p.
inline uint shortKey(const ShortKeys &keys, const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return keys.key[c];
    if (p == end)
        return keys.key[c & 0x1F];
    return keys.key[((c & 0x1F) << 6) | (*p++ & 0x3F)];
}

// How many bytes the decoder takes for a character of this lead byte (fewer at the end of the text).
inline qsizetype charLength(unsigned char c)
{
    return 1 + (c >= 0x80) + (c >= 0xE0) + (c >= 0xF0);
}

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

inline const unsigned char *bytes(QByteArrayView text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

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

int compareForReadersDecoding(QByteArrayView a, QByteArrayView b)
{
    return decodingFrom(a, b, bytes(a), bytes(b));
}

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
    const ShortKeys &keys = shortKeys();
    while (pa < ea && pb < eb) {
        if (Q_UNLIKELY(*pa >= 0xE0 || *pb >= 0xE0))
            return decodingFrom(a, b, pa, pb);
        const uint ka = shortKey(keys, pa, ea), kb = shortKey(keys, pb, eb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (pa < ea || pb < eb)
        return pa < ea ? 1 : -1;
    return tieBreak(a, b);
}

qsizetype writeReadersKey(QByteArrayView text, char *out)
{
    const unsigned char *p = bytes(text), *end = p + text.size();
    char *o = out;
    const ShortCodes &codes = shortCodes();
    const bool wide = std::endian::native == std::endian::little && text.size() >= 8;
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (!wide) {
                *o++ = char(codes.ascii[c]);
                ++p;
                continue;
            }
            // The ASCII run here, up to eight bytes at once; near the end the last eight bytes of
            // the text, shifted so that the run stands first. Eight codes are stored (the room has
            // the slack), as many as the run is long are kept.
            const qsizetype left = end - p;
            const quint64 x = left >= 8 ? load8(p) : load8(end - 8) >> (8 * (8 - left));
            const quint64 high = x & Highs;
            const qsizetype run = qMin<qsizetype>(high ? std::countr_zero(high) / 8 : 8, left);
            const quint64 codes = asciiCodes(x);
            std::memcpy(o, &codes, 8);
            p += run;
            o += run;
            continue;
        }
        if (Q_UNLIKELY(c >= 0xE0 || end - p < 2)) {
            o = putPlace(o, orderKey(nextUtf8Character(p, end)));
            continue;
        }
        // A run of characters of two bytes (a stray continuation byte reads as one, as shortKey
        // reads it), each by the table: four bytes stored whatever its code's length.
        const unsigned char *last = end - 1;
        do {
            const quint32 code = codes.code[((c & 0x1F) << 6) | (p[1] & 0x3F)];
            std::memcpy(o, &code, 4);
            o += ShortCodes::length(code);
            p += 2;
        } while (p < last && (c = *p) >= 0x80 && c < 0xE0);
    }
    return o - out;
}

QByteArray readersKey(QByteArrayView text)
{
    QByteArray key(readersKeyCapacity(text.size()), Qt::Uninitialized);
    key.truncate(writeReadersKey(text, key.data()));
    return key;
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
