#include "startup.h"

#include "data_module.h"
#include "main_window.h"
#include "widget_prompt.h"

#include <QApplication>
#include <QIcon>

namespace {
WidgetPromptBackend g_prompt;
}

void prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Тарвин"));
    QApplication::setApplicationDisplayName(QStringLiteral("Тарвин"));
    QApplication::setOrganizationName(QStringLiteral("Kelmar"));
    // A bare X server has no theme of its own; the scripts install Tango.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    QIcon::setFallbackThemeName(QStringLiteral("Tango"));
    UserPrompt::setBackend(&g_prompt);
}

int runTarvin(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication();

    // The windows of the run, in their order; all but the main window stay hidden until used.
    // The main window creates the data module first thing, as its commands take their images from it.
    TFMainPro main;
    main.show();
    return app.exec();
}
