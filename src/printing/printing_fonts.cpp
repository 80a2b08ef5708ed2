/*
 * Turns a requested font family into an installed one that can write Cyrillic, and builds fonts
 * from it. availableFontFamily tries the name itself, then a serif or sans list in order, then the
 * first installed family with Cyrillic, and at last gives the request back unchanged. The answer
 * is cached under the name asked for.
 */
#include "printing_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

// "Nimbus Roman [urw]" is the family "Nimbus Roman" of one foundry.
QString bareFamily(const QString &listed)
{
    const int bracket = listed.indexOf(QStringLiteral(" ["));
    return bracket < 0 ? listed : listed.left(bracket);
}

// Compares whole names, ignoring case and foundry, and returns the installed spelling, or an empty
// string when no match has Cyrillic. The script test uses the listed name with its foundry,
// because two foundries' versions of a family can differ in it.
QString installedWithCyrillic(const QString &family)
{
    for (const QString &listed : QFontDatabase::families()) {
        if (bareFamily(listed).compare(family, Qt::CaseInsensitive) == 0 &&
            QFontDatabase::writingSystems(listed).contains(QFontDatabase::Cyrillic))
            return bareFamily(listed);
    }
    return {};
}

QStringList substitutesFor(const QString &requested)
{
    const QString r = requested.toLower();
    static const QStringList serif = {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                      QStringLiteral("Tinos"),           QStringLiteral("PT Serif"),
                                      QStringLiteral("Nimbus Roman"),    QStringLiteral("DejaVu Serif"),
                                      QStringLiteral("Noto Serif"),      QStringLiteral("FreeSerif")};
    static const QStringList sans = {QStringLiteral("Arial"),       QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Arimo"),       QStringLiteral("PT Sans"),
                                     QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                                     QStringLiteral("Noto Sans"),   QStringLiteral("FreeSans")};
    // "MS Sans Serif" goes to the sans list because "sans" is found first; "MS Serif" matches
    // nothing here and gets the serif list, as does a name of no known kind.
    if (r.contains(QStringLiteral("sans")) || r.contains(QStringLiteral("helv")) ||
        r.contains(QStringLiteral("arial")) || r.contains(QStringLiteral("tahoma")) ||
        r.contains(QStringLiteral("verdana")))
        return sans;
    return serif;
}

} // namespace

QString availableFontFamily(const QString &requested)
{
    // Lives as long as the program, so a font installed later is not noticed for a name already
    // asked. There is no lock: calls must not overlap between threads.
    static QHash<QString, QString> cache;
    const auto hit = cache.constFind(requested);
    if (hit != cache.constEnd())
        return *hit;

    QString found = installedWithCyrillic(requested);
    if (found.isEmpty()) {
        for (const QString &candidate : substitutesFor(requested)) {
            found = installedWithCyrillic(candidate);
            if (!found.isEmpty())
                break;
        }
    }
    if (found.isEmpty()) {
        for (const QString &listed : QFontDatabase::families()) {
            if (QFontDatabase::writingSystems(listed).contains(QFontDatabase::Cyrillic)) {
                found = bareFamily(listed);
                break;
            }
        }
    }
    if (found.isEmpty())
        found = requested;
    cache.insert(requested, found);
    return found;
}

QFont printingFont(const QString &requested, int pointSize)
{
    QFont font(availableFontFamily(requested));
    // Zero or a negative size, such as the default -1, takes the application font's size.
    font.setPointSize(pointSize > 0 ? pointSize : QApplication::font().pointSize());
    return font;
}
