#pragma once

#include <QDialog>

class LinkLabel;
class QLabel;
class QPushButton;

// "О программе": the program's picture and name, its version read from the program file, and links
// to the maker's support address and web site. Created at start-up, shown modally with showModal().
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // The maker's addresses the two links open.
    static QString supportEmail() { return QStringLiteral("tarvin@kelmar.example"); }
    static QString webSite() { return QStringLiteral("https://kelmar.example/tarvin/"); }

    QLabel *imgPicture = nullptr;
    QLabel *lbName = nullptr;
    QLabel *lbNameShadow = nullptr;
    QLabel *lbMaker = nullptr;
    QLabel *lbVersionCaption = nullptr; // "версия :"
    QLabel *VersionInfo = nullptr;
    QLabel *lbSiteCaption = nullptr; // "www site :"
    LinkLabel *lbSiteLink = nullptr;
    QLabel *lbMailCaption = nullptr; // "e-mail :"
    LinkLabel *lbMailLink = nullptr;
    QPushButton *btClose = nullptr;

    // Reads the version again, then runs the modal loop.
    int showModal();

    void FormShow();
    void lbMailLinkClick();
    void lbSiteLinkClick();

private:
    QWidget *createPicture();
};
