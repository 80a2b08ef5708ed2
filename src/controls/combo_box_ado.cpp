#include "combo_box_ado.h"

#include <QSignalBlocker>
#include <optional>

TComboBoxAdo::TComboBoxAdo(QWidget *parent) : QComboBox(parent), BoundTable(QStringLiteral("[Категории товаров]"))
{
    setEditable(false);
}

void TComboBoxAdo::ReadItems()
{
    // The clearing is announced; the first item added would become current on its own, so the
    // filling runs quiet and ends, also after an error, with no item selected.
    std::optional<QSignalBlocker> quiet;
    struct Unselect
    {
        TComboBoxAdo *combo;
        bool armed = false;
        ~Unselect()
        {
            if (armed)
                combo->setCurrentIndex(-1);
        }
    } unselect{this};
    readRows(
        [this, &quiet, &unselect] {
            clear();
            quiet.emplace(this);
            unselect.armed = true;
        },
        [this](int id, const QString &text) { addItem(text, id); });
}
