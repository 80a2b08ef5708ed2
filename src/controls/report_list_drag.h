#pragma once

#include "drag_rows.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QMimeData;

// What a report list hands over when its selected rows are dragged: the Tag of the source
// list (1960 marks the goods list) and a copy of each row with its attached ID.
struct ReportListDragData
{
    struct Row
    {
        int id = 0;
        QString caption;
        QStringList subItems;
        bool operator==(const Row &) const = default;
    };

    int sourceTag = 0;
    QList<Row> rows;

    QList<int> ids() const;

    static QString mimeType(); // ours; other programs get the rows as plain text
    // The payload in our MIME type plus tab-separated plain text.
    QMimeData *toMimeData() const;
    static bool canDecode(const QMimeData *mime);
    // Empty data (no rows) when the MIME data is not ours or is damaged.
    static ReportListDragData fromMimeData(const QMimeData *mime);
};

Q_DECLARE_METATYPE(ReportListDragData)
