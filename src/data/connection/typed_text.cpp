#include "typed_text.h"

namespace {

bool isRefused(QChar c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c.category() == QChar::Other_Control;
}

// The text as the message shows it: each control character as the replacement mark (fonts have
// no picture of NUL), and no longer than a message line.
QString shown(const QString &text)
{
    constexpr int MaxShown = 60;
    QString out;
    for (QChar c : text.left(MaxShown))
        out += isRefused(c) ? QChar(QChar::ReplacementCharacter) : c;
    if (text.size() > MaxShown)
        out += u'…';
    return out;
}

QString refusal(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() - 1 && !isRefused(text.at(at)))
        ++at;
    return QStringLiteral("В тексте «") + shown(text) + QStringLiteral("» знак № ") + QString::number(at + 1) +
           QStringLiteral(" — управляющий символ (код ") + QString::number(text.at(at).unicode()) +
           QStringLiteral("): в названии или номере ему не место. Уберите его и повторите.");
}

} // namespace

TypedTextError::TypedTextError(const QString &text) : TarvinError(refusal(text)) {}

void checkTypedText(const QString &text)
{
    for (QChar c : text)
        if (isRefused(c))
            throw TypedTextError(text);
}
