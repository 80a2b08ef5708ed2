#include "sqlite_functions.h"
#include "data/connection/utf8_decode.h"

#include <QString>
#include <QVarLengthArray>
#include <cstdint>
#include <sqlite3.h>
#include <vector>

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

// A LIKE pattern folded once per statement: literal characters in folded case, the wildcards as
// marks. The text is then compared as it comes, ASCII by a table, without decoding it to a string.
constexpr char32_t AnyRun = 0xFFFFFFFF; // '%'
constexpr char32_t AnyOne = 0xFFFFFFFE; // '_'

struct AsciiFold
{
    unsigned char map[128];
    constexpr AsciiFold() : map()
    {
        for (int c = 0; c < 128; ++c)
            map[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};
constexpr AsciiFold asciiFold;

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return asciiFold.map[c];
    // Russian letters without the general table: А-Я to а-я, Ѐ-Џ (Ё among them) to ѐ-џ.
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0430 && c <= 0x045F)
        return c;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    return QChar::toCaseFolded(c);
}

// The folded character at p; advances p.
inline char32_t nextFolded(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return asciiFold.map[c];
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t code = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        code = (code << 6) | (*p++ & 0x3F);
    return fold(code);
}

struct LikePattern
{
    std::vector<char32_t> units;

    LikePattern(const unsigned char *p, int bytes, char32_t escape)
    {
        const unsigned char *end = p + bytes;
        units.reserve(size_t(bytes));
        while (p < end) {
            const char32_t c = nextUtf8Character(p, end);
            if (escape && c == escape && p < end) {
                units.push_back(fold(nextUtf8Character(p, end)));
                continue;
            }
            units.push_back(c == u'%' ? AnyRun : c == u'_' ? AnyOne : fold(c));
        }
    }

    // Iterative match with one backtrack point per '%', linear in practice.
    bool matches(const unsigned char *t, int bytes) const
    {
        const unsigned char *ti = t, *end = t + bytes;
        const size_t size = units.size();
        size_t pi = 0, starP = SIZE_MAX;
        const unsigned char *starT = nullptr;
        while (ti < end) {
            if (pi < size) {
                const char32_t c = units[pi];
                if (c == AnyRun) {
                    starP = ++pi;
                    starT = ti;
                    continue;
                }
                const unsigned char *before = ti;
                const char32_t ch = nextFolded(ti, end);
                if (c == AnyOne || c == ch) {
                    ++pi;
                    continue;
                }
                ti = before;
            }
            if (starP == SIZE_MAX)
                return false;
            pi = starP;
            nextFolded(starT, end);
            ti = starT;
        }
        while (pi < size && units[pi] == AnyRun)
            ++pi;
        return pi == size;
    }
};

void deletePattern(void *pattern)
{
    delete static_cast<LikePattern *>(pattern);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    // like(pattern, text): SQLite passes the pattern first. The compiled pattern stays with the
    // statement for as long as the pattern argument does not change.
    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        char32_t escape = 0;
        if (argc == 3) {
            const QString e = textArgument(argv[2]);
            if (e.size() != 1) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
            escape = e.at(0).unicode();
        }
        const auto *p = sqlite3_value_text(argv[0]);
        pattern = new LikePattern(p, sqlite3_value_bytes(argv[0]), escape);
        sqlite3_set_auxdata(context, 0, pattern, deletePattern);
        // SQLite may have dropped it at once (then it was deleted): fetch it back or compile again.
        pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(context, 0));
        if (!pattern) {
            const LikePattern once(p, sqlite3_value_bytes(argv[0]), escape);
            sqlite3_result_int(context, once.matches(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1])));
            return;
        }
    }
    sqlite3_result_int(context, pattern->matches(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1])) ? 1 : 0);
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

// tarvin_ru_key(x): the readers' key of a text (reader_collation.h); numbers, NULL and blobs as
// they are, so that a column of mixed values keeps SQLite's order of the types.
void readersKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(context, argv[0]);
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const qsizetype size = sqlite3_value_bytes(argv[0]);
    QVarLengthArray<char, 1024> key(readersKeyCapacity(size));
    const qsizetype length = writeReadersKey(QByteArrayView(text, size), key.data());
    // Copied into the result's own buffer, which SQLite keeps from row to row.
    sqlite3_result_text64(context, key.data(), sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

bool unicodeLike(const QString &pattern, const QString &text, QChar escape)
{
    const QByteArray p = pattern.toUtf8();
    const QByteArray t = text.toUtf8();
    const LikePattern compiled(reinterpret_cast<const unsigned char *>(p.constData()), int(p.size()), escape.unicode());
    return compiled.matches(reinterpret_cast<const unsigned char *>(t.constData()), int(t.size()));
}

void registerUnicodeFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, ReaderKeyFunction, 1, flags | SQLITE_INNOCUOUS, nullptr, readersKeyFunction, nullptr,
                               nullptr, nullptr);
    registerReaderCollation(db);
}
