#include "command_guard.h"

#include "progress.h"
#include "tarvin_error.h"
#include "user_prompt.h"

#include <QString>
#include <exception>

QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const TarvinError *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

bool runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Progress::Cancelled &) {
        // The user stopped the work and it undid itself: no box to tell what they know.
    } catch (const std::exception &e) {
        UserPrompt::error(errorText(e));
    } catch (...) {
        UserPrompt::error(QStringLiteral("Неизвестная ошибка. Команда прервана."));
    }
    return false;
}
