/*
 * Reduces part numbers to one spelling, and fills a command with the goods query, filtered by name
 * and optionally by producer.
 */
#include "goods_search.h"

#include "db_command.h"

namespace {

const QString SelectList = QStringLiteral(
    "SELECT Товар.Named, (SELECT Производители.Named FROM Производители WHERE Товар.id_producer = "
    "Производители.ID) as Producer, Товар.Price, Товар.[in] - Товар.[out] as Total, Товар.N1, Товар.N2, "
    "Товар.N3, Товар.ID FROM Товар");

} // namespace

QString NormalisedPartNumber(const QString &number)
{
    // Paired by position with the Latin string below, so both must stay equal in length. Lowercase
    // maps straight to Latin capitals: "ав-12.c" becomes "AB12C".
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

void PrepareGoodsSearch(DbCommand &command, const QString &text, int producerId, const QString &orderBy)
{
    QString sql = SelectList + QStringLiteral(" WHERE Товар.Named LIKE ?");
    // Zero or a negative id means goods of every producer.
    if (producerId > 0)
        sql += QStringLiteral(" AND Товар.id_producer = ") + QString::number(producerId);
    command.setCommandText(sql + orderBy);
    // Binds the single placeholder; % and _ inside text still act as LIKE wildcards, and empty
    // text gives "%%", which matches any non-null name.
    command.addParameter(QStringLiteral("%") + text + QStringLiteral("%"));
}
