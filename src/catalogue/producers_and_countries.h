#pragma once

#include "controls/lazy_insides.h"
#include "data/connection/db_command.h"

#include <QHash>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QSplitter;
class TReportList;

// "Производители и страны": the producers of parts with their country and a comment, and the
// countries with their full and short names and abbreviation. Records are added and changed, never
// deleted. Created at start-up; shown without blocking the frame; a new session hides it.
class TFormCountry : public QWidget
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormCountry(QWidget *parent = nullptr);
    ~TFormCountry() override;

    LazyPart<QAction> ListProducers{m_insides};
    LazyPart<QAction> AddProducer{m_insides};
    LazyPart<QAction> UpdProducer{m_insides};
    LazyPart<QLineEdit> edProducer{m_insides};
    LazyPart<QComboBox> cbCountry{m_insides};
    LazyPart<QLineEdit> edComment{m_insides};
    LazyPart<TReportList> LVProducer{m_insides};

    LazyPart<QAction> ListCountry{m_insides};
    LazyPart<QAction> AddCountry{m_insides};
    LazyPart<QAction> UpdCountry{m_insides};
    LazyPart<QLineEdit> edCountry{m_insides};
    LazyPart<QLineEdit> edCountryShort{m_insides};
    LazyPart<QLineEdit> edAbbr{m_insides};
    LazyPart<TReportList> LVCountry{m_insides};

    // The records loaded into the fields by a double click (0: none, "Изменить" is disabled), and
    // the producer row the list selects again after each listing.
    int EditedProducerID = 0;
    int EditedCountryID = 0;
    int LastClickedProducerID = 0;

    // The command "Список стран производителей": shows the window, or brings it to the front.
    void showWindow();
    // A new session: hidden, fields and lists empty, nothing loaded; the next showing reads the
    // session's database.
    void forgetSession();

    void FormShow();
    void ListProducersExecute();
    // Fills the country list and the country box from one reading.
    void ListCountryExecute();
    void AddProducerExecute();
    void AddCountryExecute();
    void UpdProducerExecute();
    void UpdCountryExecute();
    void LVProducerClick(int row);
    void LVProducerDblClick(int row);
    void LVCountryDblClick(int row);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The panes, their lists and commands: when first shown or used, not at start-up.
    void buildInsides();
    QWidget *createProducerPane();
    QWidget *createCountryPane();
    void connectCommands();
    void updateCommands();
    void clearFields();
    bool producerAcceptable(int exceptId);
    bool countryAcceptable(int exceptId);

    QSplitter *m_splitter = nullptr;
    bool m_placed = false;
    // The country of each listed producer, by the producer's ID.
    QHash<int, int> m_producerCountry;
    DbCommand m_command;
    DbRecordSet m_rows;
};
