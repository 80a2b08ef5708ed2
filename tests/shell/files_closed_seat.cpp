// A workstation on a SQLite file, as a program of its own: it makes the database shop.db in the
// folder given, opens a session on it, shows every kind of file dialog the program has on that
// folder (saving, opening, the print dialog with its own file chooser), each closed by itself
// after a while, and prints "shown". Then each line "sell" on its input sells one piece of an
// article in one transaction and prints "sold".

#include "core/session_state.h"
#include "core/user_prompt.h"
#include "data/connection/db_command.h"
#include "data/connection/db_connection.h"
#include "data/schema/schema.h"
#include "data/stock/money.h"
#include "data/stock/stock_ops.h"
#include "goods_fixture.h"
#include "shell/widget_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Closes each modal dialog a while after it appears, long enough for its folder to be listed and
// its files' icons looked up. A print dialog first has its file chooser opened.
class DialogCloser : public QObject
{
public:
    DialogCloser()
    {
        m_clock.start();
        connect(&m_tick, &QTimer::timeout, this, &DialogCloser::tick);
        m_tick.start(50);
    }

private:
    void tick()
    {
        // A dialog is known by a mark of its own: the next one may be built where the last one was.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!dialog->property("shownSince").isValid()) {
            dialog->setProperty("shownSince", m_clock.elapsed());
            return;
        }
        if (m_clock.elapsed() - dialog->property("shownSince").toLongLong() < 1000)
            return;
        if (dialog->inherits("QPrintDialog") && !dialog->property("browsed").toBool()) {
            dialog->setProperty("browsed", true);
            if (auto *browse = dialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"))) {
                QMetaObject::invokeMethod(browse, &QAbstractButton::click, Qt::QueuedConnection);
                return;
            }
        }
        dialog->reject();
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: files_closed_seat FOLDER\n");
        return 2;
    }
    const QString folder = args[1];
    WidgetPromptBackend prompts;
    UserPrompt::setBackend(&prompts);
    int status = 0;
    try {
        const QString cs = createSqliteDatabase(QDir(folder).filePath(QStringLiteral("shop.db")), false);
        SessionState.ConnectionString = cs;
        SessionState.CurrentConnection = sessionConnection(cs);
        DbCommand command(cs);
        DbRecordSet rows;
        for (const QString &sql : GoodsFixture::statements()) {
            command.setCommandText(sql);
            command.execute();
        }

        DialogCloser closer;
        UserPrompt::saveFileName(QStringLiteral("Сохранить как"), folder, QStringLiteral("CSV (*.csv)"),
                                 QStringLiteral("csv"));
        UserPrompt::openFileName(QStringLiteral("Файл БД"), folder, QStringLiteral("Все файлы (*)"));
        // The print dialog lists the home folder.
        qputenv("HOME", QFile::encodeName(folder));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        UserPrompt::setupPrinter(printer.get());
        std::printf("shown\n");
        std::fflush(stdout);

        for (std::string line; std::getline(std::cin, line);) {
            if (line != "sell")
                continue;
            DbTransaction transaction(*SessionState.CurrentConnection);
            if (!SellGoods(command, rows, GoodsFixture::Alpha, 1, Money::fromUnits(25050), QDate(2024, 3, 1)))
                throw std::runtime_error("not in stock");
            transaction.commit();
            std::printf("sold\n");
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    UserPrompt::setBackend(nullptr);
    SessionState = SessionStateData();
    return status;
}
