#include "report_rows.h"

#include "data/sql_text.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace {

// A slot: the kind in the top four bits; a text's size in the next 28 and its start in the low 32;
// a number or a sum in units in the low 60, with its sign.
enum SlotKind : quint64 { EmptySlot = 0, WideSlot = 1, NarrowSlot = 2, MoneySlot = 3, NumberSlot = 4, Utf8Slot = 5 };
constexpr int KindShift = 60;
constexpr quint64 ValueMask = (quint64(1) << KindShift) - 1;
constexpr qint64 MaxValue = (qint64(1) << (KindShift - 1)) - 1;
constexpr qsizetype MaxTextSize = (qsizetype(1) << 28) - 1;
constexpr qsizetype MaxStart = 0xffffffff;

SlotKind kindOf(quint64 slot)
{
    return SlotKind(slot >> KindShift);
}

quint64 textSlot(SlotKind kind, qsizetype start, qsizetype size)
{
    return (quint64(kind) << KindShift) | (quint64(size) << 32) | quint64(start);
}

qsizetype startOf(quint64 slot)
{
    return qsizetype(slot & 0xffffffff);
}

qsizetype sizeOf(quint64 slot)
{
    return qsizetype((slot >> 32) & 0xfffffff);
}

quint64 valueSlot(SlotKind kind, qint64 value)
{
    return (quint64(kind) << KindShift) | (quint64(value) & ValueMask);
}

qint64 valueOf(quint64 slot)
{
    // Sign-extend the low 60 bits.
    return qint64(slot << (64 - KindShift)) >> (64 - KindShift);
}

int digits(quint64 v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype n = bytes.size();
    // Eight bytes at a time: none may have its top bit set.
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (uchar(*p) >= 0x80)
            return false;
    return true;
}

bool isLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

} // namespace

quint64 ReportRows::storeText(QStringView text)
{
    if (text.isEmpty())
        return EmptySlot;
    const qsizetype size = qMin(text.size(), MaxTextSize);
    if (isLatin1(text)) {
        const qsizetype start = m_narrow.size();
        if (start > MaxStart)
            return EmptySlot;
        char *out = m_narrow.extend(size);
        for (qsizetype i = 0; i < size; ++i)
            out[i] = char(text[i].unicode());
        return textSlot(NarrowSlot, start, size);
    }
    const qsizetype start = m_wide.size();
    if (start > MaxStart)
        return EmptySlot;
    m_wide.append(reinterpret_cast<const char16_t *>(text.data()), size);
    return textSlot(WideSlot, start, size);
}

quint64 ReportRows::store(const ReportCell &cell)
{
    switch (cell.kind()) {
    case ReportCell::Kind::Empty:
        return EmptySlot;
    case ReportCell::Kind::Text:
        return storeText(cell.text());
    case ReportCell::Kind::Utf8: {
        const QByteArrayView bytes = cell.bytes();
        if (bytes.isEmpty())
            return EmptySlot;
        if (bytes.size() > MaxTextSize)
            return storeText(QString::fromUtf8(bytes));
        // As the database holds it: decoded only when the cell is shown.
        const qsizetype start = m_narrow.size();
        if (start > MaxStart)
            return EmptySlot;
        m_narrow.append(bytes.data(), bytes.size());
        return textSlot(isAscii(bytes) ? NarrowSlot : Utf8Slot, start, bytes.size());
    }
    case ReportCell::Kind::Money:
        if (cell.value() > MaxValue || cell.value() < -MaxValue)
            return storeText(formatMoney(Money::fromUnits(cell.value())));
        return valueSlot(MoneySlot, cell.value());
    case ReportCell::Kind::Number:
        if (cell.value() > MaxValue || cell.value() < -MaxValue)
            return storeText(QString::number(cell.value()));
        return valueSlot(NumberSlot, cell.value());
    }
    return EmptySlot;
}

void ReportRows::append(const ReportCell *cells, int count, int id, int image)
{
    // The slots are written after the texts: storing a text may move the cells' pool too.
    QVarLengthArray<quint64, 16> values(qMax(0, qMin(count, m_stride)));
    const int stored = int(values.size());
    for (int i = 0; i < stored; ++i)
        values[i] = store(cells[i]);
    quint64 *out = m_cells.extend(m_stride);
    for (int i = 0; i < m_stride; ++i)
        out[i] = i < stored ? values[i] : quint64(EmptySlot);
    m_ids.append(id);
    m_images.append(qint16(qBound(-1, image, 0x7fff)));
}

void ReportRows::append(const ReportRows &other)
{
    const qsizetype wide = m_wide.size();
    const qsizetype narrow = m_narrow.size();
    m_wide.append(other.m_wide.data(), other.m_wide.size());
    m_narrow.append(other.m_narrow.data(), other.m_narrow.size());
    quint64 *out = m_cells.extend(other.m_cells.size());
    for (qsizetype i = 0; i < other.m_cells.size(); ++i) {
        quint64 slot = other.m_cells[i];
        const SlotKind kind = kindOf(slot);
        if (kind == WideSlot || kind == NarrowSlot || kind == Utf8Slot) {
            const qsizetype start = startOf(slot) + (kind == WideSlot ? wide : narrow);
            slot = start > MaxStart ? quint64(EmptySlot) : textSlot(kind, start, sizeOf(slot));
        }
        out[i] = slot;
    }
    m_ids.append(other.m_ids.data(), other.m_ids.size());
    m_images.append(other.m_images.data(), other.m_images.size());
}

void ReportRows::removeRow(int row)
{
    m_cells.remove(qsizetype(row) * m_stride, m_stride);
    m_ids.remove(row, 1);
    m_images.remove(row, 1);
}

void ReportRows::clear()
{
    const int stride = m_stride;
    *this = ReportRows(stride);
}

void ReportRows::reserve(const Sizes &sizes)
{
    // A little more than last time: a few articles may have been added since.
    auto more = [](qsizetype n) { return n + n / 16; };
    m_cells.reserve(more(sizes.cells));
    m_wide.reserve(more(sizes.wide));
    m_narrow.reserve(more(sizes.narrow));
    m_ids.reserve(more(sizes.rows));
    m_images.reserve(more(sizes.rows));
}

int ReportRows::findId(int id) const
{
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return int(i);
    return -1;
}

QString ReportRows::text(int row, int column) const
{
    const quint64 s = slot(row, column);
    switch (kindOf(s)) {
    case WideSlot:
        return QString(reinterpret_cast<const QChar *>(m_wide.data() + startOf(s)), sizeOf(s));
    case NarrowSlot:
        return QString::fromLatin1(m_narrow.data() + startOf(s), sizeOf(s));
    case Utf8Slot:
        return QString::fromUtf8(m_narrow.data() + startOf(s), sizeOf(s));
    case MoneySlot: {
        const qint64 units = valueOf(s);
        auto it = m_moneyTexts.constFind(units);
        if (it != m_moneyTexts.constEnd())
            return *it;
        if (m_moneyTexts.size() > 4096)
            m_moneyTexts.clear();
        return *m_moneyTexts.insert(units, formatMoney(Money::fromUnits(units)));
    }
    case NumberSlot:
        return QString::number(valueOf(s));
    default:
        return {};
    }
}

qsizetype ReportRows::textLength(int row, int column) const
{
    return lengthOf(slot(row, column));
}

QList<int> ReportRows::longestRows(int column, int count) const
{
    QList<std::pair<qsizetype, int>> longest; // (length, row), shortest first
    if (column < 0 || column >= m_stride || count <= 0)
        return {};
    const int n = rows();
    for (int r = 0; r < n; ++r) {
        const qsizetype length = lengthOf(m_cells[qsizetype(r) * m_stride + column]);
        if (longest.size() == count && length <= longest.first().first)
            continue;
        const auto at = std::lower_bound(longest.begin(), longest.end(), std::make_pair(length, r));
        longest.insert(at, std::make_pair(length, r));
        if (longest.size() > count)
            longest.removeFirst();
    }
    QList<int> result;
    for (const auto &[length, row] : longest)
        result.append(row);
    return result;
}

qsizetype ReportRows::lengthOf(quint64 s) const
{
    switch (kindOf(s)) {
    case WideSlot:
    case NarrowSlot:
        return sizeOf(s);
    case Utf8Slot:
        // Characters, not bytes: the bytes that start one (all but continuation bytes).
        {
            qsizetype n = 0;
            const char *p = m_narrow.data() + startOf(s);
            for (qsizetype i = 0; i < sizeOf(s); ++i)
                n += (uchar(p[i]) & 0xc0) != 0x80;
            return n;
        }
    case MoneySlot: {
        // The whole units' digits and the sign decide how long a sum is shown.
        const qint64 v = valueOf(s);
        return digits(quint64(v < 0 ? -v : v) / quint64(Money::UnitsPerWhole)) + (v < 0 ? 1 : 0);
    }
    case NumberSlot: {
        const qint64 v = valueOf(s);
        return digits(quint64(v < 0 ? -v : v)) + (v < 0 ? 1 : 0);
    }
    default:
        return 0;
    }
}

void ReportRows::setText(int row, int column, QStringView text)
{
    m_cells[qsizetype(row) * m_stride + column] = storeText(text);
}
