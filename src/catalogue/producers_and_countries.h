#pragma once

#include "data/db_command.h"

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
public:
    explicit TFormCountry(QWidget *parent = nullptr);
    ~TFormCountry() override;

    QAction *ListProducers = nullptr;
    QAction *AddProducer = nullptr;
    QAction *UpdProducer = nullptr;
    QLineEdit *edProducer = nullptr;
    QComboBox *cbCountry = nullptr;
    QLineEdit *edComment = nullptr;
    TReportList *LVProducer = nullptr;

    QAction *ListCountry = nullptr;
    QAction *AddCountry = nullptr;
    QAction *UpdCountry = nullptr;
    QLineEdit *edCountry = nullptr;
    QLineEdit *edCountryShort = nullptr;
    QLineEdit *edAbbr = nullptr;
    TReportList *LVCountry = nullptr;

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

protected:
    void showEvent(QShowEvent *event) override;

private:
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
