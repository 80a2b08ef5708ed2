#include "cut_off_texts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {

QString describe(const QWidget *w, const QString &text, const QString &fault)
{
    return QStringLiteral("%1 \"%2\": %3")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), text,
             fault);
}

QString captionOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return {};
}

} // namespace

QStringList cutOffTexts(QWidget *window)
{
    QStringList faults;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        const QString text = captionOf(w);
        // Past the edge of its parent: partly out of view whatever it shows. What a scroll area
        // holds may be larger than its view: that is what the scroll bars are for.
        QWidget *parent = w->parentWidget();
        const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
        const bool scrolled = area && area->viewport() == parent;
        if (parent && !scrolled && !parent->rect().contains(w->geometry()))
            faults << describe(w, text, QStringLiteral("reaches past the edge of %1").arg(parent->objectName()));
        // A drop-down list shows its chosen entry in its field.
        if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && !combo->currentText().isEmpty()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
            if (field.width() < needed)
                faults << describe(
                    w, combo->currentText(),
                    QStringLiteral("%1 of %2 wide shown").arg(QString::number(field.width()), QString::number(needed)));
        }
        if (text.isEmpty())
            continue;
        const auto *label = qobject_cast<const QLabel *>(w);
        if (label && label->wordWrap())
            continue;
        // A label or a button in a layout never gets less than its text needs; fixed geometry can.
        const QSize needed = qobject_cast<const QGroupBox *>(w) ? w->minimumSizeHint() : w->sizeHint();
        if (w->width() < needed.width() || w->height() < needed.height())
            faults << describe(w, text,
                               QStringLiteral("%1×%2 of %3×%4 shown")
                                   .arg(QString::number(w->width()), QString::number(w->height()),
                                        QString::number(needed.width()), QString::number(needed.height())));
    }
    return faults;
}
