/*
 * Keeps two reference tables, producers and countries, in one window with a pane for each. The
 * panes are built on first need, and a new showing empties the fields, sets the connection and
 * reads both lists. A double click or Enter on a row loads the record into the fields and
 * remembers its ID, which is what makes "Изменить" available. Adding and changing follow one path:
 * check the fields, write, pause, read the list again. Both tables go through the same command and
 * record set, so a listing closes its rows before the next begins.
 */
#include "producers_and_countries.h"

#include "controls/combo_lookup.h"
#include "controls/data_module.h"
#include "controls/report_list.h"
#include "core/command_guard.h"
#include "core/pause.h"
#include "core/session_state.h"
#include "core/user_prompt.h"
#include "reference_list_parts.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

using namespace ReferenceList;

namespace {

// Enter on a list row does what a double click does.
void onEnter(TReportList *list, QObject *context, const std::function<void(int row)> &handler)
{
    // Qt has separate codes for the main Return key and the Enter key of the number pad.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // With this context the shortcut works while the list itself has the focus, so Enter in a
        // text field or in the other list doesn't trigger it.
        auto *shortcut = new QShortcut(QKeySequence(key), list, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, context, [list, handler] {
            const int row = list->selectedRow();
            // The row is looked up when the key is pressed; without a selection nothing runs.
            if (row >= 0)
                runGuarded([&] { handler(row); });
        });
    }
}

// A producer needs a country from the box.
bool countryChosen(QComboBox *box)
{
    // Index -1 means that no country is selected, which is how ListCountryExecute() leaves the
    // box.
    if (box->currentIndex() >= 0)
        return true;
    UserPrompt::information(QStringLiteral("Страна не задана!"));
    box->setFocus();
    return false;
}

} // namespace

// Sets up just the frame of the window; the fields and lists don't exist until the insides are
// built, so code that can run earlier must not touch them.
TFormCountry::TFormCountry(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormCountry"));
    setWindowTitle(QStringLiteral("Производители и страны"));
    if (TDataModule1::instance())
        setWindowIcon(TDataModule1::instance()->ILMain.icon(16));
}

// Creates the panes first, because connectCommands() connects their widgets and updateCommands()
// reads their fields. The latter leaves the add and change buttons disabled while the fields are
// blank.
void TFormCountry::buildInsides()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(createProducerPane());
    m_splitter->addWidget(createCountryPane());
    // Neither pane can be dragged shut.
    m_splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    resize(chars(this, 140), fontMetrics().height() * 34);
    // Comes after resize(), so that the halves are taken from the new width.
    m_splitter->setSizes({width() / 2, width() / 2});

    connectCommands();
    updateCommands();
}

TFormCountry::~TFormCountry() = default;

// show() passes through this virtual method, so the insides are ready before the window appears,
// whichever way it is shown. Hiding a window that was never built doesn't build it.
void TFormCountry::setVisible(bool visible)
{
    if (visible)
        m_insides.ensure();
    QWidget::setVisible(visible);
}

QWidget *TFormCountry::createProducerPane()
{
    auto *pane = new QWidget(this);
    ListProducers = action(this, "ListProducers", QStringLiteral("Получить список"), 0);
    AddProducer = action(this, "AddProducer", QStringLiteral("Добавить"), 1);
    UpdProducer = action(this, "UpdProducer", QStringLiteral("Изменить"), 2);
    edProducer = edit(pane, "edProducer");
    cbCountry = new QComboBox(pane);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    // A country can be picked but not typed, so a selection has an ID behind it.
    cbCountry->setEditable(false);
    edComment = edit(pane, "edComment");
    LVProducer = list(pane, "LVProducer");
    // The position of the columns matters: LVProducerDblClick() takes the comment from column 2.
    LVProducer->setColumns({
        {QStringLiteral("Производитель"), Qt::AlignLeft, chars(this, 20), 0},
        {QStringLiteral("Страна"), Qt::AlignLeft, chars(this, 19), 0},
        {QStringLiteral("Комментарий"), Qt::AlignLeft, chars(this, 20), 0},
    });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Производитель"), edProducer);
    fields->addRow(QStringLiteral("Страна"), cbCountry);
    fields->addRow(QStringLiteral("Комментарий"), edComment);
    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(actionRow(pane, {ListProducers, AddProducer, UpdProducer}));
    layout->addLayout(fields);
    // The stretch factor gives spare height to the list, while the fields keep theirs.
    layout->addWidget(LVProducer, 1);
    return pane;
}

QWidget *TFormCountry::createCountryPane()
{
    auto *pane = new QWidget(this);
    ListCountry = action(this, "ListCountry", QStringLiteral("Получить список"), 0);
    AddCountry = action(this, "AddCountry", QStringLiteral("Добавить"), 1);
    UpdCountry = action(this, "UpdCountry", QStringLiteral("Изменить"), 2);
    edCountry = edit(pane, "edCountry");
    edCountryShort = edit(pane, "edCountryShort");
    edAbbr = edit(pane, "edAbbr");
    LVCountry = list(pane, "LVCountry");
    // LVCountryDblClick() reads the short name from column 1 and the abbreviation from column 2.
    LVCountry->setColumns({
        {QStringLiteral("Наименование"), Qt::AlignLeft, chars(this, 32), 0},
        {QStringLiteral("Краткое"), Qt::AlignLeft, chars(this, 19), 0},
        {QStringLiteral("Аббр"), Qt::AlignLeft, chars(this, 6), 0},
    });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Наим. страны"), edCountry);
    fields->addRow(QStringLiteral("Наим. краткое"), edCountryShort);
    fields->addRow(QStringLiteral("Аббевиатура"), edAbbr);
    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(actionRow(pane, {ListCountry, AddCountry, UpdCountry}));
    layout->addLayout(fields);
    layout->addWidget(LVCountry, 1);
    return pane;
}

void TFormCountry::connectCommands()
{
    // One table connects the six commands, so they all run inside runGuarded().
    const QList<QPair<QAction *, void (TFormCountry::*)()>> commands = {
        {ListProducers, &TFormCountry::ListProducersExecute}, {AddProducer, &TFormCountry::AddProducerExecute},
        {UpdProducer, &TFormCountry::UpdProducerExecute},     {ListCountry, &TFormCountry::ListCountryExecute},
        {AddCountry, &TFormCountry::AddCountryExecute},       {UpdCountry, &TFormCountry::UpdCountryExecute},
    };
    for (const auto &[command, handler] : commands)
        connect(command, &QAction::triggered, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    // This signal also comes when code sets or clears the text, not just when the user types.
    connect(edProducer, &QLineEdit::textChanged, this, &TFormCountry::updateCommands);
    connect(edCountry, &QLineEdit::textChanged, this, &TFormCountry::updateCommands);
    connect(LVProducer, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            LVProducerClick(index.row());
    });
    connect(LVProducer, &TReportList::rowDoubleClicked, this,
            [this](int row) { runGuarded([this, row] { LVProducerDblClick(row); }); });
    connect(LVCountry, &TReportList::rowDoubleClicked, this,
            [this](int row) { runGuarded([this, row] { LVCountryDblClick(row); }); });
    // A key press sends no click signal, so the click handler is called first. Otherwise the next
    // listing would select the producer clicked earlier, not the one opened with Enter.
    onEnter(LVProducer, this, [this](int row) {
        LVProducerClick(row);
        LVProducerDblClick(row);
    });
    onEnter(LVCountry, this, [this](int row) { LVCountryDblClick(row); });
}

// A blank name is no name; "Изменить" needs a record loaded by a double click as well, or it would
// rename whatever record was loaded before the fields were emptied.
void TFormCountry::updateCommands()
{
    const bool producerNamed = !edProducer->text().trimmed().isEmpty();
    AddProducer->setEnabled(producerNamed);
    // An ID of 0 means that no record is loaded: typing a new name enables "Добавить" but leaves
    // "Изменить" off.
    UpdProducer->setEnabled(producerNamed && EditedProducerID > 0);
    const bool countryNamed = !edCountry->text().trimmed().isEmpty();
    AddCountry->setEnabled(countryNamed);
    UpdCountry->setEnabled(countryNamed && EditedCountryID > 0);
}

void TFormCountry::clearFields()
{
    for (QLineEdit *e : {edProducer, edComment, edCountry, edCountryShort, edAbbr})
        e->clear();
    EditedProducerID = 0;
    EditedCountryID = 0;
    // Needed although clearing emits textChanged: those signals arrive while the old IDs are still
    // set, and a field that was already empty sends none.
    updateCommands();
}

void TFormCountry::showWindow()
{
    // Its size, for placing it, comes with the insides.
    m_insides.ensure();
    ReferenceList::showInFront(this, m_placed);
}

void TFormCountry::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Coming back from the task bar is no new showing.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// Starts a showing afresh. The connection string must be set before the two listings, since
// forgetSession() takes it away from the command.
void TFormCountry::FormShow()
{
    clearFields();
    m_command.setConnectionString(SessionState.ConnectionString);
    ListProducersExecute();
    ListCountryExecute();
}

void TFormCountry::forgetSession()
{
    hide();
    // These members exist without the insides, so they are reset before the early return below.
    LastClickedProducerID = 0;
    m_producerCountry.clear();
    m_command.setConnectionString(QString());
    // Never built: nothing was shown that could be forgotten.
    if (!m_insides.built())
        return;
    clearFields();
    LVProducer->clear();
    LVCountry->clear();
    cbCountry->clear();
}

void TFormCountry::ListProducersExecute()
{
    // A producer whose country row is missing is listed with an empty country, so it can be found
    // and given one.
    m_command.setCommandText(
        QStringLiteral("SELECT [Производители].NAMED,[Страны].NAMED_SHORT,[Производители].DESCRIPTION,"
                       "[Производители].ID,[Производители].ID_COUNTRY FROM [Производители] LEFT JOIN [Страны] "
                       "ON [Производители].ID_COUNTRY = [Страны].ID ORDER BY [Производители].NAMED;"));
    m_command.open(m_rows);
    // The country IDs are gathered apart and replace m_producerCountry after the list is filled,
    // so an error part way leaves the old map whole.
    QHash<int, int> countries;
    LVProducer->beginFill();
    try {
        for (; !m_rows.eof(); m_rows.next()) {
            // The fields go by their position in the SELECT: 0 name, 1 short country name, 2
            // comment, 3 producer ID, 4 country ID. The last is not shown but kept for
            // LVProducerDblClick().
            const int id = m_rows.field(3).asInteger();
            LVProducer->appendRow(m_rows.field(0).asString(), {m_rows.field(1).asString(), m_rows.field(2).asString()},
                                  id);
            countries.insert(id, m_rows.field(4).asInteger());
        }
    } catch (...) {
        // Ends the fill and frees the shared record set before the error goes on.
        LVProducer->cancelFill();
        m_rows.close();
        throw;
    }
    LVProducer->endFill();
    m_rows.close();
    m_producerCountry = countries;
    // The row is found again by ID, because the list is sorted by name: a producer with ID 7 in
    // row 3 may be in row 0 after a new name, and is still the one selected. If none was clicked
    // or it is gone, the selection is left alone.
    const int row = LVProducer->findRowById(LastClickedProducerID);
    if (LastClickedProducerID > 0 && row >= 0) {
        LVProducer->selectRow(row);
        LVProducer->scrollToRow(row);
    }
}

// Fills both the country list and the country box of the producer pane from one query. The box
// shows short names but follows the order of the full ones.
void TFormCountry::ListCountryExecute()
{
    m_command.setCommandText(QStringLiteral("SELECT * FROM [Страны] ORDER BY NAMED;"));
    m_command.open(m_rows);
    // Collected during the fill so that the box is touched only once all rows have been read;
    // after an error it keeps its entries.
    QList<QPair<QString, int>> shortNames;
    LVCountry->beginFill();
    try {
        for (; !m_rows.eof(); m_rows.next()) {
            const int id = m_rows.field(QStringLiteral("ID")).asInteger();
            const QString shortName = m_rows.field(QStringLiteral("NAMED_SHORT")).asString();
            LVCountry->appendRow(m_rows.field(QStringLiteral("NAMED")).asString(),
                                 {shortName, m_rows.field(QStringLiteral("ABR")).asString()}, id);
            shortNames.append({shortName, id});
        }
    } catch (...) {
        LVCountry->cancelFill();
        m_rows.close();
        throw;
    }
    LVCountry->endFill();
    m_rows.close();
    cbCountry->clear();
    for (const auto &[name, id] : shortNames)
        cbCountry->addItem(name, id);
    // Qt selects the first item added to an empty box. Without this line a producer could be
    // stored with that country though nobody chose it.
    cbCountry->setCurrentIndex(-1);
}

void TFormCountry::LVProducerClick(int row)
{
    // The ID is kept, not the row, as rows move when the list is read again.
    LastClickedProducerID = LVProducer->rowId(row);
}

// Loads a producer for changing, from the list and the country map without a query.
void TFormCountry::LVProducerDblClick(int row)
{
    if (row < 0 || row >= LVProducer->rowCount())
        return;
    const int id = LVProducer->rowId(row);
    edProducer->setText(LVProducer->caption(row));
    edComment->setText(LVProducer->cellText(row, 2));
    // By the country's ID: two countries may share a short name, or have none. A producer whose
    // country is gone gets none selected, so "Изменить" asks for one.
    cbCountry->setCurrentIndex(IndexOfObject(cbCountry, m_producerCountry.value(id)));
    // Setting the texts above has already run updateCommands() with the previous ID, so it is
    // called again once the new one is in place.
    EditedProducerID = id;
    updateCommands();
}

// Takes all three texts from the row. UpdCountryExecute() writes all three back, so a field the
// user leaves alone keeps its value.
void TFormCountry::LVCountryDblClick(int row)
{
    if (row < 0 || row >= LVCountry->rowCount())
        return;
    edCountry->setText(LVCountry->caption(row));
    edCountryShort->setText(LVCountry->cellText(row, 1));
    edAbbr->setText(LVCountry->cellText(row, 2));
    EditedCountryID = LVCountry->rowId(row);
    updateCommands();
}

// The duplicate check: the name without its blanks against every listed name, letter case counting;
// a change leaves its own record out.
bool TFormCountry::producerAcceptable(int exceptId)
{
    // Adding passes 0, a change the record's own ID: saving record 7 under its present name
    // passes, but the same name on record 9 stops it with a message.
    if (rowNamed(LVProducer, edProducer->text().trimmed(), exceptId) >= 0) {
        UserPrompt::information(alreadyExists(QStringLiteral("Производитель"), edProducer->text()));
        return false;
    }
    return true;
}

// Compares the full name alone; short names and abbreviations may repeat.
bool TFormCountry::countryAcceptable(int exceptId)
{
    if (rowNamed(LVCountry, edCountry->text().trimmed(), exceptId) >= 0) {
        UserPrompt::information(alreadyExists(QStringLiteral("Страна"), edCountry->text()));
        return false;
    }
    return true;
}

void TFormCountry::AddProducerExecute()
{
    // The tests run from left to right and stop at the first that fails, so the user sees one
    // message at most. A blank name ends without any.
    if (edProducer->text().trimmed().isEmpty() || !producerAcceptable(0) || !countryChosen(cbCountry))
        return;
    // The country ID is a number and goes straight into the text. Name and comment are passed as
    // parameters, so a quote mark in them can't break the statement.
    m_command.setCommandText(
        QStringLiteral("INSERT INTO [Производители] (NAMED, ID_COUNTRY, DESCRIPTION) VALUES (?, ") +
        QString::number(cbCountry->currentData().toInt()) + QStringLiteral(", ?);"));
    // Parameters are added in the order of the question marks: the name, then the comment.
    m_command.addParameter(edProducer->text().trimmed());
    m_command.addParameter(edComment->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    // The fields keep their text. Once the new name is listed, pressing "Добавить" again stops at
    // the duplicate check.
    ListProducersExecute();
}

void TFormCountry::UpdProducerExecute()
{
    // Repeats the conditions of updateCommands(), so the method holds even when called by other
    // means than the button.
    if (EditedProducerID <= 0 || edProducer->text().trimmed().isEmpty())
        return;
    if (!countryChosen(cbCountry) || !producerAcceptable(EditedProducerID))
        return;
    // The two question marks stand on either side of the country ID; the name still comes first
    // and the comment second.
    m_command.setCommandText(QStringLiteral("UPDATE [Производители] SET NAMED = ?, ID_COUNTRY = ") +
                             QString::number(cbCountry->currentData().toInt()) +
                             QStringLiteral(", DESCRIPTION = ? WHERE ID = ") + QString::number(EditedProducerID) +
                             u';');
    m_command.addParameter(edProducer->text().trimmed());
    m_command.addParameter(edComment->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    // EditedProducerID stays set, so a further correction goes to the same record.
    ListProducersExecute();
}

void TFormCountry::AddCountryExecute()
{
    if (edCountry->text().trimmed().isEmpty() || !countryAcceptable(0))
        return;
    m_command.setCommandText(QStringLiteral("INSERT INTO [Страны] (NAMED, NAMED_SHORT, ABR) VALUES (?, ?, ?);"));
    // The order of the fields is that of the columns in the statement: NAMED, NAMED_SHORT, ABR.
    for (const QLineEdit *e : {edCountry, edCountryShort, edAbbr})
        m_command.addParameter(e->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    // Also refills the country box, so the new country can be given to a producer at once; a
    // country selected there before has to be chosen again.
    ListCountryExecute();
}

void TFormCountry::UpdCountryExecute()
{
    // The ID is tested first, so the duplicate message can't appear when no country is loaded.
    if (EditedCountryID <= 0 || edCountry->text().trimmed().isEmpty() || !countryAcceptable(EditedCountryID))
        return;
    m_command.setCommandText(QStringLiteral("UPDATE [Страны] SET NAMED = ?, NAMED_SHORT = ?, ABR = ? WHERE ID = ") +
                             QString::number(EditedCountryID) + u';');
    // Same order as the SET list; the record's ID is already part of the text and takes no
    // parameter.
    for (const QLineEdit *e : {edCountry, edCountryShort, edAbbr})
        m_command.addParameter(e->text().trimmed());
    m_command.execute();
    pauseWithEvents(1500);
    ListCountryExecute();
}
