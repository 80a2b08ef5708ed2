#include "sqlite_schema_check.h"

#include "data/connection/db_error.h"
#include "data/schema/schema.h"
#include "data/sqlite/sqlite_file.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace {

// One column as "table<unit separator>column": no name of the schema holds that character.
constexpr QChar Separator = QChar(0x1f);

// Every column the file holds of the tables named, hidden and generated ones included, in the order
// of the tables and of their columns.
QStringList columnsOf(SqliteFile &db, const QStringList &tables)
{
    // The names come from the program's own schema script, never from typed text.
    QStringList literals;
    for (QString name : tables)
        literals << QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return db.column(QStringLiteral("SELECT m.name || char(31) || p.name FROM sqlite_master m, "
                                    "pragma_table_xinfo(m.name) p WHERE m.type = 'table' AND m.name IN (%1) "
                                    "ORDER BY m.rowid, p.cid")
                         .arg(literals.join(QLatin1Char(','))));
}

QStringList columnsMadeBy(const QString &script, QStringList *tables = nullptr)
{
    SqliteFile db(QStringLiteral(":memory:"), SqliteFile::Mode::Create);
    db.runScript(script);
    const QStringList names = db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                       "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    if (tables)
        *tables = names;
    return columnsOf(db, names);
}

// What the schema script makes, read from a database it made in memory: the check follows the
// script by itself when a table or a column is added.
struct Reference
{
    QStringList tables;
    QStringList columns;
    // The columns of each part that --upgrade adds to an older database.
    QList<QSet<QString>> upgradeParts;
};

const Reference &reference()
{
    static const Reference made = [] {
        const QString script = schemaScript(Engine::Sqlite);
        if (script.isEmpty())
            throw DbError(QStringLiteral("Сценарий определения таблиц программы не найден."));
        Reference r;
        r.columns = columnsMadeBy(script, &r.tables);
        const QSet<QString> all(r.columns.begin(), r.columns.end());
        for (const SchemaPart part : {SchemaPart::Search, SchemaPart::SaleTokens}) {
            QString without = script;
            without.remove(schemaPartScript(Engine::Sqlite, part));
            const QStringList rest = columnsMadeBy(without);
            r.upgradeParts << all - QSet<QString>(rest.begin(), rest.end());
        }
        return r;
    }();
    return made;
}

QString quoted(const QStringList &names)
{
    return QStringLiteral("«") + names.join(QStringLiteral("», «")) + QStringLiteral("»");
}

} // namespace

ProgramSchemaCheck checkProgramSchema(SqliteFile &db)
{
    const Reference &ref = reference();
    const QStringList heldList = columnsOf(db, ref.tables);
    const QSet<QString> held(heldList.begin(), heldList.end());
    QSet<QString> missing;
    for (const QString &c : ref.columns)
        if (!held.contains(c))
            missing.insert(c);
    ProgramSchemaCheck check;
    if (missing.isEmpty())
        return check;
    // A part missing whole is an older version's database; what else is missing still counts.
    for (const QSet<QString> &part : ref.upgradeParts) {
        if (!part.isEmpty() && missing.contains(part)) {
            check.lacksUpgradeParts = true;
            missing -= part;
        }
    }
    if (missing.isEmpty())
        return check;
    if (held.isEmpty()) {
        check.problem = QStringLiteral("это не база данных Тарвина: в файле нет ни одной таблицы программы");
        return check;
    }
    QStringList tablesMissing;
    QStringList columnsMissing;
    for (const QString &table : ref.tables) {
        QStringList gone;
        bool any = false;
        for (const QString &c : ref.columns) {
            if (c.section(Separator, 0, 0) != table)
                continue;
            any = any || held.contains(c);
            if (missing.contains(c))
                gone << c.section(Separator, 1);
        }
        if (gone.isEmpty())
            continue;
        if (!any)
            tablesMissing << table;
        else
            columnsMissing << QStringLiteral("в таблице «%1» нет %2 %3")
                                  .arg(table, gone.size() == 1 ? QStringLiteral("столбца") : QStringLiteral("столбцов"),
                                       quoted(gone));
    }
    QStringList parts;
    if (!tablesMissing.isEmpty())
        parts << (tablesMissing.size() == 1 ? QStringLiteral("нет таблицы ") : QStringLiteral("нет таблиц ")) +
                     quoted(tablesMissing);
    parts += columnsMissing;
    check.problem = QStringLiteral("в ней нет всего, что нужно программе: ") + parts.join(QStringLiteral("; "));
    return check;
}
