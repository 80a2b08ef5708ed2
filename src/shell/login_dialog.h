#pragma once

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
// start-up and reused for every login; it keeps its fields between logins but the passwords.
class TFLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);

    QGroupBox *gbAccess = nullptr;
    QLineEdit *edLogin = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edPassword_new = nullptr;
    QComboBox *cbProvider = nullptr;
    QComboBox *cbDSN = nullptr;
    QCheckBox *cbNew = nullptr;
    QGroupBox *gbNew = nullptr;
    QLineEdit *edDSN = nullptr;
    QCheckBox *cbDropDSN = nullptr;
    QLineEdit *edPath = nullptr;
    QToolButton *sbGetDB = nullptr;
    QLineEdit *edMaxBufferSize = nullptr;
    QLineEdit *edPageTimeout = nullptr;
    QLineEdit *edMaxScanRows = nullptr;
    QLineEdit *edThreads = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
    QCheckBox *cbConnectionString = nullptr;
    QLineEdit *edConnectionString = nullptr;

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
    // The layouts of both forms, noted once before the first showing.
    void layOutOnce();
    QString connectionStringFor(const QString &dsn) const;
    // Collapsed: the buttons beside the check box and the new data source's part hidden;
    // expanded: that part in view and the buttons at the bottom.
    void placeButtons(bool expanded);

    QHBoxLayout *m_collapsedRow = nullptr;
    QHBoxLayout *m_expandedRow = nullptr;
    QWidget *m_buttons = nullptr;
    bool m_laidOut = false;
};
