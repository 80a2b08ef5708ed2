/*
 * Pins down the order in which names are sorted, first by a hand-written list and then by setting
 * several ways of computing it against each other. compareForReadersUtf8 is the hub: it is held to
 * the list, to compareForReadersDecoding on random bytes, and to the byte order of readersKey,
 * where ties go to the bytes of the texts. The database tests then check tarvin_ru and
 * tarvin_ru_key inside SQLite, and listings of the same names, inserted shuffled, on SQLite and
 * PostgreSQL. Random steps use fixed seeds, so a failure can be repeated.
 */
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/connection/utf8_decode.h"
#include "data/sqlite/reader_collation.h"
#include "test_databases.h"
#include "test_env.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <sqlite3.h>
#include <tuple>

namespace {

// Names in the order a reader expects on SQLite, each strictly after the one before.
const QStringList ReadersOrder = {
    QString(),
    QStringLiteral(" "),
    QStringLiteral("!"),
    QStringLiteral("-"),
    QStringLiteral("0"),
    QStringLiteral("1"),
    QStringLiteral("10"),
    QStringLiteral("10 шт"),
    QStringLiteral("100"),
    QStringLiteral("2"),
    QStringLiteral("2024-02-28"),
    QStringLiteral("2024-03-01"),
    QStringLiteral("9"),
    QStringLiteral("_"),
    QStringLiteral("A"),
    QStringLiteral("a"),
    QStringLiteral("AB"),
    QStringLiteral("Ab"),
    QStringLiteral("aB"),
    QStringLiteral("ab"),
    QStringLiteral("Bosch"),
    QStringLiteral("bosch"),
    QStringLiteral("BOSCH 0 986"),
    QStringLiteral("Bosch фильтр"),
    QStringLiteral("Denso"),
    QStringLiteral("W712"),
    QStringLiteral("Z"),
    QStringLiteral("z"),
    QStringLiteral("zz"),
    QStringLiteral("~"),
    QStringLiteral("É"),
    QStringLiteral("é"),
    QStringLiteral("А"),
    QStringLiteral("а"),
    QStringLiteral("АБВ"),
    QStringLiteral("Абв"),
    QStringLiteral("абв"),
    QStringLiteral("В712"),
    QStringLiteral("ее"),
    QStringLiteral("её"),
    QStringLiteral("ЕЖ"),
    QStringLiteral("еж"),
    QStringLiteral("ель"),
    QStringLiteral("ёж"),
    QStringLiteral("Ёлка"),
    QStringLiteral("ёлка"),
    QStringLiteral("Жаба"),
    QStringLiteral("жаба"),
    QStringLiteral("ЖУК"),
    QStringLiteral("Фильтр"),
    QStringLiteral("фильтр"),
    QStringLiteral("Фильтр масляный"),
    QStringLiteral("фильтр масляный"),
    QStringLiteral("я"),
    QStringLiteral("Яблоко"),
    QStringLiteral("яблоко"),
    QStringLiteral("Ђ"),
    QStringLiteral("ђ"),
    QStringLiteral("Ґ"),
    QStringLiteral("中"),
    QStringLiteral("😀"),
};

// Cuts a comparison result down to -1, 0 or 1. QByteArray::compare promises just the sign, while
// the tests here compare results for equality.
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Pieces of generated texts: the common case, other scripts, and broken UTF-8 sequences.
const QList<QByteArray> &pieces()
{
    // Built on the first call and shared afterwards, since the generator asks for a piece up to
    // six times per text.
    static const QList<QByteArray> all = [] {
        QList<QByteArray> p;
        for (const char *s : {"a", "A", "z", "Z", "e", "0", "9", " ", "-", "_", "~", "\x7f", "\x01"})
            p << QByteArray(s);
        for (const QString &s :
             {QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("е"), QStringLiteral("Е"),  QStringLiteral("ё"),
              QStringLiteral("Ё"), QStringLiteral("ж"), QStringLiteral("Ж"), QStringLiteral("я"),  QStringLiteral("Я"),
              QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("ß"), QStringLiteral("Ђ"),  QStringLiteral("ђ"),
              QStringLiteral("Ω"), QStringLiteral("ω"), QStringLiteral("K"), QStringLiteral("中"), QStringLiteral("😀")})
            p << s.toUtf8();
        // A lone lead byte, stray continuation bytes, cut sequences, a byte UTF-8 does not use and
        // an encoded surrogate. Joined at random they may also complete each other: D0 followed by
        // BF is the valid letter п.
        for (const char *s : {"\xD0", "\xD1", "\x80", "\xBF", "\xC0", "\xE0\x80", "\xF0\x9F", "\xFF", "\xED\xA0\x80"})
            p << QByteArray(s);
        return p;
    }();
    return all;
}

// Joins zero to six random pieces; the bound 7 is exclusive, so about one text in seven is empty.
QByteArray generated(QRandomGenerator &random)
{
    QByteArray text;
    const int length = int(random.bounded(7));
    for (int i = 0; i < length; ++i)
        text += pieces().at(int(random.bounded(qsizetype(pieces().size()))));
    return text;
}

// The order that ORDER BY key, text gives on SQLite: the keys by their bytes, then the texts by theirs.
int keyOrder(const QByteArray &a, const QByteArray &b)
{
    // Bytes compare as unsigned values and a prefix comes first. The second step matters for texts
    // with equal keys, such as D0 61 and D0 A1, where 61 before A1 gives -1.
    const int byKey = sign(readersKey(a).compare(readersKey(b)));
    return byKey != 0 ? byKey : sign(a.compare(b));
}

// The keys of a text's characters one by one, each alone.
QByteArray keysOfCharacters(const QByteArray &text)
{
    QByteArray keys;
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData()), *end = p + text.size();
    while (p < end) {
        const auto *start = p;
        // Moves p past one character, so start to p are exactly its bytes. The loop ends because
        // each call takes at least one byte, also from a broken sequence, and end keeps it from
        // reading past the text.
        nextUtf8Character(p, end);
        keys += readersKey(QByteArrayView(reinterpret_cast<const char *>(start), p - start));
    }
    return keys;
}

// Pairs of generated texts, half of them with a common start: the tried order must give what the
// reference gives, and its reverse both ways.
using Order = int (*)(const QByteArray &, const QByteArray &);
// Both orders must return exactly -1, 0 or 1, since their results are compared as numbers and not
// by sign. QFAIL leaves just this helper, so a test that calls it should have nothing left to do
// afterwards.
void agreeOnGeneratedPairs(quint32 seed, Order tried, Order reference, const char *triedName, const char *referenceName)
{
    QRandomGenerator random(seed);
    for (int i = 0; i < 200000; ++i) {
        const QByteArray a = generated(random);
        // The cut may fall anywhere from 0 to the full length of a, and also inside a character.
        // This gives b equal starts, broken ends and whole copies of a, which two unrelated texts
        // would seldom have.
        const QByteArray b = random.bounded(2)
                                 ? a.left(int(random.bounded(qsizetype(a.size()) + 1))) + generated(random)
                                 : generated(random);
        const int byTried = tried(a, b), byReference = reference(a, b);
        // Swapping the arguments must flip the sign: if a against b is -1, b against a has to be
        // 1, and 0 stays 0. The hex in the message is needed because many of these texts cannot be
        // printed.
        if (byTried != byReference || tried(b, a) != -byTried)
            QFAIL(qPrintable(QStringLiteral("%1 against %2: %3 %4, %5 %6")
                                 .arg(QString::fromLatin1(a.toHex(' ')), QString::fromLatin1(b.toHex(' ')),
                                      QString::number(byTried), QString::fromLatin1(triedName),
                                      QString::number(byReference), QString::fromLatin1(referenceName))));
    }
}

// Gives the comparison the exact signature of Order, so that it can be passed as a plain function
// pointer; byDecoding does the same for the other one.
int byTables(const QByteArray &a, const QByteArray &b)
{
    return compareForReadersUtf8(a, b);
}
int byDecoding(const QByteArray &a, const QByteArray &b)
{
    return compareForReadersDecoding(a, b);
}

// Reads from the current row to the end and leaves the record set there, so it has to be opened
// again before another reading.
QStringList firstColumn(DbRecordSet &rows)
{
    QStringList listed;
    for (; !rows.eof(); rows.next())
        listed << rows.field(0).asString();
    return listed;
}

// The names as categories, written in an order of their own so that no listing gets them sorted.
void insertShuffledCategories(DbCommand &command, QStringList names, quint32 seed)
{
    // The list is taken by value, so shuffling leaves ReadersOrder as it is. All rows get the same
    // PID, which makes a listing by PID and then NAMED depend on the name alone.
    std::shuffle(names.begin(), names.end(), QRandomGenerator(seed));
    for (const QString &name : names) {
        command.setCommandText(QStringLiteral("INSERT INTO [Категории товаров] (PID, NAMED) VALUES (1, ?)"));
        command.addParameter(name);
        command.execute();
    }
}

} // namespace

// The order of ORDER BY on SQLite, written down by example.
class TestReaderCollation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void namesInReadersOrder_data()
    {
        QTest::addColumn<int>("position");
        // The position goes into the row's title because names differing just in case or in a
        // blank are hard to tell apart in a report.
        for (int i = 0; i < ReadersOrder.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 «%2»").arg(i).arg(ReadersOrder.at(i)))) << i;
    }
    // Tries the name against the whole list, not just its neighbours, which also shows that the
    // order has no cycles. The list puts case second: AB, Ab, aB, ab stand together, and ё sorts
    // between е and ж although its code follows я.
    void namesInReadersOrder()
    {
        QFETCH(int, position);
        const QString &name = ReadersOrder.at(position);
        QCOMPARE(compareForReaders(name, name), 0);
        for (int other = 0; other < ReadersOrder.size(); ++other) {
            // An entry that stands earlier in the list is smaller, so comparing the name with it
            // must give 1.
            const int expected = other < position ? 1 : other > position ? -1 : 0;
            const QByteArray a = name.toUtf8(), b = ReadersOrder.at(other).toUtf8();
            if (compareForReaders(name, ReadersOrder.at(other)) != expected ||
                compareForReadersUtf8(a, b) != expected || compareForReadersDecoding(a, b) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("«%1» against «%2»: %3 expected").arg(name, ReadersOrder.at(other)).arg(expected)));
        }
    }

    // Bytes that are no UTF-8 are read as far as they go, as SQLite may hold anything.
    void brokenSequences_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("expected");
        QTest::newRow("lone lead byte as its low bits") << QByteArray("\xD0") << QByteArray("\x11") << -1;
        // D0 without a continuation counts as its low five bits, hex 10, so both sides are the
        // same character. The bytes then decide, and D0 is greater than 10.
        QTest::newRow("lone lead byte equal at first") << QByteArray("\xD0") << QByteArray("\x10") << 1;
        // The stray 80 adds nothing and the letter gives its low six bits: 61 becomes 21, the code
        // of the exclamation mark. The tie goes to the bytes, 80 against 21, hence 1. The literal
        // is split because the hex escape would otherwise take the letter a as one more digit.
        QTest::newRow("stray continuation takes the next byte") << QByteArray("\x80"
                                                                              "a")
                                                                << QByteArray("!") << 1;
        QTest::newRow("stray continuation before a letter") << QByteArray("\x80"
                                                                          "a")
                                                            << QByteArray("\"") << -1;
        // The cut sequence still counts as one character, so it sorts after the empty text; the
        // next row shows that its code is below 1.
        QTest::newRow("cut three-byte sequence") << QByteArray("\xE0\x80") << QByteArray("") << 1;
        QTest::newRow("cut three-byte sequence is code 0") << QByteArray("\xE0\x80") << QByteArray("\x01") << -1;
        QTest::newRow("byte FF") << QByteArray("\xFF") << QByteArray("\x07") << 1;
        // The low six bits of the letter a are 21, the same as those of A1, so both sides decode
        // to hex 421. The 0 here means equal characters, not an equal result.
        QTest::newRow("lead byte eats an ASCII byte") << QByteArray("\xD0"
                                                                    "a")
                                                      << QByteArray("\xD0\xA1") << 0;
    }
    void brokenSequences()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, expected);
        // An expected 0 for different bytes is no final answer: the tie must be settled by the
        // bytes. For D0 61 against D0 A1 that is -1.
        if (first == second || expected != 0) {
            QCOMPARE(compareForReadersUtf8(first, second), expected);
            QCOMPARE(compareForReadersUtf8(second, first), -expected);
        } else {
            // Equal characters of different bytes: the bytes decide.
            QCOMPARE(compareForReadersUtf8(first, second), sign(first.compare(second)));
        }
        // The tables are already checked against the row, so agreeing with them in both directions
        // holds the decoding form to the same expectation.
        QCOMPARE(compareForReadersDecoding(first, second), compareForReadersUtf8(first, second));
        QCOMPARE(compareForReadersDecoding(second, first), compareForReadersUtf8(second, first));
    }

    // The tables and the decoding order agree on any bytes, texts with a common start among them.
    void tablesAgreeWithDecoding() { agreeOnGeneratedPairs(19, byTables, byDecoding, "by the tables", "by decoding"); }

    // The key sorts as the collation does: by itself where the places differ, by the bytes where not.
    void keyInReadersOrder_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        // Neighbouring names suffice here, since the expected result comes from the collation and
        // not from the list, which namesInReadersOrder checks in full.
        for (qsizetype i = 0; i + 1 < ReadersOrder.size(); ++i)
            QTest::newRow(
                qPrintable(QStringLiteral("«%1» before «%2»").arg(ReadersOrder.at(i), ReadersOrder.at(i + 1))))
                << ReadersOrder.at(i).toUtf8() << ReadersOrder.at(i + 1).toUtf8();
        QTest::newRow("same name") << QByteArray("Фильтр") << QByteArray("Фильтр");
        QTest::newRow("prefix") << QByteArray("ab") << QByteArray("abc");
        // The length is given because a literal read as a C string would end at the zero byte. A
        // character 0 at the end must still place the text after the plain a.
        QTest::newRow("character 0") << QByteArray("a\0", 2) << QByteArray("a");
        QTest::newRow("lone lead byte") << QByteArray("\xD0") << QByteArray("\x10");
        QTest::newRow("lead byte eats an ASCII byte") << QByteArray("\xD0"
                                                                    "a")
                                                      << QByteArray("\xD0\xA1");
        QTest::newRow("cut three-byte sequence") << QByteArray("\xE0\x80") << QByteArray("\x01");
        QTest::newRow("byte FF") << QByteArray("\xFF") << QByteArray("\x07");
        // U+023A takes two bytes, but its lower case U+2C65 takes three, so folding case can make
        // a text longer.
        QTest::newRow("lower case of three bytes") << QByteArray("\xC8\xBA") << QByteArray("\xE2\xB1\xA5"); // Ⱥ ⱥ
        // F7 BF BF BF decodes to hex 1FFFFF, beyond the last Unicode code 10FFFF on the other
        // side. The key has to keep such codes in order too.
        QTest::newRow("beyond Unicode") << QByteArray("\xF7\xBF\xBF\xBF") << QByteArray("\xF4\x8F\xBF\xBF");
    }
    void keyInReadersOrder()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QCOMPARE(keyOrder(first, second), compareForReadersUtf8(first, second));
        QCOMPARE(keyOrder(second, first), compareForReadersUtf8(second, first));
    }

    // A text's key is its characters' keys one after another, however long the runs of ASCII or of
    // two-byte characters are and wherever in the text they stand: a key written eight bytes or a
    // run at a time must not differ from the keys of its characters alone.
    void keyOfRunsIsKeysOfCharacters_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("alone") << QByteArray() << QByteArray();
        QTest::newRow("at the start") << QByteArray() << QByteArray("abcdefghijk");
        QTest::newRow("at the end") << QString::fromUtf8("Фильтр ").toUtf8() << QByteArray();
        QTest::newRow("between ASCII") << QByteArray("ab") << QByteArray("YZ");
        QTest::newRow("between two-byte characters")
            << QString::fromUtf8("Ёж").toUtf8() << QString::fromUtf8("éя").toUtf8();
        // Eight ASCII characters and then a three-byte one: a full block of eight ends exactly
        // where the longer character begins.
        QTest::newRow("between longer characters")
            << QString::fromUtf8("01234567€").toUtf8() << QString::fromUtf8("😀").toUtf8();
    }
    void keyOfRunsIsKeysOfCharacters()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QList<QByteArray> characters;
        // Covers the characters of one and two bytes in UTF-8, code 0 among them; the length
        // passed to fromUcs4 keeps that one from being taken as an end.
        for (char32_t c = 0; c < 0x800; ++c)
            characters << QString::fromUcs4(&c, 1).toUtf8();
        for (const QString &c : {QStringLiteral("€"), QStringLiteral("中"), QStringLiteral("😀")})
            characters << c.toUtf8();
        // The lengths lie around a block of eight: below it, exactly on it, one past it, and 17
        // for two blocks and one more.
        for (qsizetype run : {1, 2, 7, 8, 9, 17}) {
            // Each character repeated, then runs of neighbours, such as words and numbers make.
            for (qsizetype i = 0; i < characters.size(); ++i) {
                QByteArray neighbours;
                // Cut off at the end of the list, so the last characters get shorter runs. With a
                // run of 8, the letter a gives abcdefgh.
                for (qsizetype j = i; j < qMin(characters.size(), i + run); ++j)
                    neighbours += characters.at(j);
                for (const QByteArray &middle : {characters.at(i).repeated(run), neighbours}) {
                    const QByteArray text = before + middle + after;
                    // The surroundings begin and end on whole characters, so joining them to the
                    // middle merges no bytes and the keys can simply be added up.
                    if (readersKey(text) != readersKey(before) + keysOfCharacters(middle) + readersKey(after))
                        QFAIL(qPrintable(QStringLiteral("the key of %1").arg(QString::fromLatin1(text.toHex(' ')))));
                }
            }
        }
    }

    void keyOnGeneratedTexts() { agreeOnGeneratedPairs(23, keyOrder, byTables, "by the key", "by the collation"); }

    // Numbers, NULL and blobs pass the key function as they are, so a column of mixed values keeps
    // SQLite's order of the types under it.
    void keyOfOtherValues()
    {
        FreshDatabase db{Engine::Sqlite};
        sqlite3 *handle = db.connection().sqliteHandle();
        QVERIFY(sqlite3_exec(handle,
                             "CREATE TABLE mixed (x);"
                             "INSERT INTO mixed VALUES (2), (-1.5), (NULL), (x'00ff'), ('Ёж'), ('ель'), ('10'), (x''), "
                             "(''), (3.25), ('A'), ('a'), (NULL), (9223372036854775807)",
                             nullptr, nullptr, nullptr) == SQLITE_OK);
        // Runs the statement straight on the SQLite handle, past DbCommand, so that SQLite gets
        // the ORDER BY exactly as written here.
        auto listed = [&](const char *statement) {
            QStringList out;
            sqlite3_stmt *s = nullptr;
            sqlite3_prepare_v2(handle, statement, -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QByteArray value(static_cast<const char *>(sqlite3_column_blob(s, 0)),
                                       sqlite3_column_bytes(s, 0));
                out << QString::number(sqlite3_column_type(s, 0)) + QLatin1Char(':') +
                           QString::fromLatin1(value.toHex());
            }
            sqlite3_finalize(s);
            return out;
        };
        // The key alone leaves texts with equal keys in no fixed order. The second term x settles
        // them by their bytes, as the collation does itself.
        QCOMPARE(listed("SELECT x FROM mixed ORDER BY tarvin_ru_key(x), x"),
                 listed("SELECT x FROM mixed ORDER BY x COLLATE tarvin_ru"));
        // Both terms need their own DESC; without the second one, ties would still run upwards.
        QCOMPARE(listed("SELECT x FROM mixed ORDER BY tarvin_ru_key(x) DESC, x DESC"),
                 listed("SELECT x FROM mixed ORDER BY x COLLATE tarvin_ru DESC"));
        // Counts the values that are not text and that the key function changed. quote() turns
        // NULL into a word, so NULL rows are compared too and do not drop out of the condition.
        QCOMPARE(listed("SELECT count(*) FROM mixed WHERE typeof(x) <> 'text' AND "
                        "typeof(tarvin_ru_key(x)) || quote(tarvin_ru_key(x)) IS NOT typeof(x) || quote(x)"),
                 listed("SELECT 0"));
        // The query before shows that other types stay what they are, so equal counts here mean
        // that the key of a text is text again.
        QCOMPARE(listed("SELECT count(*) FROM mixed WHERE typeof(tarvin_ru_key(x)) = 'text'"),
                 listed("SELECT count(*) FROM mixed WHERE typeof(x) = 'text'"));
    }

    // Listings through the data layer in the forms the program writes: on SQLite in the readers'
    // order, on PostgreSQL in the server's, whichever form the ORDER BY takes.
    void listingsInEveryForm_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("descending");
        // These statements reach the name by different routes: by column, position, alias,
        // expression or set operation. The UNION splits the rows by even and odd ID, so its halves
        // make up the full list. In the last form, position 4 can be resolved only by knowing
        // which columns the star stands for.
        const QList<std::tuple<const char *, const char *, bool>> forms = {
            {"column", "SELECT NAMED FROM [Категории товаров] ORDER BY NAMED", false},
            {"column descending", "SELECT NAMED FROM [Категории товаров] ORDER BY NAMED DESC", true},
            {"position", "SELECT [Категории товаров].NAMED, ID FROM [Категории товаров] ORDER BY 1 ASC", false},
            {"name given by AS", "SELECT NAMED AS N, ID FROM [Категории товаров] ORDER BY N DESC", true},
            {"grouped", "SELECT NAMED, count(*) FROM [Категории товаров] GROUP BY NAMED ORDER BY 1 DESC", true},
            {"distinct", "SELECT DISTINCT NAMED FROM [Категории товаров] ORDER BY NAMED", false},
            {"expression", "SELECT NAMED FROM [Категории товаров] ORDER BY NAMED || ''", false},
            {"compound",
             "SELECT NAMED FROM [Категории товаров] WHERE ID % 2 = 0 UNION "
             "SELECT NAMED FROM [Категории товаров] WHERE ID % 2 = 1 ORDER BY 1",
             false},
            {"a second term", "SELECT NAMED FROM [Категории товаров] ORDER BY PID, NAMED", false},
            {"position after a table's star", "SELECT NAMED, k.*, PID, PID FROM [Категории товаров] k ORDER BY 4",
             false},
        };
        for (Engine engine : {Engine::Sqlite, Engine::PostgreSql})
            for (const auto &[name, statement, descending] : forms)
                QTest::newRow(qPrintable(engineName(engine) + QStringLiteral(": ") + QLatin1String(name)))
                    << int(engine) << QString::fromUtf8(statement) << descending;
    }
    void listingsInEveryForm()
    {
        QFETCH(int, engine);
        QFETCH(QString, statement);
        QFETCH(bool, descending);
        SKIP_UNAVAILABLE(engine);
        FreshDatabase db{Engine(engine)};
        DbCommand command(db.sharedConnection());
        insertShuffledCategories(command, ReadersOrder, 11);
        DbRecordSet rows;
        QStringList expected = ReadersOrder;
        // The server's order depends on its own collation, so it is asked for once with the plain
        // column form and the other forms are measured against it. The comparison as sets makes
        // sure that the names themselves came back.
        if (Engine(engine) == Engine::PostgreSql) {
            command.setCommandText(QStringLiteral("SELECT NAMED FROM [Категории товаров] ORDER BY NAMED"));
            command.open(rows);
            expected = firstColumn(rows);
            QCOMPARE(QSet<QString>(expected.begin(), expected.end()),
                     QSet<QString>(ReadersOrder.begin(), ReadersOrder.end()));
        }
        // Turning the list round is exact because no two names share a place, so DESC has no ties
        // to arrange.
        if (descending)
            std::reverse(expected.begin(), expected.end());
        command.setCommandText(statement);
        command.open(rows);
        QCOMPARE(firstColumn(rows), expected);
    }

    // SQLite sorts by the collation the adapter gives ORDER BY; PostgreSQL by the database's own.
    void orderByOnSqlite()
    {
        FreshDatabase db{Engine::Sqlite};
        DbCommand command(db.sharedConnection());
        insertShuffledCategories(command, ReadersOrder, 7);
        DbRecordSet rows;
        command.setCommandText(QStringLiteral("SELECT NAMED FROM [Категории товаров] ORDER BY NAMED"));
        command.open(rows);
        QStringList listed;
        for (; !rows.eof(); rows.next())
            listed << rows.field(0).asString();
        QCOMPARE(listed, ReadersOrder);
    }
};

QTEST_GUILESS_MAIN(TestReaderCollation)
#include "tst_reader_collation.moc"
