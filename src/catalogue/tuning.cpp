/*
 * Edits eight stored texts that describe how the category tree is read: a table, its fields, and
 * sorting and grouping clauses. Showing the window builds the parts if needed and fills the fields
 * from the settings; "Принять" writes them back. Both directions walk the same list from fields(),
 * so a field and its setting are paired in one place.
 */
#include "tuning.h"

#include "controls/image_list.h"
#include "controls/picture_label.h"
#include "controls/window_placement.h"
#include "core/command_guard.h"
#include "core/session_state.h"
#include "core/settings_store.h"
#include "core/settings_values.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
QLabel *bold(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TFTuning::TFTuning(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FTuning"));
    setWindowTitle(QStringLiteral("Настройка \"дерева\""));
}

void TFTuning::setVisible(bool visible)
{
    // Comes before the base class call because showEvent, which that call sets off, centres the
    // window and needs its finished size.
    if (visible)
        m_insides.ensure();
    QWidget::setVisible(visible);
}

void TFTuning::buildInsides()
{
    auto *grid = new QGridLayout(this);

    auto *picture = new PictureLabel(
        QSize(48, 48),
        [] {
            // A desktop theme may lack this icon; then a drawn letter takes its place.
            const QIcon icon = QIcon::fromTheme(QStringLiteral("preferences-system"));
            return icon.isNull() ? drawnIcon(QStringLiteral("Н"), Qt::darkGray).pixmap(48) : icon.pixmap(48);
        },
        this);
    grid->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);

    // Describes one line of the form. It holds the address of the window's member, not an edit,
    // because the edits do not exist yet; the loop below creates each one and stores it through
    // that address.
    struct Row
    {
        LazyPart<QLineEdit> *edit;
        const char *name;
        QString label;
        QString keyword;
    };
    const Row rows[] = {
        {&edTreeTableName,
         "edTreeTableName",
         QStringLiteral("Имя таблицы для построения \"дерева\" [Категории товаров]"),
         {}},
        {&edNamedField, "edNamedField", QStringLiteral("Поле, содержащее надписи (NAMED)"), {}},
        {&edIDField, "edIDField", QStringLiteral("Поле идентифицируещее запись (ID)"), {}},
        {&edPIDField, "edPIDField", QStringLiteral("Поле, идентифицирующее \"родителя\" (PID)"), {}},
        {&edTreeOrderBy, "edTreeOrderBy", QStringLiteral("Строка для построения сортировки в дереве (В корне дерева)"),
         QStringLiteral("ORDER BY")},
        {&edTreeGroupBy, "edTreeGroupBy", QStringLiteral("Строка для построения группировки в дереве (В корне дерева)"),
         QStringLiteral("GROUP BY")},
        {&edTreeNodeOrderBy, "edTreeNodeOrderBy", QStringLiteral("Строка для сортировки ( во вложенных узлах дерева)"),
         QStringLiteral("ORDER BY")},
        {&edTreeNodeGroupBy, "edTreeNodeGroupBy",
         QStringLiteral("Строка для построения группировки (во вложенных узлах дерева)"), QStringLiteral("GROUP BY")},
    };
    // Each entry takes two grid rows, the label above and the edit below, with the bold keyword to
    // the left of the edit. Eight entries fill rows 0 to 15, which leaves row 16 for the button.
    int r = 0;
    for (const Row &row : rows) {
        grid->addWidget(new QLabel(row.label, this), r++, 2);
        *row.edit = new QLineEdit(this);
        (*row.edit)->setObjectName(QString::fromLatin1(row.name));
        if (!row.keyword.isEmpty())
            grid->addWidget(bold(row.keyword, this), r, 1);
        grid->addWidget(*row.edit, r++, 2);
    }
    btAccept = new QPushButton(QStringLiteral("Принять"), this);
    btAccept->setObjectName(QStringLiteral("btAccept"));
    grid->addWidget(btAccept, r, 2, Qt::AlignRight);
    // Never narrower than its longest caption, whatever size the window is given.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setColumnMinimumWidth(2, fontMetrics().averageCharWidth() * 60);

    connect(btAccept, &QPushButton::clicked, this, [this] { runGuarded([this] { btAcceptClick(); }); });
}

// A new setting needs an entry here as well as in the table of buildInsides; without this one its
// field would be shown but neither read nor written.
QList<QPair<QLineEdit *, QString>> TFTuning::fields() const
{
    return {{edTreeTableName, Settings::TreeTableName},
            {edNamedField, Settings::NamedField},
            {edIDField, Settings::IDField},
            {edPIDField, Settings::PIDField},
            {edTreeOrderBy, Settings::TreeOrderBy},
            {edTreeGroupBy, Settings::TreeGroupBy},
            {edTreeNodeOrderBy, Settings::TreeNodeOrderBy},
            {edTreeNodeGroupBy, Settings::TreeNodeGroupBy}};
}

void TFTuning::showEvent(QShowEvent *event)
{
    // Centred when the program shows the window, not when the system restores it, so a window the
    // user has moved keeps its place.
    if (!event->spontaneous())
        centreOverOwner(this);
    QWidget::showEvent(event);
    runGuarded([this] { FormShow(); });
}

// Reads the settings again at each showing, so text typed but not accepted before closing is
// replaced by the stored one.
void TFTuning::FormShow()
{
    for (const auto &[edit, name] : fields())
        edit->setText(ReadSettingString(SessionState.Settings, Settings::Key, name, true));
}

// Writes all eight texts, changed or not, and leaves the window open. The bold ORDER BY or GROUP
// BY beside a field is only a label and is not added to the stored text.
void TFTuning::btAcceptClick()
{
    for (const auto &[edit, name] : fields())
        WriteSettingString(SessionState.Settings, Settings::Key, name, true, edit->text());
}
