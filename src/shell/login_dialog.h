#pragma once

#include "controls/lazy_insides.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TODBCEnvironment;

// "Регистрация пользователя": the user, the password and the database of a session. Created at
// start-up and reused for every login; it keeps its fields between logins but the passwords. The
// database's password has a masked field of its own: one typed into the connection string (PWD=)
// is masked there and moves into that field when the string is left, and none is kept for the
// next login.
class TFLogin : public QDialog
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFLogin(QWidget *parent = nullptr);

    LazyPart<QGroupBox> gbAccess{m_insides};
    LazyPart<QLineEdit> edLogin{m_insides};
    LazyPart<QLineEdit> edPassword{m_insides};
    LazyPart<QLineEdit> edPassword_new{m_insides};
    LazyPart<QComboBox> cbProvider{m_insides};
    LazyPart<QComboBox> cbDSN{m_insides};
    LazyPart<QCheckBox> cbNew{m_insides};
    LazyPart<QGroupBox> gbNew{m_insides};
    LazyPart<QLineEdit> edDSN{m_insides};
    LazyPart<QCheckBox> cbDropDSN{m_insides};
    LazyPart<QLineEdit> edPath{m_insides};
    LazyPart<QToolButton> sbGetDB{m_insides};
    LazyPart<QLineEdit> edMaxBufferSize{m_insides};
    LazyPart<QLineEdit> edPageTimeout{m_insides};
    LazyPart<QLineEdit> edMaxScanRows{m_insides};
    LazyPart<QLineEdit> edThreads{m_insides};
    LazyPart<QPushButton> btOk{m_insides};
    LazyPart<QPushButton> btCancel{m_insides};
    LazyPart<QCheckBox> cbConnectionString{m_insides};
    LazyPart<QLineEdit> edConnectionString{m_insides};
    LazyPart<QLineEdit> edDbPassword{m_insides};

    TODBCEnvironment *Environment = nullptr;
    QString ResultConnectionString;
    QString PresetDSN;
    QString PresetProvider;
    // The expanded form's height and the buttons' top, noted when the dialog is first shown.
    int ExpandedHeight = 0;
    int ExpandedButtonTop = 0;

    void FormCreate();
    void FormShow();
    void cbNewClick();
    void cbDSNChange();
    void sbGetDBClick();
    // Builds ResultConnectionString; false keeps the dialog open.
    bool btOkClick();

    void setVisible(bool visible) override;

private:
    // Both forms' fields and buttons: when first shown or used, not at start-up.
    void buildInsides();
    // The layouts of both forms, noted once before the first showing.
    void layOutOnce();
    QString connectionStringFor(const QString &dsn) const;
    // The string masked while it holds a password; the password moved out of it into its field.
    void maskTheString();
    void takePasswordOutOfTheString();
    // Collapsed: the buttons beside the check box and the new data source's part hidden;
    // expanded: that part in view and the buttons at the bottom.
    void placeButtons(bool expanded);

    QHBoxLayout *m_collapsedRow = nullptr;
    QHBoxLayout *m_expandedRow = nullptr;
    QWidget *m_buttons = nullptr;
    QWidget *m_dbPasswordRow = nullptr;
    bool m_laidOut = false;
};
