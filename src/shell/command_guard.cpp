/*
 * Turns a thrown exception into an error box and a false result; the catch clauses go from
 * specific to general, so the most exact text is shown.
 */
#include "command_guard.h"

#include "tarvin_error.h"
#include "user_prompt.h"

#include <QString>
#include <exception>

bool runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const TarvinError &e) {
        UserPrompt::error(e.message());
    } catch (const std::exception &e) {
        UserPrompt::error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        UserPrompt::error(QStringLiteral("Неизвестная ошибка. Команда прервана."));
    }
    return false;
}
