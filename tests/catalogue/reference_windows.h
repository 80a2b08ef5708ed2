#pragma once

#include "catalogue/producers_and_countries.h"
#include "catalogue/suppliers.h"
#include "controls/report_list.h"
#include "goods_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// The rows of a report list as the user reads them: the cells of each row joined by " | ".
inline QStringList shownRows(const TReportList *list)
{
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cellText(r, c);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

inline QStringList columnCaptions(const TReportList *list)
{
    QStringList captions;
    for (int c = 0; c < list->columnCount(); ++c)
        captions << list->column(c).caption;
    return captions;
}

inline QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The row whose first cell is caption; -1 when there is none.
inline int rowCaptioned(const TReportList *list, const QString &caption)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->caption(r) == caption)
            return r;
    return -1;
}

inline QPoint rowCentre(TReportList *list, int row)
{
    list->scrollToRow(row);
    return list->visualRect(list->model()->index(row, 0)).center();
}

// A click on the row with the mouse.
inline void clickRow(TReportList *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// A double click on the row with the mouse, as a user loads a record into the fields.
inline void doubleClickRow(TReportList *list, int row)
{
    const QPoint at = rowCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline void chooseText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text));
}
