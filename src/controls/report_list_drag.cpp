/*
 * Packs dragged rows into MIME data and reads them back at the drop. toMimeData and fromMimeData
 * mirror each other: magic, source tag and row count, then ID, caption and sub-items per row, so a
 * change to one must be made in the other. canDecode looks only at the format name; the content is
 * checked while it is read.
 */
#include "report_list_drag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {
constexpr quint32 kMagic = 0x54524c31; // "TRL1": refuses payloads of another shape
}

QList<int> ReportListDragData::ids() const
{
    QList<int> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.append(r.id);
    return out;
}

QString ReportListDragData::mimeType()
{
    return QStringLiteral("application/x-tarvin-report-rows");
}

QMimeData *ReportListDragData::toMimeData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << qint32(sourceTag) << qint32(rows.size());
    QStringList text;
    for (const Row &r : rows) {
        out << qint32(r.id) << r.caption << r.subItems;
        // Caption A with sub-items B and C gives one line: A, B and C parted by tabs.
        text.append((QStringList{r.caption} + r.subItems).join(u'\t'));
    }
    auto *mime = new QMimeData;
    mime->setData(mimeType(), bytes);
    mime->setText(text.join(u'\n'));
    return mime;
}

bool ReportListDragData::canDecode(const QMimeData *mime)
{
    return mime && mime->hasFormat(mimeType());
}

ReportListDragData ReportListDragData::fromMimeData(const QMimeData *mime)
{
    ReportListDragData data;
    if (!canDecode(mime))
        return data;
    QDataStream in(mime->data(mimeType()));
    quint32 magic = 0;
    qint32 tag = 0, count = 0;
    in >> magic >> tag >> count;
    if (magic != kMagic || count < 0 || in.status() != QDataStream::Ok)
        return data;
    // Rows gather here and reach data only once all were read: a count of 5 followed by 3 rows
    // yields no rows rather than a part.
    QList<Row> rows;
    for (qint32 i = 0; i < count; ++i) {
        Row r;
        qint32 id = 0;
        in >> id >> r.caption >> r.subItems;
        if (in.status() != QDataStream::Ok)
            return data;
        r.id = id;
        rows.append(r);
    }
    data.sourceTag = tag;
    data.rows = rows;
    return data;
}
