#include "report_rows.h"

#include "data/connection/sql_text.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <limits>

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
    // Prices and stock have a few digits: compared, not divided.
    int n = 1;
    for (quint64 limit = 10; n < 20 && v >= limit; limit *= 10)
        ++n;
    return n;
}

// Copies the bytes and tells whether all of them were ASCII: eight at a time, the last eight
// overlapping the ones before, so short texts cost a word or two rather than a call.
bool copyTellingAscii(char *out, const char *in, qsizetype n)
{
    quint64 high = 0;
    if (n >= 8) {
        quint64 word;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&word, in + i, 8);
            std::memcpy(out + i, &word, 8);
            high |= word;
        }
        if (i < n) {
            std::memcpy(&word, in + n - 8, 8);
            std::memcpy(out + n - 8, &word, 8);
            high |= word;
        }
        return !(high & 0x8080808080808080ULL);
    }
    if (n >= 4) {
        quint32 first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
        return !((first | last) & 0x80808080U);
    }
    uchar seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = in[i];
        seen |= uchar(in[i]);
    }
    return !(seen & 0x80);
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

inline quint64 ReportRows::storeUtf8(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    if (size == 0)
        return EmptySlot;
    if (size > MaxTextSize)
        return storeText(QString::fromUtf8(bytes));
    // As the database holds it: decoded only when the cell is shown.
    const qsizetype start = m_narrow.size();
    if (start > MaxStart)
        return EmptySlot;
    char *out = m_narrow.extend(size);
    return textSlot(copyTellingAscii(out, bytes.data(), size) ? NarrowSlot : Utf8Slot, start, size);
}

quint64 ReportRows::store(const ReportCell &cell)
{
    switch (cell.kind()) {
    case ReportCell::Kind::Empty:
        return EmptySlot;
    case ReportCell::Kind::Text:
        return storeText(cell.text());
    case ReportCell::Kind::Utf8:
        return storeUtf8(cell.bytes());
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
    // Storing a text grows only the pools of texts, so the slots are written in place.
    const int stored = qMax(0, qMin(count, m_stride));
    const qsizetype at = m_cells.size();
    quint64 *out = m_cells.extend(m_stride);
    try {
        for (int i = 0; i < stored; ++i)
            out[i] = cells[i].kind() == ReportCell::Kind::Utf8 ? storeUtf8(cells[i].bytes()) : store(cells[i]);
    } catch (...) {
        m_cells.truncate(at);
        throw;
    }
    for (int i = stored; i < m_stride; ++i)
        out[i] = EmptySlot;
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
    return longestRows(QList<int>{column}, count).value(0);
}

namespace {

// What a cell must exceed to be longer than a length: a text its size in bytes or UTF-16 units
// (no fewer than its characters), a sum or number its magnitude in units (below 10^d units of
// a whole it has at most d digits; a minus sign takes one of the length).
struct LengthBound
{
    qsizetype text = -1;
    quint64 positive[2] = {0, 0}; // money, number: the least magnitude that may be longer
    quint64 negative[2] = {0, 0};

    static quint64 limit(qsizetype digits, quint64 unit)
    {
        if (digits < 1)
            return 0; // every value has a digit: it may be longer
        quint64 l = unit;
        for (qsizetype d = 0; d < digits; ++d) {
            if (l > std::numeric_limits<quint64>::max() / 10)
                return std::numeric_limits<quint64>::max(); // more digits than any value has
            l *= 10;
        }
        return l;
    }
    explicit LengthBound(qsizetype floor) : text(floor)
    {
        positive[0] = limit(floor, quint64(Money::UnitsPerWhole));
        negative[0] = limit(floor - 1, quint64(Money::UnitsPerWhole));
        positive[1] = limit(floor, 1);
        negative[1] = limit(floor - 1, 1);
    }
    // False when the cell is surely no longer than the floor.
    bool mayBeLonger(quint64 slot) const
    {
        const SlotKind kind = kindOf(slot);
        if (kind == WideSlot || kind == NarrowSlot || kind == Utf8Slot)
            return sizeOf(slot) > text;
        if (kind != MoneySlot && kind != NumberSlot)
            return false; // empty
        const qint64 v = valueOf(slot);
        const int which = kind == MoneySlot ? 0 : 1;
        return v < 0 ? quint64(-v) >= negative[which] : quint64(v) >= positive[which];
    }
};

} // namespace

QList<QList<int>> ReportRows::longestRows(const QList<int> &columns, int count) const
{
    // Per column the longest so far as (length, row), shortest first. Once count are kept, a cell
    // no longer than the shortest kept is passed over, and most cells are: each is first held
    // against a bound that needs no measuring, and only a cell past it is measured.
    QList<QList<int>> result(columns.size());
    const int n = count > 0 ? rows() : 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        if (column < 0 || column >= m_stride || n == 0)
            continue;
        QList<std::pair<qsizetype, int>> kept;
        qsizetype floor = -1; // the shortest length kept once count are kept, else -1
        LengthBound bound(floor);
        const quint64 *slot = m_cells.data() + column;
        const qsizetype stride = m_stride;
        for (int r = 0; r < n; ++r, slot += stride) {
            const quint64 s = *slot;
            if (floor >= 0 && !bound.mayBeLonger(s))
                continue;
            const qsizetype length = lengthOf(s);
            if (length <= floor)
                continue;
            const auto at = std::lower_bound(kept.begin(), kept.end(), std::make_pair(length, r));
            kept.insert(at, std::make_pair(length, r));
            if (kept.size() > count)
                kept.removeFirst();
            if (kept.size() == count && kept.first().first != floor) {
                floor = kept.first().first;
                bound = LengthBound(floor);
            }
        }
        result[i].reserve(kept.size());
        for (const auto &[length, row] : kept)
            result[i].append(row);
    }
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
