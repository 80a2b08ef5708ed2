/*
 * Gives a SQLite connection LIKE, upper and lower that handle letters beyond ASCII, and the
 * collation for sorted lists. The SQL callbacks are thin: they unpack the arguments and pass them
 * on, LIKE to unicodeLike and the collation to compareUtf8. compareForReaders uses the same
 * comparison, so lists sorted in the program and by the database agree. A connection must pass
 * through registerUnicodeFunctions before its statements can use any of this.
 */
#include "sqlite_functions.h"

#include <QString>
#include <cstring>
#include <sqlite3.h>

namespace {

QString textArgument(sqlite3_value *value)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // As in SQL generally, a NULL operand makes the result NULL, neither a match nor a mismatch.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    // A default QChar is null, which unicodeLike takes as no escape character.
    QChar escape;
    if (argc == 3) {
        const QString e = textArgument(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    // like(pattern, text): SQLite passes the pattern first.
    sqlite3_result_int(context, unicodeLike(textArgument(argv[0]), textArgument(argv[1]), escape) ? 1 : 0);
}

// The place of a character in the order: small letters stand for their capitals, ё right after е.
inline uint orderKey(char32_t c)
{
    // Keys are doubled code points, which leaves an odd number free after each letter. That is
    // where ё goes: е is 2154, ё is 2155, ж is 2156.
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        return uint(c) * 2;
    }
    if (c == 0x0401 || c == 0x0451) // Ё, ё
        return 0x0435 * 2 + 1;
    return uint(QChar::toLower(c)) * 2;
}

// Decodes the UTF-8 character at p (SQLite hands over valid UTF-8); advances p.
inline char32_t nextCharacter(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte. For Ё, bytes D0 81, extra is 1: D0 & 1F
    // gives 10, and shifting by 6 and adding 01 gives 0401.
    char32_t code = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        code = (code << 6) | (*p++ & 0x3F);
    return code;
}

// The first pair of characters with different keys decides. Differences of case alone are passed
// over, and matter only when the whole texts are otherwise equal.
int compareUtf8(int lengthA, const unsigned char *a, int lengthB, const unsigned char *b)
{
    const unsigned char *pa = a, *ea = a + lengthA;
    const unsigned char *pb = b, *eb = b + lengthB;
    while (pa < ea && pb < eb) {
        const char32_t ca = nextCharacter(pa, ea);
        const char32_t cb = nextCharacter(pb, eb);
        if (ca == cb)
            continue;
        const uint ka = orderKey(ca), kb = orderKey(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    // One text is the beginning of the other, and the shorter comes first.
    if (pa < ea || pb < eb)
        return pa < ea ? 1 : -1;
    // Equal but for letter case: a fixed order, by code point (capitals first).
    const int binary = std::memcmp(a, b, size_t(qMin(lengthA, lengthB)));
    // Zero comes back only for identical bytes, so a unique index with this collation keeps texts
    // that differ in case apart. Анна precedes анна, as D0 90 is less than D0 B0.
    return binary != 0 ? (binary < 0 ? -1 : 1) : (lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1));
}

int compareTexts(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareUtf8(lengthA, static_cast<const unsigned char *>(a), lengthB, static_cast<const unsigned char *>(b));
}

void upperFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, textArgument(argv[0]).toUpper());
}

void lowerFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, textArgument(argv[0]).toLower());
}

} // namespace

// Walks both texts once, remembering the last % in starP and the text position it was tried from
// in starT. With %ab against aab, the first a matches, b fails on the second a, the walk resumes
// one character later and ab then fits.
bool unicodeLike(const QString &pattern, const QString &text, QChar escape)
{
    const QString p = pattern.toCaseFolded();
    const QString t = text.toCaseFolded();
    // Iterative match with one backtrack point per '%', linear in practice.
    qsizetype pi = 0, ti = 0, starP = -1, starT = -1;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const QChar c = p.at(pi);
            // The character after the escape is compared literally: with ! as the escape, 50!%
            // matches only 50%. An escape that ends the pattern stands for itself.
            if (!escape.isNull() && c == escape && pi + 1 < p.size()) {
                if (p.at(pi + 1) == t.at(ti)) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (c == u'%') {
                // A later % replaces the earlier one: whatever the earlier could still take, the
                // later can take as well.
                starP = ++pi;
                starT = ti;
                continue;
            } else if (c == u'_' || c == t.at(ti)) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // The last % takes one more character and the rest of the pattern is tried again from
        // there.
        pi = starP;
        ti = ++starT;
    }
    // A % left over matches the empty run; anything else left over means the text was too short.
    while (pi < p.size() && p.at(pi) == u'%')
        ++pi;
    return pi == p.size();
}

// Compared as UTF-8 because its bytes sort in code point order, which UTF-16 units do not above
// U+FFFF.
int compareForReaders(QStringView a, QStringView b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    return compareUtf8(int(left.size()), reinterpret_cast<const unsigned char *>(left.constData()), int(right.size()),
                       reinterpret_cast<const unsigned char *>(right.constData()));
}

void registerUnicodeFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite turns the LIKE operator into a call of like(), with a third argument when ESCAPE is
    // given, so both forms are replaced.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    // Indexes with this collation are stored in its order, so a change to compareUtf8 or orderKey
    // requires rebuilding them.
    sqlite3_create_collation_v2(db, ReaderCollation, SQLITE_UTF8, nullptr, compareTexts, nullptr);
}
