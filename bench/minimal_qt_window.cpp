// The reference of bench_startup: a minimal Qt Widgets program of the main window's shape (a menu
// bar with a few menus, a central widget, a status bar), shown. With TARVIN_EXIT_WHEN_SHOWN=1 it
// ends as the program does: "shown" on standard output after the window's first paint, then quit.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {

class Window : public QMainWindow
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_painted && qEnvironmentVariableIntValue("TARVIN_EXIT_WHEN_SHOWN") == 1) {
            m_painted = true;
            QTimer::singleShot(0, this, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QMainWindow::event(e);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Минимальное окно"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Открыть"));
    file->addSeparator();
    file->addAction(QStringLiteral("Выход"), &window, &QWidget::close);
    window.menuBar()->addMenu(QStringLiteral("Окна"))->addAction(QStringLiteral("Каскад"));
    window.menuBar()->addMenu(QStringLiteral("О программе"))->addAction(QStringLiteral("Об авторе..."));
    window.setCentralWidget(new QLabel(QStringLiteral("Окно"), &window));
    window.statusBar()->showMessage(QStringLiteral("Готово"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
