#pragma once

#include "controls/lazy_insides.h"

#include <QDialog>

class LinkLabel;
class QLabel;
class QPushButton;

// "О программе": the program's picture and name, its version read from the program file, and links
// to the maker's support address and web site. Created at start-up, shown modally with showModal().
class TFormAbout : public QDialog
{
    Q_OBJECT
    // Before the parts below: reaching one builds the insides.
    LazyInsides m_insides{[this] { buildInsides(); }};

public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // The maker's addresses the two links open.
    static QString supportEmail() { return QStringLiteral("tarvin@kelmar.example"); }
    static QString webSite() { return QStringLiteral("https://kelmar.example/tarvin/"); }

    LazyPart<QLabel> imgPicture{m_insides};
    LazyPart<QLabel> lbName{m_insides};
    LazyPart<QLabel> lbNameShadow{m_insides};
    LazyPart<QLabel> lbMaker{m_insides};
    LazyPart<QLabel> lbVersionCaption{m_insides}; // "версия :"
    LazyPart<QLabel> VersionInfo{m_insides};
    LazyPart<QLabel> lbSiteCaption{m_insides}; // "www site :"
    LazyPart<LinkLabel> lbSiteLink{m_insides};
    LazyPart<QLabel> lbMailCaption{m_insides}; // "e-mail :"
    LazyPart<LinkLabel> lbMailLink{m_insides};
    LazyPart<QPushButton> btClose{m_insides};

    // Reads the version again, then runs the modal loop.
    int showModal();

    void FormShow();
    void lbMailLinkClick();
    void lbSiteLinkClick();

    void setVisible(bool visible) override;

private:
    // The picture, the texts and the links: when first shown, not at start-up.
    void buildInsides();
    QWidget *createPicture();
};
