#pragma once

#include "bound_table.h"

#include <QListWidget>
#include <functional>

// A single-selection list of the rows of a two-column table that also adds, renames and deletes
// rows: each item shows the name column and keeps the row's ID.
class TListBoxAdo : public QListWidget, public BoundTable
{
    Q_OBJECT
public:
    explicit TListBoxAdo(QWidget *parent = nullptr);
    ~TListBoxAdo() override;

    // True: the database fills the key of a new row; false: the caller supplies it.
    bool AutoIncrement = false;
    // What deleting a row runs, for a table whose rows own rows elsewhere that must go with them in
    // one transaction (a receipt and its lines); without it the row alone is deleted.
    std::function<void(int id)> DeleteRow;

    // Refills the items from Statement; afterwards no item is selected.
    void ReadItems() override;

    // The selected item's index, -1 when none is selected.
    int ItemIndex() const;
    // Selects the item at index; a negative index selects none.
    void setItemIndex(int index);

    int SelectedID() const { return IDOfIndex(ItemIndex()); }
    int IDOfIndex(int index) const { return idOfIndex(model(), index); }
    // The index of the first item that keeps id, -1 when none does.
    int IndexOfID(int id) const { return indexOfId(model(), id); }

    // Inserts a row named Name (with the key NewID unless the database fills it) and appends its
    // item; returns the new row's key, 0 when nothing was added. A key the table already has is
    // refused with a message, so two rows never share one.
    int AddRecord(const QString &Name, int NewID);
    // Writes a new name for the row of the item at Index and shows it there.
    void RenameRecord(const QString &Name, int Index);
    // Asks, then deletes the row of the item at Index and removes the item. True when it was
    // deleted; false when the user answered No or there was nothing to delete.
    bool DeleteRecord(int Index);
    // The largest key read or added since the last refill, so MaxID() + 1 is a key never used
    // in this list, not even by a row deleted since.
    int MaxID() const { return m_maxId; }

protected:
    void clearItems() override { clear(); }

private:
    void appendItem(const QString &text, int id);
    void appendItems(const QStringList &texts, const QList<int> &ids);
    // The index of the item of id now: handlers that ran meanwhile may have refilled the list.
    int currentIndexOf(int id, int formerIndex) const;
    void refuseKeyInUse(int newId);

    int m_maxId = 0;
};
