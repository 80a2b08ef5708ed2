#pragma once

#include "controls/lazy_insides.h"

#include <QByteArray>
#include <QFrame>
#include <QPixmap>

// The main window's logo: the gear and the program's line in bold under it, in a raised frame.
// The panel as drawn is kept between runs in the picture cache (IconCache::storeKeyed) under a key
// of all its pixels depend on: fonts and their configuration, colours, style, screen, the program
// file. A start with a kept picture of the same key draws that and builds no labels, so it loads no
// bold font and lays out no text; otherwise, and as soon as its font, palette, style or screen
// changes, the panel is its labels as before.
class LogoPanel : public QFrame
{
public:
    explicit LogoPanel(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether it shows the kept picture (no labels built).
    bool showsKeptPicture() const { return !m_kept.isNull(); }
    // What the kept picture depends on, as this panel is now.
    QByteArray pictureKey() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLabels();
    void dropKeptPicture();

    LazyInsides m_labels;
    QPixmap m_kept;
    bool m_keepWhenShown = false;
};
