/*
 * Plays the part of a database query for tag-printing code by walking a list of maps. A reader
 * calls open(), then reads columns and calls next() until eof(); the typed readers share one
 * lookup in the row at the current index.
 */
#pragma once

#include "core/tarvin_error.h"
#include "printing/tag_data.h"

#include <QVariant>
#include <QVariantMap>

// Rows of the tag query held in memory: a missing column raises as a record set does.
class MemoryTagSource : public TagRowSource
{
public:
    QList<QVariantMap> rows;
    // When set, open() raises before the row index is touched, as a failed query would.
    bool failOpen = false;

    void open() override
    {
        if (failOpen)
            throw TarvinError(QStringLiteral("Ошибка базы данных: таблица не найдена"));
        // Rewinding here lets one source be read again from its first row. With no rows, eof() is
        // true straight away, since 0 >= 0.
        m_at = 0;
    }
    bool eof() const override { return m_at >= rows.size(); }
    void next() override { ++m_at; }
    QString asString(const QString &column) const override { return value(column).toString(); }
    double asCurrency(const QString &column) const override
    {
        bool ok = false;
        const QVariant v = value(column);
        // A null price reads as 0 and leaves ok false, so the check below must test for null as
        // well; otherwise a null would raise like unreadable text.
        const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
        if (!v.isNull() && !ok)
            throw TarvinError(QStringLiteral("Значение не является суммой"));
        return d;
    }

    // Pass a null QVariant as country for a row whose column exists but holds no value; that
    // differs from a missing column, which raises.
    static QVariantMap goods(const QString &name, const QVariant &country = QStringLiteral("Германия"))
    {
        return {{QStringLiteral("Named"), name},
                {QStringLiteral("Producer"), QStringLiteral("Bosch")},
                {QStringLiteral("Country"), country},
                {QStringLiteral("price"), 1234.5},
                {QStringLiteral("N1"), QStringLiteral("0 986 452 041")},
                {QStringLiteral("Category"), QStringLiteral("Фильтры")},
                {QStringLiteral("N3"), QStringLiteral("F 026 407 001")}};
    }

private:
    QVariant value(const QString &column) const
    {
        // at() needs a valid index, so columns may be read only after open() and while eof() is
        // false.
        const QVariantMap &row = rows.at(m_at);
        const auto it = row.constFind(column);
        if (it == row.constEnd())
            throw TarvinError(QStringLiteral("Нет поля %1").arg(column));
        return *it;
    }
    int m_at = 0;
};
