#include "list_box_ado.h"

#include "core/pause.h"
#include "core/tarvin_error.h"
#include "core/user_prompt.h"
#include "wait_cursor.h"

#include <QHelpEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <limits>

namespace {
// Other windows refresh while this one still shows its change.
constexpr int PauseAfterWriteMs = 1000;

// Every item one line as wide as the list: a name longer than that ends in "…" and shows whole
// as the item's tool tip, instead of running on under a scroll bar that one item's width sets.
class OneLineDelegate : public QStyledItemDelegate
{
public:
    explicit OneLineDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(m_list->viewport()->width());
        return size;
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int room = option.rect.width() - 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 2;
        if (option.fontMetrics.horizontalAdvance(text) > room)
            QToolTip::showText(event->globalPos(), text, view, option.rect);
        else
            QToolTip::hideText();
        return true;
    }

private:
    QListWidget *m_list;
};
} // namespace

TListBoxAdo::TListBoxAdo(QWidget *parent) : QListWidget(parent), BoundTable(QStringLiteral("[Список листов заказа]"))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One line of text per item: the view need not measure each of many thousands.
    setUniformItemSizes(true);
    setItemDelegate(new OneLineDelegate(this));
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
}

TListBoxAdo::~TListBoxAdo()
{
    // All at once: items that go one by one with the view each look for their row.
    clear();
}

void TListBoxAdo::ReadItems()
{
    QStringList texts;
    QList<int> ids;
    const bool read = readRows(
        [this] {
            clear();
            m_maxId = 0;
        },
        [&texts, &ids](int id, const QString &text) {
            texts.append(text);
            ids.append(id);
        });
    if (read)
        appendItems(texts, ids);
}

void TListBoxAdo::appendItems(const QStringList &texts, const QList<int> &ids)
{
    // One insertion for the lot instead of one per row, which a list of goods cannot afford.
    const int first = count();
    addItems(texts);
    {
        // The ID is no text on screen: the view need not hear of it item by item.
        const QSignalBlocker quiet(model());
        for (int i = 0; i < ids.size(); ++i)
            item(first + i)->setData(IdRole, ids.at(i));
    }
    for (int id : ids)
        m_maxId = qMax(m_maxId, id);
}

void TListBoxAdo::appendItem(const QString &text, int id)
{
    auto *item = new QListWidgetItem(text, this);
    item->setData(IdRole, id);
    m_maxId = qMax(m_maxId, id);
}

int TListBoxAdo::ItemIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TListBoxAdo::setItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentRow(index);
}

int TListBoxAdo::currentIndexOf(int id, int formerIndex) const
{
    return IDOfIndex(formerIndex) == id ? formerIndex : indexOfId(model(), id);
}

void TListBoxAdo::refuseKeyInUse(int newId)
{
    if (newId < 1)
        throw TarvinError(
            QStringLiteral("Номер новой записи должен быть больше нуля (задан %1). Запись не добавлена.").arg(newId));
    m_command.setCommandText(QStringLiteral("SELECT COUNT(*) FROM ") + TableName + QStringLiteral(" WHERE ") +
                             FieldNameID + u'=' + QString::number(newId));
    m_command.open(m_rows);
    const int rowsWithKey = m_rows.eof() ? 0 : m_rows.field(0).asInteger();
    m_rows.close();
    if (rowsWithKey > 0)
        throw TarvinError(QStringLiteral("Запись с номером %1 уже есть в таблице %2, новая запись не добавлена. "
                                         "Обновите список и повторите.")
                              .arg(QString::number(newId), TableName));
}

int TListBoxAdo::AddRecord(const QString &Name, int NewID)
{
    if (!hasConnection())
        return 0;
    SqlWaitCursor wait;
    int id = 0;
    if (AutoIncrement) {
        m_command.setCommandText(QStringLiteral("INSERT INTO ") + TableName + QStringLiteral(" (") + FieldName +
                                 QStringLiteral(") VALUES (?)"));
        m_command.addParameter(Name);
        m_command.execute();
        // The key of this very insert, taken before the pause: handlers that run in it may insert
        // on the same connection, and a search by name could find another row of that name.
        const qint64 key = m_command.lastInsertId();
        if (key > 0 && key <= std::numeric_limits<int>::max())
            id = int(key);
    } else {
        refuseKeyInUse(NewID);
        m_command.setCommandText(QStringLiteral("INSERT INTO ") + TableName + QStringLiteral(" (") + FieldNameID +
                                 QStringLiteral(", ") + FieldName + QStringLiteral(") VALUES (") +
                                 QString::number(NewID) + QStringLiteral(", ?)"));
        m_command.addParameter(Name);
        m_command.execute();
        id = NewID;
    }
    if (id > 0)
        appendItem(Name, id);
    pauseWithEvents(PauseAfterWriteMs);
    return id;
}

void TListBoxAdo::RenameRecord(const QString &Name, int Index)
{
    if (!hasConnection() || !item(Index))
        return;
    SqlWaitCursor wait;
    const int id = IDOfIndex(Index);
    m_command.setCommandText(QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET ") + FieldName +
                             QStringLiteral(" = ? WHERE ") + FieldNameID + QStringLiteral(" = ") + QString::number(id));
    m_command.addParameter(Name);
    m_command.execute();
    item(Index)->setText(Name);
    pauseWithEvents(PauseAfterWriteMs);
}

bool TListBoxAdo::DeleteRecord(int Index)
{
    if (!hasConnection() || !item(Index))
        return false;
    const int id = IDOfIndex(Index);
    const QString question = QStringLiteral("Удалить запись ") + item(Index)->text() + QStringLiteral(" из списка?");
    if (UserPrompt::ask(question, UserPrompt::Icon::Question, UserPrompt::Yes | UserPrompt::No, UserPrompt::No) !=
        UserPrompt::Yes)
        return false;
    SqlWaitCursor wait;
    if (DeleteRow) {
        DeleteRow(id);
    } else {
        m_command.setCommandText(QStringLiteral("DELETE FROM ") + TableName + QStringLiteral(" WHERE ") + FieldNameID +
                                 u'=' + QString::number(id));
        m_command.execute();
    }
    // The box ran other windows' handlers; one may have refilled this list meanwhile.
    const int at = currentIndexOf(id, Index);
    if (at >= 0)
        delete takeItem(at);
    pauseWithEvents(PauseAfterWriteMs);
    return true;
}
