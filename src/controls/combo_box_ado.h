#pragma once

#include "bound_table.h"

#include <QComboBox>

// A drop-down list, without free text, of the rows of a two-column table: each item shows the
// name column and keeps the row's ID. The window gives it a connection string and makes it active.
class TComboBoxAdo : public QComboBox, public BoundTable
{
    Q_OBJECT
public:
    explicit TComboBoxAdo(QWidget *parent = nullptr);

    // Refills the items from Statement; afterwards no item is selected. A refill emits no
    // change of the current item beyond the clearing: a user's choice comes as activated().
    void ReadItems() override;

    int SelectedID() const { return IDOfIndex(currentIndex()); }
    int IDOfIndex(int index) const { return idOfIndex(model(), index); }
    int IndexOfID(int id) const { return indexOfId(model(), id); }

protected:
    void clearItems() override { clear(); }
};
