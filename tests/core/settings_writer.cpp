// A second program writing the machine's settings, for the suite that runs several at once:
//   settings_writer FILE KIND PREFIX COUNT
// KIND "text" or "number" writes values of the program's key, "widths" text values of the
// key of the column widths. It starts writing when a line arrives on standard input, so that the
// suite can let every one of them go at the same moment.
#include "core/settings_store.h"
#include "core/settings_values.h"
#include "core/tarvin_error.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    SettingsStore store(args[1]);
    const QString kind = args[2];
    const QString prefix = args[3];
    const int count = args[4].toInt();

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    input.readLine();
    try {
        for (int i = 0; i < count; ++i) {
            const QString name = prefix + QString::number(i);
            if (kind == QLatin1String("number"))
                WriteSettingInteger(&store, Settings::Key, name, true, i + 1);
            else if (kind == QLatin1String("widths"))
                WriteSettingString(&store, Settings::ColumnWidthsKey, name, true, QString::number(i * 7));
            else
                WriteSettingString(&store, Settings::Key, name, true, name + QStringLiteral(" — значение"));
        }
    } catch (const TarvinError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
