/*
 * Shows the supplier list beside five text fields and writes new or changed suppliers to the
 * database. Showing the window builds its parts if needed, then showEvent leads to FormShow, which
 * takes the session's connection string and lists the table. A double click copies a row into the
 * fields and sets EditedMakerID, which an update needs. Adding and changing check the name against
 * the list, run one statement, pause and list again. All statements go through m_command, and
 * LastClickedMakerID carries the selection from one listing to the next.
 */
#include "suppliers.h"

#include "controls/data_module.h"
#include "controls/picture_label.h"
#include "controls/report_list.h"
#include "core/command_guard.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "reference_list_parts.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ReferenceList;

namespace {

// The default action gives the button its caption, image and enabled state, so updateCommands has
// only the actions to switch.
QToolButton *labelledButton(QWidget *parent, const char *name, QAction *command)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(command);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

TFormMakers::TFormMakers(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormMakers"));
    setWindowTitle(QStringLiteral("Поставщики"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->ILMain.icon(9));
}

void TFormMakers::buildInsides()
{
    // The actions come first: createFields hands two of them to its buttons, and the tool bar
    // takes all three.
    ListMakers = action(this, "ListMakers", QStringLiteral("Получить список"), 0);
    AddMakers = action(this, "AddMakers", QStringLiteral("Добавить"), 1);
    UpdMakers = action(this, "UpdMakers", QStringLiteral("Изменить"), 2);

    LVMaker = list(this, "LVMaker");
    // The columns stand in the order of fields(), because LVMakerDblClick copies cell n into field
    // n.
    LVMaker->setColumns({
        {QStringLiteral("Название"), Qt::AlignLeft, chars(this, 26), 0},
        {QStringLiteral("Обратиться к"), Qt::AlignLeft, chars(this, 24), 0},
        {QStringLiteral("Должность"), Qt::AlignLeft, chars(this, 20), 0},
        {QStringLiteral("Тел"), Qt::AlignLeft, chars(this, 21), 0},
        {QStringLiteral("Факс"), Qt::AlignLeft, chars(this, 21), 0},
    });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(LVMaker);
    m_splitter->addWidget(createFields());
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(actionBar(this, "ToolBarMakers", {ListMakers, AddMakers, UpdMakers}));
    layout->addWidget(m_splitter, 1);
    // The columns add up to 26 + 24 + 20 + 21 + 21 = 112 characters, so 116 leaves a little over.
    // The window is resized before setSizes, which gives the fields whatever width() has beyond
    // the list.
    const int listWidth = chars(this, 116);
    resize(listWidth + chars(this, 50), fontMetrics().height() * 30);
    m_splitter->setSizes({listWidth, width() - listWidth});

    connectCommands();
    updateCommands();
}

TFormMakers::~TFormMakers() = default;

void TFormMakers::setVisible(bool visible)
{
    // Built before the base class shows the window, so that the parts appear with it; hiding a
    // window never used builds nothing.
    if (visible)
        m_insides.ensure();
    QWidget::setVisible(visible);
}

QWidget *TFormMakers::createFields()
{
    auto *pane = new QWidget(this);
    edNamed = edit(pane, "edNamed");
    edTurnto = edit(pane, "edTurnto");
    edPosition = edit(pane, "edPosition");
    auto *contact = new QGroupBox(QStringLiteral("Связь "), pane);
    contact->setObjectName(QStringLiteral("gbContact"));
    edPhone = edit(contact, "edPhone");
    edFax = edit(contact, "edFax");
    auto *contactFields = new QFormLayout(contact);
    contactFields->addRow(QStringLiteral("Телефон"), edPhone);
    contactFields->addRow(QStringLiteral("Факс"), edFax);

    auto *person = new QFormLayout;
    person->addRow(QStringLiteral("Название"), edNamed);
    person->addRow(QStringLiteral("Обращаться к "), edTurnto);
    person->addRow(QStringLiteral("Должность"), edPosition);

    btAdd = labelledButton(pane, "btAdd", AddMakers);
    btUpdate = labelledButton(pane, "btUpdate", UpdMakers);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btAdd);
    buttons->addWidget(btUpdate);

    auto *picture = new PictureLabel(
        QSize(64, 64),
        [] { return TDataModule1::instance() ? TDataModule1::instance()->ILMain.icon(9).pixmap(64) : QPixmap(); },
        pane);
    picture->setObjectName(QStringLiteral("imgDecoration"));
    picture->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(person);
    layout->addWidget(contact);
    layout->addLayout(buttons);
    layout->addWidget(picture, 1);
    return pane;
}

// The one order of the fields: it matches the list's columns and the question marks of both INSERT
// and UPDATE. Moving an entry here means moving it in all three places.
QList<QLineEdit *> TFormMakers::fields() const
{
    return {edNamed, edTurnto, edPosition, edPhone, edFax};
}

void TFormMakers::connectCommands()
{
    connect(ListMakers, &QAction::triggered, this, [this] { runGuarded([this] { ListMakersExecute(); }); });
    connect(AddMakers, &QAction::triggered, this, [this] { runGuarded([this] { AddMakersExecute(); }); });
    connect(UpdMakers, &QAction::triggered, this, [this] { runGuarded([this] { UpdMakersExecute(); }); });
    connect(edNamed, &QLineEdit::textChanged, this, &TFormMakers::updateCommands);
    connect(LVMaker, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            LVMakerClick(index.row());
    });
    connect(LVMaker, &TReportList::rowDoubleClicked, this,
            [this](int row) { runGuarded([this, row] { LVMakerDblClick(row); }); });
    // Enter on a row does what a double click does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetShortcut limits the key to the list having the focus, so Enter in a text field
        // loads nothing. Return is the main key, Enter the one on the number pad.
        auto *shortcut = new QShortcut(QKeySequence(key), LVMaker, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            const int row = LVMaker->selectedRow();
            if (row >= 0) {
                // With the mouse, Qt reports a click before the double click, so the keyboard has
                // to record the row itself to have it selected again after the next listing.
                LVMakerClick(row);
                LVMakerDblClick(row);
            }
        });
    }
}

// A blank name is no name; "Изменить" needs a supplier loaded by a double click as well.
void TFormMakers::updateCommands()
{
    const bool named = !edNamed->text().trimmed().isEmpty();
    AddMakers->setEnabled(named);
    UpdMakers->setEnabled(named && EditedMakerID > 0);
}

void TFormMakers::showWindow()
{
    // Its size, for placing it, comes with the insides.
    m_insides.ensure();
    ReferenceList::showInFront(this, m_placed);
}

void TFormMakers::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored;
    // the list is not read again for that.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// The fields keep what they held, and with them the supplier they were loaded from.
void TFormMakers::FormShow()
{
    m_command.setConnectionString(SessionState.ConnectionString);
    ListMakersExecute();
}

void TFormMakers::forgetSession()
{
    hide();
    // Reset before the fields are cleared, since clearing edNamed runs updateCommands, which reads
    // EditedMakerID.
    EditedMakerID = 0;
    LastClickedMakerID = 0;
    m_command.setConnectionString(QString());
    // Never built: nothing was shown that could be forgotten.
    if (!m_insides.built())
        return;
    for (QLineEdit *e : fields())
        e->clear();
    LVMaker->clear();
    // Needed although clearing may already have run it: an edNamed that was empty sends no
    // textChanged.
    updateCommands();
}

// Reads the whole table into the list by name. If opening the table throws, the fill has not
// begun; a failure while reading cancels the fill, closes the rows and goes on to the caller.
void TFormMakers::ListMakersExecute()
{
    m_command.setCommandText(QStringLiteral("SELECT * FROM [Поставщики] ORDER BY NAMED;"));
    m_command.open(m_rows);
    LVMaker->beginFill();
    try {
        for (; !m_rows.eof(); m_rows.next())
            LVMaker->appendRow(
                m_rows.field(QStringLiteral("NAMED")).asString(),
                {m_rows.field(QStringLiteral("TURNTO")).asString(), m_rows.field(QStringLiteral("POSITION")).asString(),
                 m_rows.field(QStringLiteral("PHONE")).asString(), m_rows.field(QStringLiteral("FAX")).asString()},
                m_rows.field(QStringLiteral("ID")).asInteger());
    } catch (...) {
        LVMaker->cancelFill();
        m_rows.close();
        throw;
    }
    LVMaker->endFill();
    m_rows.close();
    // The row is looked up by its ID, since its number may shift: a supplier renamed from the top
    // of the alphabet to the bottom is still found. When the ID is 0 or no longer listed, nothing
    // is selected here.
    const int row = LVMaker->findRowById(LastClickedMakerID);
    if (LastClickedMakerID > 0 && row >= 0) {
        LVMaker->selectRow(row);
        LVMaker->scrollToRow(row);
    }
}

void TFormMakers::LVMakerClick(int row)
{
    LastClickedMakerID = LVMaker->rowId(row);
}

// Fills the fields from the list's own cells, without a query. Text typed there before is
// overwritten.
void TFormMakers::LVMakerDblClick(int row)
{
    if (row < 0 || row >= LVMaker->rowCount())
        return;
    const QList<QLineEdit *> edits = fields();
    for (int column = 0; column < edits.size(); ++column)
        edits[column]->setText(LVMaker->cellText(row, column));
    EditedMakerID = LVMaker->rowId(row);
    // Setting edNamed ran this while EditedMakerID still held the previous value, so "Изменить"
    // has to be decided again.
    updateCommands();
}

// The name without its blanks against every listed name, letter case counting; a change leaves its
// own supplier out.
bool TFormMakers::nameAcceptable(int exceptId)
{
    // Compares with the rows of the last listing, not with the database. Changing only the
    // telephone of supplier 7 passes 7 as exceptId, so its own unchanged name does not count as a
    // duplicate.
    if (rowNamed(LVMaker, edNamed->text().trimmed(), exceptId) >= 0) {
        UserPrompt::information(alreadyExists(QStringLiteral("Поставщик"), edNamed->text()));
        return false;
    }
    return true;
}

// The blank name is tested here too, because the method can be called without the action. The
// fields keep their text afterwards, so pressing "Добавить" again meets the new name in the list
// and is refused. If the statement throws, neither the pause nor the listing follows.
void TFormMakers::AddMakersExecute()
{
    if (edNamed->text().trimmed().isEmpty() || !nameAcceptable(0))
        return;
    m_command.setCommandText(
        QStringLiteral("INSERT INTO [Поставщики] (NAMED, TURNTO, POSITION, PHONE, FAX) VALUES (?, ?, ?, ?, ?);"));
    for (const QLineEdit *e : fields())
        m_command.addParameter(e->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    ListMakersExecute();
}

void TFormMakers::UpdMakersExecute()
{
    if (EditedMakerID <= 0 || edNamed->text().trimmed().isEmpty() || !nameAcceptable(EditedMakerID))
        return;
    // The typed texts travel as parameters, in the order of fields(); only the ID, an integer, is
    // written into the statement itself.
    m_command.setCommandText(
        QStringLiteral("UPDATE [Поставщики] SET NAMED = ?, TURNTO = ?, POSITION = ?, PHONE = ?, FAX = ? WHERE ID = ") +
        QString::number(EditedMakerID) + u';');
    for (const QLineEdit *e : fields())
        m_command.addParameter(e->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    // EditedMakerID stays set, so a further change goes to the same supplier until another row is
    // loaded.
    ListMakersExecute();
}
