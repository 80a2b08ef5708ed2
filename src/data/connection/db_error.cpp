/*
 * Builds the exceptions the connection code throws when the database fails, keeping the user's
 * message, the driver's text and the failed statement apart. The constructors pass all three
 * through maskSecrets before storing them, so a password quoted by a driver or a statement is
 * starred out. The static factories choose the wording for particular failures, and those for a
 * lost connection also set flags that tell it from an ordinary statement error.
 */
#include "db_error.h"

#include <QRegularExpression>

namespace {

QString composeMessage(const QString &message, const QString &driverText)
{
    const QString driver = driverText.trimmed();
    if (driver.isEmpty())
        return maskSecrets(message);
    return maskSecrets(message + QStringLiteral("\n") + driver);
}

// libpq words a broken connection over several indented lines and Qt adds an empty "()": one
// paragraph reads better in the box.
QString oneParagraph(QString text)
{
    // Removed before simplified(), which then also collapses the blanks left around the "()".
    text.replace(QLatin1String("()"), QString());
    return text.simplified();
}

} // namespace

DbError::DbError(const QString &message, const QString &driverText, const QString &statement)
    : TarvinError(composeMessage(message, driverText)), m_driverText(maskSecrets(driverText)),
      m_statement(maskSecrets(statement))
{
}

// The PlainMessage tag picks this overload, which leaves the driver's text out of the displayed
// message but still keeps it in m_driverText.
DbError::DbError(PlainMessage, const QString &message, const QString &driverText, const QString &statement)
    : TarvinError(maskSecrets(message)), m_driverText(maskSecrets(driverText)), m_statement(maskSecrets(statement))
{
}

DbError DbError::outOfRange(Range range, const QString &driverText, const QString &statement)
{
    const QString message =
        range == Range::WholeNumber
            ? QStringLiteral("Число вне допустимого диапазона: целые числа в базе данных — от -2 147 483 648 "
                             "до 2 147 483 647. Запрос не выполнен.")
            : QStringLiteral("Сумма вне допустимого диапазона базы данных. Запрос не выполнен.");
    return DbError(PlainMessage{}, message, driverText, statement);
}

DbError DbError::connectionLost(const QString &driverText, const QString &statement)
{
    DbError error(QStringLiteral("Связь с сервером базы данных потеряна: действие не выполнено, ничего из него не "
                                 "записано.\nПроверьте сеть и сервер и повторите действие: программа подключится "
                                 "снова."),
                  oneParagraph(driverText), statement);
    error.m_connectionLost = true;
    return error;
}

DbError DbError::commitUnanswered(const QString &driverText)
{
    // Starting from connectionLost leaves both flags set: an unanswered COMMIT counts as a lost
    // connection too.
    DbError error = connectionLost(driverText, QStringLiteral("COMMIT"));
    error.m_commitUnanswered = true;
    return error;
}

DbError DbError::stillUnreachable(const QString &description, const QString &driverText)
{
    DbError error(QStringLiteral("Нет связи с сервером базы данных %1: действие не выполнено.\nПроверьте сеть и "
                                 "сервер и повторите действие, когда связь восстановится.")
                      .arg(description),
                  oneParagraph(driverText));
    error.m_connectionLost = true;
    return error;
}

QString maskSecrets(const QString &text)
{
    // PWD=secret; Password={se;cret}; password=secret (libpq) — the value runs to ';', a blank or the end,
    // or is the whole braced or quoted part.
    static const QRegularExpression secret(
        QStringLiteral(R"((\b(?:pwd|password|passwd)\s*=\s*)(\{[^}]*\}?|'[^']*'?|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    // Group 1 puts the key back, so "PWD=abc;UID=x" becomes "PWD=***;UID=x".
    masked.replace(secret, QStringLiteral("\\1***"));
    return masked;
}
