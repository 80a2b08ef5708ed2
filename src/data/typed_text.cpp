/*
 * Refuses text that holds a control character other than tab or line breaks. checkTypedText throws
 * at the first one, and the error then scans the text again to name its code and show it.
 */
#include "typed_text.h"

namespace {

bool isRefused(QChar c)
{
    // These three are control characters by category too, so they must be let through before the
    // test below.
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c.category() == QChar::Other_Control;
}

// The text as the message shows it: each control character as its picture (␀ for NUL), and no
// longer than a message line.
QString shown(const QString &text)
{
    constexpr int MaxShown = 60;
    QString out;
    for (QChar c : text.left(MaxShown)) {
        // Code 0x1f becomes U+241F. Tabs and line breaks, though accepted, are drawn as well,
        // which keeps the message on one line.
        if (c.unicode() < 0x20)
            out += QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            out += QChar(0x2421);
        else if (isRefused(c))
            out += QChar(0xfffd);
        else
            out += c;
    }
    if (text.size() > MaxShown)
        out += u'…';
    return out;
}

QString refusal(const QString &text)
{
    ushort code = 0;
    for (QChar c : text) {
        if (isRefused(c)) {
            code = c.unicode();
            break;
        }
    }
    return QStringLiteral("В тексте «") + shown(text) + QStringLiteral("» есть управляющий символ с кодом ") +
           QString::number(code) +
           QStringLiteral(": в названии или номере ему не место. Уберите его из текста и повторите.");
}

} // namespace

TypedTextError::TypedTextError(const QString &text) : TarvinError(refusal(text)) {}

void checkTypedText(const QString &text)
{
    for (QChar c : text)
        if (isRefused(c))
            throw TypedTextError(text);
}
