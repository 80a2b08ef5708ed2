#pragma once

#include "data/connection/db_command.h"
#include "data/stock/money.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// One value for a cell of a row being added to a report list: a text (UTF-16, or UTF-8 as the
// database holds it), a sum of money or a whole number. The value is copied when the row is added;
// the texts it points to need to last only until then.
class ReportCell
{
public:
    enum class Kind : quint8 { Empty, Text, Utf8, Money, Number };

    ReportCell() = default;
    ReportCell(QStringView text) : m_kind(Kind::Text), m_data(text.data()), m_size(text.size()) {}
    ReportCell(const QString &text) : ReportCell(QStringView(text)) {}
    // A field's text as the record set gave it; the view must last until the row is added.
    static ReportCell of(const DbTextView &view) { return view.isUtf8 ? utf8(view.utf8) : ReportCell(view.text); }
    static ReportCell utf8(QByteArrayView bytes)
    {
        ReportCell c;
        c.m_kind = Kind::Utf8;
        c.m_data = bytes.data();
        c.m_size = bytes.size();
        return c;
    }
    // Shown in the currency format of the program's locale.
    static ReportCell money(Money amount)
    {
        ReportCell c;
        c.m_kind = Kind::Money;
        c.m_value = amount.units();
        return c;
    }
    static ReportCell number(qint64 value)
    {
        ReportCell c;
        c.m_kind = Kind::Number;
        c.m_value = value;
        return c;
    }

    Kind kind() const { return m_kind; }
    QStringView text() const { return {static_cast<const QChar *>(m_data), m_size}; }
    QByteArrayView bytes() const { return {static_cast<const char *>(m_data), m_size}; }
    qint64 value() const { return m_value; }

private:
    Kind m_kind = Kind::Empty;
    const void *m_data = nullptr;
    qsizetype m_size = 0;
    qint64 m_value = 0;
};

// A growing array of plain values, grown in place (realloc) without setting what is written next.
template <typename T> class RowPool
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    RowPool() = default;
    RowPool(RowPool &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    RowPool &operator=(RowPool &&other) noexcept
    {
        RowPool moved(std::move(other));
        std::swap(m_data, moved.m_data);
        std::swap(m_size, moved.m_size);
        std::swap(m_capacity, moved.m_capacity);
        return *this;
    }
    RowPool(const RowPool &) = delete;
    RowPool &operator=(const RowPool &) = delete;
    ~RowPool() { std::free(m_data); }

    qsizetype size() const { return m_size; }
    const T *data() const { return m_data; }
    T *data() { return m_data; }
    const T &operator[](qsizetype i) const { return m_data[i]; }
    T &operator[](qsizetype i) { return m_data[i]; }

    void reserve(qsizetype capacity)
    {
        if (capacity <= m_capacity)
            return;
        T *grown = static_cast<T *>(std::realloc(m_data, size_t(capacity) * sizeof(T)));
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = capacity;
    }
    // Room for n more at the end, not yet set; the caller writes them.
    T *extend(qsizetype n)
    {
        if (m_size + n > m_capacity)
            reserve(qMax(m_size + n, m_capacity + m_capacity / 2 + 16));
        T *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void append(const T *values, qsizetype n)
    {
        if (n > 0)
            std::memcpy(extend(n), values, size_t(n) * sizeof(T));
    }
    void append(T value) { *extend(1) = value; }
    void truncate(qsizetype size) { m_size = qBound(qsizetype(0), size, m_size); }
    void remove(qsizetype at, qsizetype n)
    {
        std::memmove(m_data + at, m_data + at + n, size_t(m_size - at - n) * sizeof(T));
        m_size -= n;
    }

private:
    T *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// The rows of a report list, kept compact: each cell is one 64-bit slot that holds a number or a
// sum of money as such, or where its text lies in one of two pools: one of bytes for texts of
// Latin-1 characters (as part numbers mostly are) and texts given as UTF-8, kept so until shown;
// one of UTF-16 for the other texts. Money and numbers become text when a cell is shown, each
// distinct sum formatted once. A text that changes goes to the end of its pool; what it replaced
// stays until the rows are read anew.
class ReportRows
{
public:
    explicit ReportRows(int stride = 1) : m_stride(stride > 0 ? stride : 1) {}

    int stride() const { return m_stride; }
    int rows() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.size() == 0; }

    // Missing cells are empty.
    void append(const ReportCell *cells, int count, int id, int image);
    // The rows of another list of the same stride, after these.
    void append(const ReportRows &other);
    void removeRow(int row);
    void clear();
    // What the rows take, to make room for as much again: a relisting of the same rows then
    // grows nothing while it reads.
    struct Sizes
    {
        qsizetype cells = 0, wide = 0, narrow = 0, rows = 0;
    };
    Sizes sizes() const { return {m_cells.size(), m_wide.size(), m_narrow.size(), m_ids.size()}; }
    void reserve(const Sizes &sizes);

    // Takes over the texts of sums that other rows had shown: a relisting shows the same prices.
    void keepShownTexts(ReportRows &other) { m_moneyTexts.swap(other.m_moneyTexts); }

    QString text(int row, int column) const;
    // A length that orders the cells of one column as their texts' lengths do, without making them.
    qsizetype textLength(int row, int column) const;
    // The rows whose cells in the column are longest by textLength, at most count of them.
    QList<int> longestRows(int column, int count) const;
    // The same for several columns, in the order of the columns given.
    QList<QList<int>> longestRows(const QList<int> &columns, int count) const;
    void setText(int row, int column, QStringView text);

    int id(int row) const { return m_ids[row]; }
    void setId(int row, int id) { m_ids[row] = id; }
    int image(int row) const { return m_images[row]; }
    void setImage(int row, int image) { m_images[row] = qint16(image); }
    int findId(int id) const;

private:
    qsizetype lengthOf(quint64 slot) const;
    quint64 store(const ReportCell &cell);
    quint64 storeText(QStringView text);
    quint64 storeUtf8(QByteArrayView bytes);
    quint64 slot(int row, int column) const { return m_cells[qsizetype(row) * m_stride + column]; }

    int m_stride;
    RowPool<quint64> m_cells; // rows × stride
    RowPool<char16_t> m_wide; // texts with characters beyond Latin-1
    RowPool<char> m_narrow;   // texts of Latin-1 characters only, and texts kept as UTF-8
    RowPool<int> m_ids;
    RowPool<qint16> m_images;
    // Sums of money as shown, by their units: a list repeats its prices a lot.
    mutable QHash<qint64, QString> m_moneyTexts;
};
