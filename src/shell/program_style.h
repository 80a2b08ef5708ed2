#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// Qt's Fusion style with the arrows of the menu bar's and the tool bars' extension buttons given
// as icons read when first painted (file_icon.h): Fusion builds them from Qt's files for every
// menu bar and tool bar, and its first reading loaded every image plugin at start. They look the
// same; everything else is Fusion's.
class ProgramStyle : public QProxyStyle
{
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QHash<int, QIcon> m_extensionArrows;
};

// Puts ProgramStyle in place of Fusion; another style (-style ИМЯ) stays as it is.
void useProgramStyle();
