/*
 * Turns a search text into one SELECT over the articles and loads it into the caller's command
 * without running it. The text is used twice, as typed against the name and normalised against the
 * part numbers. On SQLite a full-text MATCH does the work when the index can serve both forms;
 * otherwise LIKE does.
 */
#include "goods_search.h"

#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"

namespace {

// The producer comes from a subquery, not a join, so an article without a known producer still
// appears, with NULL there.
const QString SelectList =
    QStringLiteral("SELECT Товар.Named, (SELECT Производители.Named FROM Производители WHERE Товар.id_producer = "
                   "Производители.ID) as Producer, Товар.Price, Товар.[in] - Товар.[out] as Total, Товар.N1, Товар.N2, "
                   "Товар.N3, Товар.ID FROM Товар");

} // namespace

QString NormalisedPartNumber(const QString &number)
{
    // The two strings run in parallel: a letter at position i becomes latin.at(i), so "р" at 18
    // gives "P". Additions must go into both at the same place.
    static const QString cyrillic = QStringLiteral("АВЕКМНОРСТХавекмнорстх");
    static const QString latin = QStringLiteral("ABEKMHOPCTXABEKMHOPCTX");
    QString out;
    out.reserve(number.size());
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'-' || u == u'.' || u == u'/')
            continue;
        if (u >= u'a' && u <= u'z') {
            out += QChar(u - u'a' + u'A');
            continue;
        }
        if (const qsizetype i = cyrillic.indexOf(c); i >= 0) {
            out += latin.at(i);
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

// The unit of the trigram indexes: a shorter text is matched by reading every article.
constexpr int TrigramLength = 3;

bool indexServes(const QString &text)
{
    // LIKE's wildcards typed by the user keep their meaning only in LIKE.
    return text.size() >= TrigramLength && !text.contains(u'%') && !text.contains(u'_');
}

// Inside the quotes FTS operators are plain text, and a quote is doubled: 5"x in named gives named
// : "5""x".
QString ftsPhrase(const QString &column, const QString &text)
{
    return column + QStringLiteral(" : \"") + QString(text).replace(u'"', QStringLiteral("\"\"")) +
           QStringLiteral("\"");
}

} // namespace

void PrepareGoodsSearch(DbCommand &command, const QString &text, int producerId, const QString &orderBy)
{
    const QString number = NormalisedPartNumber(text);
    // A text of separators alone is no number: it would match every article.
    const bool byNumber = !number.isEmpty();
    QStringList parameters;
    QString where;
    if (text.isEmpty()) {
        where = QStringLiteral(" WHERE 1 = 1");
    } else if (command.connection().engine() == Engine::Sqlite && indexServes(text) &&
               (!byNumber || indexServes(number))) {
        where = QStringLiteral(" WHERE Товар.ID IN (SELECT rowid FROM [товар_поиск] WHERE [товар_поиск] MATCH ?)");
        // Both phrases travel in the single bound parameter: "AB-12" gives named : "AB-12" OR
        // numbers : "AB12".
        parameters << ftsPhrase(QStringLiteral("named"), text) +
                          (byNumber ? QStringLiteral(" OR ") + ftsPhrase(QStringLiteral("numbers"), number)
                                    : QString());
    } else {
        // PostgreSQL's trigram indexes serve these LIKEs; on SQLite a short text reads every row.
        where = QStringLiteral(" WHERE (Товар.Named LIKE ?");
        parameters << QStringLiteral("%") + text + QStringLiteral("%");
        if (byNumber) {
            where += QStringLiteral(" OR Товар.numbers LIKE ?");
            parameters << QStringLiteral("%") + number + QStringLiteral("%");
        }
        where += QStringLiteral(")");
    }
    // Relies on each branch having opened a WHERE, and on the brackets round the LIKE pair,
    // without which AND would bind to the second LIKE alone.
    if (producerId > 0)
        where += QStringLiteral(" AND Товар.id_producer = ") + QString::number(producerId);
    command.setCommandText(SelectList + where + orderBy);
    for (const QString &p : parameters)
        command.addParameter(p);
}
