#include "sql_dialect.h"

#include "data/sqlite/sqlite_functions.h"
#include "db_error.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace {

enum class Kind { Space, Word, Name, String, Number, Param, Punct };

struct Token
{
    Kind kind;
    QString text; // Word: as written; Name: the name without quoting; String: the value without quotes
};

using Tokens = QList<Token>;

[[noreturn]] void fail(const QString &why, const QString &sql)
{
    throw DbError(QStringLiteral("Не удалось разобрать запрос: %1.").arg(why), QString(), sql);
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString hashDateLiteral(const QString &inside, const QString &sql)
{
    const QString t = inside.trimmed();
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid())
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    fail(QStringLiteral("дата #%1# записана не как #гггг-мм-дд#").arg(inside), sql);
}

Tokens tokenize(const QString &sql)
{
    Tokens tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            tokens.append({Kind::Space, sql.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens.append({Kind::Word, sql.mid(start, i - start)});
        } else if (c.isDigit()) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                ++i;
            tokens.append({Kind::Number, sql.mid(start, i - start)});
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0)
                fail(QStringLiteral("не закрыта квадратная скобка"), sql);
            // [Товар.Named] is the column Named of Товар: no name of the schema holds a point.
            const QStringList parts = sql.mid(i + 1, close - i - 1).split(u'.');
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0)
                    tokens.append({Kind::Punct, QStringLiteral(".")});
                tokens.append({Kind::Name, parts.at(p)});
            }
            i = close + 1;
        } else if (c == u'\'' || c == u'"') {
            // Both quotes delimit text, as in the original dialect; a doubled quote stands for itself.
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql.at(i++);
            }
            if (!closed)
                fail(QStringLiteral("не закрыта кавычка"), sql);
            tokens.append({Kind::String, value});
        } else if (c == u'#') {
            const qsizetype close = sql.indexOf(u'#', i + 1);
            if (close < 0)
                fail(QStringLiteral("не закрыта дата между знаками #"), sql);
            tokens.append({Kind::String, hashDateLiteral(sql.mid(i + 1, close - i - 1), sql)});
            i = close + 1;
        } else if (c == u'?') {
            tokens.append({Kind::Param, QStringLiteral("?")});
            ++i;
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!="), QStringLiteral("||")};
            const QString two = sql.mid(i, 2);
            if (twoChar.contains(two)) {
                tokens.append({Kind::Punct, two});
                i += 2;
            } else {
                tokens.append({Kind::Punct, QString(c)});
                ++i;
            }
        }
    }
    return tokens;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> set = {
        QStringLiteral("select"), QStringLiteral("distinct"), QStringLiteral("from"),    QStringLiteral("where"),
        QStringLiteral("and"),    QStringLiteral("or"),       QStringLiteral("not"),     QStringLiteral("is"),
        QStringLiteral("null"),   QStringLiteral("like"),     QStringLiteral("between"), QStringLiteral("order"),
        QStringLiteral("by"),     QStringLiteral("group"),    QStringLiteral("having"),  QStringLiteral("asc"),
        QStringLiteral("desc"),   QStringLiteral("as"),       QStringLiteral("insert"),  QStringLiteral("into"),
        QStringLiteral("values"), QStringLiteral("update"),   QStringLiteral("set"),     QStringLiteral("delete"),
        QStringLiteral("top"),    QStringLiteral("inner"),    QStringLiteral("left"),    QStringLiteral("right"),
        QStringLiteral("outer"),  QStringLiteral("join"),     QStringLiteral("on"),      QStringLiteral("union"),
        QStringLiteral("all"),    QStringLiteral("exists"),   QStringLiteral("case"),    QStringLiteral("when"),
        QStringLiteral("then"),   QStringLiteral("else"),     QStringLiteral("end"),     QStringLiteral("escape"),
        QStringLiteral("limit"),  QStringLiteral("true"),     QStringLiteral("false"),   QStringLiteral("default"),
        QStringLiteral("match"), // the trigram index of the search on SQLite
    };
    return set;
}

// Functions of the original dialect and what they are called on both engines.
QString functionName(const QString &lower)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("count"), QStringLiteral("count")},   {QStringLiteral("sum"), QStringLiteral("sum")},
        {QStringLiteral("max"), QStringLiteral("max")},       {QStringLiteral("min"), QStringLiteral("min")},
        {QStringLiteral("avg"), QStringLiteral("avg")},       {QStringLiteral("abs"), QStringLiteral("abs")},
        {QStringLiteral("round"), QStringLiteral("round")},   {QStringLiteral("upper"), QStringLiteral("upper")},
        {QStringLiteral("lower"), QStringLiteral("lower")},   {QStringLiteral("ucase"), QStringLiteral("upper")},
        {QStringLiteral("lcase"), QStringLiteral("lower")},   {QStringLiteral("coalesce"), QStringLiteral("coalesce")},
        {QStringLiteral("nz"), QStringLiteral("coalesce")},   {QStringLiteral("trim"), QStringLiteral("trim")},
        {QStringLiteral("length"), QStringLiteral("length")}, {QStringLiteral("len"), QStringLiteral("length")},
    };
    return map.value(lower);
}

// The index of the next token that is not blank, or -1.
qsizetype nextSolid(const Tokens &t, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i)
        if (t[i].kind != Kind::Space)
            return i;
    return -1;
}

qsizetype previousSolid(const Tokens &t, qsizetype from)
{
    for (qsizetype i = from; i >= 0; --i)
        if (t[i].kind != Kind::Space)
            return i;
    return -1;
}

bool isPunct(const Tokens &t, qsizetype i, const char *p)
{
    return i >= 0 && i < t.size() && t[i].kind == Kind::Punct && t[i].text == QLatin1String(p);
}

bool isKeyword(const Token &token, const char *word)
{
    return token.kind == Kind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Words become names, keywords or functions; every name is folded. After this, Kind::Name tokens
// hold folded names and Kind::Word tokens are keywords or function names in lower case.
void classifyWords(Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::Name) {
            t[i].text = foldedName(t[i].text);
            continue;
        }
        if (t[i].kind != Kind::Word)
            continue;
        const QString lower = t[i].text.toLower();
        const qsizetype before = previousSolid(t, i - 1);
        const qsizetype after = nextSolid(t, i + 1);
        const bool qualified = isPunct(t, before, ".") || isPunct(t, after, ".");
        const bool call = isPunct(t, after, "(");
        if (!qualified && keywords().contains(lower)) {
            t[i].text = lower;
            continue;
        }
        // `in` is the keyword only before a list or a subquery; elsewhere it is the column.
        if (!qualified && lower == QLatin1String("in") && call) {
            t[i].text = lower;
            continue;
        }
        if (!qualified && call && !functionName(lower).isEmpty()) {
            t[i].text = functionName(lower);
            continue;
        }
        t[i] = {Kind::Name, foldedName(t[i].text)};
    }
}

void dropTrailingSemicolon(Tokens &t, const QString &sql)
{
    qsizetype last = previousSolid(t, t.size() - 1);
    while (last >= 0 && isPunct(t, last, ";")) {
        t.remove(last, t.size() - last);
        last = previousSolid(t, t.size() - 1);
    }
    for (const Token &token : t)
        if (token.kind == Kind::Punct && token.text == QLatin1String(";"))
            fail(QStringLiteral("в одном тексте несколько операторов"), sql);
}

// "DELETE * FROM" is "DELETE FROM".
void dropDeleteStar(Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isKeyword(t[i], "delete"))
            continue;
        const qsizetype star = nextSolid(t, i + 1);
        if (star >= 0 && isPunct(t, star, "*")) {
            const qsizetype from = nextSolid(t, star + 1);
            if (from >= 0 && isKeyword(t[from], "from"))
                t.remove(star, from - star);
        }
    }
}

// "SELECT [DISTINCT] TOP n ..." becomes "SELECT ... LIMIT n", the LIMIT at the end of the same
// (sub)query.
void moveTopToLimit(Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isKeyword(t[i], "select"))
            continue;
        qsizetype top = nextSolid(t, i + 1);
        if (top >= 0 && isKeyword(t[top], "distinct"))
            top = nextSolid(t, top + 1);
        if (top < 0 || !isKeyword(t[top], "top"))
            continue;
        const qsizetype count = nextSolid(t, top + 1);
        if (count < 0 || t[count].kind != Kind::Number)
            continue;
        const QString n = t[count].text;
        t.remove(top, count - top + 1);
        // The end of this query: the parenthesis that closes the one it opened in, or the end.
        int depth = 0;
        qsizetype end = t.size();
        for (qsizetype j = i; j < t.size(); ++j) {
            if (isPunct(t, j, "("))
                ++depth;
            else if (isPunct(t, j, ")")) {
                if (depth == 0) {
                    end = j;
                    break;
                }
                --depth;
            }
        }
        const Tokens limit = {{Kind::Space, QStringLiteral(" ")},
                              {Kind::Word, QStringLiteral("limit")},
                              {Kind::Space, QStringLiteral(" ")},
                              {Kind::Number, n}};
        for (qsizetype k = 0; k < limit.size(); ++k)
            t.insert(end + k, limit[k]);
    }
}

// A text 'yyyy-mm-dd hh:mm AM/PM' is a date-time on the 12-hour clock; both engines get it on the
// 24-hour clock, which also orders correctly as text on SQLite.
void normalizeTwelveHourTimes(Tokens &t)
{
    static const QRegularExpression twelveHour(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}) (\d{1,2})[:.](\d{2})(?:[:.](\d{2}))? ?([AaPp][Mm])$)"));
    for (Token &token : t) {
        if (token.kind != Kind::String)
            continue;
        const auto m = twelveHour.match(token.text);
        if (!m.hasMatch())
            continue;
        int hour = m.captured(2).toInt();
        const bool pm = m.captured(5).toUpper() == QLatin1String("PM");
        if (hour < 1 || hour > 12)
            continue;
        hour = hour % 12 + (pm ? 12 : 0);
        const QString seconds = m.captured(4).isEmpty() ? QStringLiteral("00") : m.captured(4);
        token.text = QStringLiteral("%1 %2:%3:%4")
                         .arg(m.captured(1), QString::number(hour).rightJustified(2, u'0'), m.captured(3), seconds);
    }
}

// Splits [from, to) at the commas outside parentheses.
QList<QPair<qsizetype, qsizetype>> splitAtCommas(const Tokens &t, qsizetype from, qsizetype to)
{
    QList<QPair<qsizetype, qsizetype>> parts;
    int depth = 0;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
        if (isPunct(t, i, "("))
            ++depth;
        else if (isPunct(t, i, ")"))
            --depth;
        else if (depth == 0 && isPunct(t, i, ",")) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    parts.append({start, to});
    return parts;
}

qsizetype findTopLevelKeyword(const Tokens &t, qsizetype from, const char *word)
{
    int depth = 0;
    for (qsizetype i = from; i < t.size(); ++i) {
        if (isPunct(t, i, "("))
            ++depth;
        else if (isPunct(t, i, ")"))
            --depth;
        else if (depth == 0 && isKeyword(t[i], word))
            return i;
    }
    return -1;
}

Tokens slice(const Tokens &t, qsizetype from, qsizetype to)
{
    Tokens out;
    for (qsizetype i = from; i < to; ++i)
        out.append(t[i]);
    while (!out.isEmpty() && out.first().kind == Kind::Space)
        out.removeFirst();
    while (!out.isEmpty() && out.last().kind == Kind::Space)
        out.removeLast();
    return out;
}

Token space()
{
    return {Kind::Space, QStringLiteral(" ")};
}
Token punct(const char *p)
{
    return {Kind::Punct, QLatin1String(p)};
}
Token keyword(const char *w)
{
    return {Kind::Word, QLatin1String(w)};
}

// The column a SET target names, without its table: [Товар].out and out are both "out".
Tokens unqualifiedTarget(const Tokens &target)
{
    if (target.size() >= 3 && target[target.size() - 2].kind == Kind::Punct &&
        target[target.size() - 2].text == QLatin1String("."))
        return {target.last()};
    return target;
}

bool mentionsColumn(const Tokens &expr, const QString &table, const QString &column)
{
    for (qsizetype i = 0; i < expr.size(); ++i) {
        if (expr[i].kind != Kind::Name || expr[i].text != column)
            continue;
        const qsizetype dot = previousSolid(expr, i - 1);
        if (!isPunct(expr, dot, "."))
            return true; // unqualified: the target table's own column
        const qsizetype owner = previousSolid(expr, dot - 1);
        if (owner >= 0 && expr[owner].kind == Kind::Name && expr[owner].text == table)
            return true;
    }
    return false;
}

// UPDATE of one table joined with another: "UPDATE A, B SET A.c = A.c - B.q WHERE A.id = B.a_id AND ...".
// The original engine applies the assignment once per matching row of B, so A.c loses the sum of
// all of them. Both engines get that as a correlated subquery:
//   UPDATE A SET c = A.c + (SELECT SUM((A.c - B.q) - A.c) FROM B WHERE ...) WHERE EXISTS (SELECT 1 FROM B WHERE ...)
// An assignment that does not read its own column takes the value of one matching row.
// A plain UPDATE only loses table names in front of its targets, which neither engine accepts.
void rewriteUpdate(Tokens &t, const QString &sql)
{
    const qsizetype first = nextSolid(t, 0);
    if (first < 0 || !isKeyword(t[first], "update"))
        return;
    const qsizetype set = findTopLevelKeyword(t, first + 1, "set");
    if (set < 0)
        return;
    qsizetype where = findTopLevelKeyword(t, set + 1, "where");
    const qsizetype assignmentsEnd = where < 0 ? t.size() : where;
    const auto tables = splitAtCommas(t, first + 1, set);
    const auto assignments = splitAtCommas(t, set + 1, assignmentsEnd);

    QList<QPair<Tokens, Tokens>> parsed; // target, expression
    for (const auto &[from, to] : assignments) {
        qsizetype eq = -1;
        for (qsizetype i = from; i < to; ++i)
            if (isPunct(t, i, "=")) {
                eq = i;
                break;
            }
        if (eq < 0)
            fail(QStringLiteral("в UPDATE нет знака = после SET"), sql);
        parsed.append({slice(t, from, eq), slice(t, eq + 1, to)});
    }

    Tokens out = slice(t, 0, first + 1);
    out.append(space());
    if (tables.size() == 1) {
        out += slice(t, tables[0].first, tables[0].second);
        out << space() << keyword("set") << space();
        for (qsizetype a = 0; a < parsed.size(); ++a) {
            if (a > 0)
                out << punct(",") << space();
            out += unqualifiedTarget(parsed[a].first);
            out << space() << punct("=") << space();
            out += parsed[a].second;
        }
        if (where >= 0) {
            out << space();
            out += slice(t, where, t.size());
        }
        t = out;
        return;
    }
    if (tables.size() != 2)
        fail(QStringLiteral("UPDATE соединяет больше двух таблиц"), sql);

    const Tokens target = slice(t, tables[0].first, tables[0].second);
    const Tokens joined = slice(t, tables[1].first, tables[1].second);
    if (target.size() != 1 || target[0].kind != Kind::Name)
        fail(QStringLiteral("UPDATE с соединением изменяет таблицу без имени"), sql);
    const QString targetTable = target[0].text;
    const Tokens condition = where >= 0 ? slice(t, where + 1, t.size()) : Tokens();

    auto subquery = [&](const Tokens &selectList) {
        Tokens s;
        s << punct("(") << keyword("select") << space();
        s += selectList;
        s << space() << keyword("from") << space();
        s += joined;
        if (!condition.isEmpty()) {
            s << space() << keyword("where") << space();
            s += condition;
        }
        s << punct(")");
        return s;
    };

    out += target;
    out << space() << keyword("set") << space();
    for (qsizetype a = 0; a < parsed.size(); ++a) {
        if (a > 0)
            out << punct(",") << space();
        const Tokens column = unqualifiedTarget(parsed[a].first);
        if (column.size() != 1 || column[0].kind != Kind::Name)
            fail(QStringLiteral("в UPDATE непонятно, какой столбец изменяется"), sql);
        Tokens own = {target[0], punct("."), column[0]};
        const Tokens &expr = parsed[a].second;
        out += column;
        out << space() << punct("=") << space();
        if (mentionsColumn(expr, targetTable, column[0].text)) {
            Tokens delta;
            delta << keyword("sum") << punct("(") << punct("(");
            delta += expr;
            delta << punct(")") << space() << punct("-") << space();
            delta += own;
            delta << punct(")");
            out += own;
            out << space() << punct("+") << space() << keyword("coalesce") << punct("(");
            out += subquery(delta);
            out << punct(",") << space() << Token{Kind::Number, QStringLiteral("0")} << punct(")");
        } else {
            // The value of one matching row; LIMIT goes after the WHERE.
            Tokens s;
            s << punct("(") << keyword("select") << space();
            s += expr;
            s << space() << keyword("from") << space();
            s += joined;
            if (!condition.isEmpty()) {
                s << space() << keyword("where") << space();
                s += condition;
            }
            s << space() << keyword("limit") << space() << Token{Kind::Number, QStringLiteral("1")} << punct(")");
            out += s;
        }
    }
    out << space() << keyword("where") << space() << keyword("exists") << space();
    out += subquery({Token{Kind::Number, QStringLiteral("1")}});
    t = out;
}

// LIKE of the original engine ignores letter case and knows no escape character; PostgreSQL's
// LIKE escapes with a backslash, which a part number may well contain.
void likeWithoutCaseOrEscape(Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isKeyword(t[i], "like"))
            continue;
        t[i].text = QStringLiteral("ilike");
        const qsizetype pattern = nextSolid(t, i + 1);
        if (pattern < 0 || (t[pattern].kind != Kind::Param && t[pattern].kind != Kind::String))
            continue;
        const qsizetype after = nextSolid(t, pattern + 1);
        if (after >= 0 && isKeyword(t[after], "escape"))
            continue;
        const Tokens escape = {space(), keyword("escape"), space(), Token{Kind::String, QString()}};
        for (qsizetype k = 0; k < escape.size(); ++k)
            t.insert(pattern + 1 + k, escape[k]);
    }
}

// Whether the solid tokens of expr are one column: a name, or names joined by points.
bool isColumnReference(const Tokens &expr)
{
    if (expr.isEmpty() || expr.size() % 2 == 0)
        return false;
    for (qsizetype i = 0; i < expr.size(); ++i)
        if (i % 2 == 0 ? expr[i].kind != Kind::Name : !isPunct(expr, i, "."))
            return false;
    return true;
}

Tokens solidTokens(const Tokens &t, qsizetype from, qsizetype to)
{
    Tokens out;
    for (qsizetype i = from; i < to; ++i)
        if (t[i].kind != Kind::Space)
            out.append(t[i]);
    return out;
}

// One item of a select list: its expression and the name AS gives it (or that follows it).
struct SelectItem
{
    Tokens expr;
    QString alias;
};

SelectItem selectItem(const Tokens &solid)
{
    const qsizetype n = solid.size();
    if (n >= 2 && solid[n - 1].kind == Kind::Name) {
        if (isKeyword(solid[n - 2], "as"))
            return {solid.mid(0, n - 2), solid[n - 1].text};
        const Kind before = solid[n - 2].kind;
        if (before == Kind::Name || before == Kind::String || before == Kind::Number || isPunct(solid, n - 2, ")"))
            return {solid.mid(0, n - 1), solid[n - 1].text};
    }
    return {solid, QString()};
}

// The query an ORDER BY at index `order` ends: whether it is compound, and its select list.
struct OrderedQuery
{
    bool compound = false;
    QList<SelectItem> items;
};

OrderedQuery orderedQuery(const Tokens &t, qsizetype order)
{
    // Its start: the parenthesis it stands in, or the beginning.
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype j = order - 1; j >= 0; --j) {
        if (isPunct(t, j, ")"))
            ++depth;
        else if (isPunct(t, j, "(") && depth-- == 0) {
            start = j + 1;
            break;
        }
    }
    OrderedQuery query;
    qsizetype select = -1;
    depth = 0;
    for (qsizetype j = start; j < order; ++j) {
        if (isPunct(t, j, "("))
            ++depth;
        else if (isPunct(t, j, ")"))
            --depth;
        else if (depth == 0 && select < 0 && isKeyword(t[j], "select"))
            select = j;
        else if (depth == 0 &&
                 (isKeyword(t[j], "union") || (t[j].kind == Kind::Name && (t[j].text == QLatin1String("intersect") ||
                                                                           t[j].text == QLatin1String("except")))))
            query.compound = true;
    }
    if (select < 0)
        return query;
    qsizetype from = nextSolid(t, select + 1);
    if (from >= 0 && (isKeyword(t[from], "distinct") || isKeyword(t[from], "all")))
        ++from;
    else
        from = select + 1;
    qsizetype to = order;
    depth = 0;
    for (qsizetype j = from; j < order; ++j) {
        if (isPunct(t, j, "("))
            ++depth;
        else if (isPunct(t, j, ")"))
            --depth;
        else if (depth == 0 && (isKeyword(t[j], "from") || isKeyword(t[j], "where") || isKeyword(t[j], "group") ||
                                isKeyword(t[j], "having"))) {
            to = j;
            break;
        }
    }
    for (const auto &[itemFrom, itemTo] : splitAtCommas(t, from, to))
        query.items.append(selectItem(solidTokens(t, itemFrom, itemTo)));
    return query;
}

// The column a term of that query orders by, when the term is one column (by name or position)
// that the key function may take without changing what it names; empty otherwise. An AS name
// stands for its item; a compound query orders by its result columns, which a function cannot name.
Tokens orderedColumn(const Tokens &term, const OrderedQuery &query)
{
    if (query.compound || (term.size() != 1 && !isColumnReference(term)))
        return {};
    Tokens column = term;
    if (term.size() == 1 && term[0].kind == Kind::Number) {
        bool whole = false;
        const int position = term[0].text.toInt(&whole);
        if (!whole || position < 1 || position > query.items.size())
            return {};
        // A star brings columns of its own: from it on, a position is no longer its item's.
        for (qsizetype k = 0; k < position; ++k)
            if (const Tokens &item = query.items.at(k).expr; !item.isEmpty() && isPunct(item, item.size() - 1, "*"))
                return {};
        column = query.items.at(position - 1).expr;
    } else if (term.size() == 1) {
        for (const SelectItem &item : query.items)
            if (!item.alias.isEmpty() && item.alias == term[0].text) {
                column = item.expr;
                break;
            }
    }
    // The tables' integer key is their rowid: the planner reads its order from the table as it is,
    // past a collation but not past a function.
    if (!isColumnReference(column) || column.last().text == QLatin1String("id"))
        return {};
    return column;
}

// SQLite orders text by code point: capitals before small letters, Ё before А and ё after я. Every
// ORDER BY term gets the readers' order (reader_collation.h): a column by its key and then by itself,
// which SQLite sorts about as fast as its own order, any other term through the collation. Numbers
// and dates are not text and keep their order.
void orderTextForReaders(Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isKeyword(t[i], "order"))
            continue;
        const qsizetype by = nextSolid(t, i + 1);
        if (by < 0 || !isKeyword(t[by], "by"))
            continue;
        // The terms run to the end of this (sub)query or to its LIMIT.
        int depth = 0;
        qsizetype end = t.size();
        for (qsizetype j = by + 1; j < t.size(); ++j) {
            if (isPunct(t, j, "("))
                ++depth;
            else if (isPunct(t, j, ")")) {
                if (depth == 0) {
                    end = j;
                    break;
                }
                --depth;
            } else if (depth == 0 && isKeyword(t[j], "limit")) {
                end = j;
                break;
            }
        }
        const OrderedQuery query = orderedQuery(t, i);
        const auto terms = splitAtCommas(t, by + 1, end);
        const Tokens collate = {space(), keyword("collate"), space(),
                                Token{Kind::Word, QLatin1String(ReaderCollation)}};
        for (qsizetype k = terms.size() - 1; k >= 0; --k) {
            const qsizetype first = nextSolid(t, terms[k].first);
            qsizetype last = previousSolid(t, terms[k].second - 1);
            if (first < 0 || last < terms[k].first)
                continue;
            Tokens direction;
            if (isKeyword(t[last], "asc") || isKeyword(t[last], "desc")) {
                direction = {space(), t[last]};
                last = previousSolid(t, last - 1);
            }
            if (last >= terms[k].first &&
                (isKeyword(t[last], "collate") ||
                 (last > terms[k].first && isKeyword(t[previousSolid(t, last - 1)], "collate"))))
                continue;
            if (last < first)
                continue;
            const Tokens column = orderedColumn(solidTokens(t, first, last + 1), query);
            if (column.isEmpty()) {
                for (qsizetype c = 0; c < collate.size(); ++c)
                    t.insert(last + 1 + c, collate[c]);
                continue;
            }
            // The key first, then the term itself in the binary order for texts of equal keys.
            Tokens key = {Token{Kind::Word, QLatin1String(ReaderKeyFunction)}, punct("(")};
            key += column;
            key << punct(")");
            key += direction;
            key << punct(",") << space();
            for (qsizetype c = 0; c < key.size(); ++c)
                t.insert(first + c, key[c]);
        }
        i = by;
    }
}

QString quotedName(const QString &name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quotedString(const QString &value)
{
    QString v = value;
    return QLatin1Char('\'') + v.replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

QString join(const Tokens &t)
{
    QString out;
    for (const Token &token : t) {
        switch (token.kind) {
        case Kind::Name:
            out += quotedName(token.text);
            break;
        case Kind::String:
            out += quotedString(token.text);
            break;
        default:
            out += token.text;
        }
    }
    return out;
}

} // namespace

QString foldedName(const QString &name)
{
    return name.trimmed().toLower();
}

QString translateSql(const QString &sql, Engine engine)
{
    if (engine == Engine::Odbc)
        return sql;
    Tokens t = tokenize(sql);
    dropTrailingSemicolon(t, sql);
    classifyWords(t);
    dropDeleteStar(t);
    moveTopToLimit(t);
    normalizeTwelveHourTimes(t);
    rewriteUpdate(t, sql);
    if (engine == Engine::PostgreSql)
        likeWithoutCaseOrEscape(t);
    else
        orderTextForReaders(t);
    return join(t);
}
