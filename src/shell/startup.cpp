#include "startup.h"

#include "catalogue/category_tree_editing.h"
#include "catalogue/goods_list.h"
#include "catalogue/goods_list_all.h"
#include "catalogue/producers_and_countries.h"
#include "catalogue/suppliers.h"
#include "catalogue/tuning.h"
#include "controls/data_module.h"
#include "controls/icon_theme.h"
#include "core/command_guard.h"
#include "core/session_state.h"
#include "core/version_info.h"
#include "exit_when_shown.h"
#include "login_dialog.h"
#include "main_window.h"
#include "movements/clear_sale.h"
#include "movements/income_list.h"
#include "movements/sale_dialog.h"
#include "movements/sale_list.h"
#include "orders/basket.h"
#include "orders/check_list_commands.h"
#include "orders/order_sheet_names.h"
#include "orders/order_sheet_window.h"
#include "printing/about_box.h"
#include "printing/form_income_print.h"
#include "printing/form_preview_tags.h"
#include "program_icon.h"
#include "program_style.h"
#include "session_login.h"
#include "widget_progress.h"
#include "widget_prompt.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

namespace {
WidgetPromptBackend g_prompt;
WidgetProgress g_progress;

// Qt's own texts (its dialogs, the parts of --help it writes) in Russian, whatever the system's language.
void installQtTranslation()
{
    static QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
}

// The program's options, in the order --help lists them.
struct ProgramOptions
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Показать эту справку и выйти.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Показать версию программы (ту же, что \"О программе\") и выйти.")};
    QCommandLineOption login{QStringLiteral("login"),
                             QStringLiteral("Сразу после запуска открыть вход (\"Сеанс\" → \"Новый сеанс\"); "
                                            "так программу запускает пункт меню.")};

    explicit ProgramOptions(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(QStringLiteral("Тарвин: учёт товара и продажи в магазине запчастей.\n"
                                                        "Настройки — в файле /var/lib/tarvin/tarvin.reg;\n"
                                                        "переменная окружения TARVIN_SETTINGS называет другой файл.\n"
                                                        "Принимаются и общие параметры Qt, например -platform ИМЯ,\n"
                                                        "-style ИМЯ, -display ДИСПЛЕЙ."));
        for (const QCommandLineOption *o : {&help, &version, &login})
            parser.addOption(*o);
    }
};

// A list window that is new each time its command runs.
void showMaximizedChild(TFMainPro *main, ChildWindow *window)
{
    if (QMdiSubWindow *frame = main->addChildWindow(window))
        frame->showMaximized();
}
} // namespace

void prepareApplication()
{
    // The application's title. No display name: the platform would append it to every caption.
    QApplication::setApplicationName(QStringLiteral("Тарвин"));
    QApplication::setOrganizationName(QStringLiteral("Kelmar"));
    useProgramStyle();
    // Before any window takes its pictures (the data module sets it again for the tests' windows).
    useProgramIconTheme();
    // Qt's own dialogs (files, fonts, printers) speak Russian too.
    installQtTranslation();
    // The picture the window system shows for every window that has none of its own.
    QApplication::setWindowIcon(programIcon());
    UserPrompt::setBackend(&g_prompt);
    Progress::setReporter(&g_progress);
}

std::unique_ptr<ProgramWindows> createProgramWindows()
{
    auto w = std::make_unique<ProgramWindows>();
    // The main window creates the data module first thing: its commands take their images from it.
    w->main = std::make_unique<TFMainPro>();
    TFMainPro *main = w->main.get();
    w->login = new TFLogin(main);
    w->tuning = new TFTuning(main);
    w->about = new TFormAbout(main);
    w->country = new TFormCountry(main);
    w->makers = new TFormMakers(main);
    w->tree = new CategoryTreeEditing(main, TreePane{main->leftPane(), main->treePaneLayout(), main->treeToolBar()},
                                      w->tuning);
    w->tree->createGoodsListWindow = [] { return new TFormGoodsList(); };
    w->session = new SessionLogin(main, w->login, w->tree);
    // The run's dialogs in their order: sale, price tags (with their template), list preview.
    w->sale = new TFormSale(main);
    w->tagPreview = new TFormPreView(main);
    w->listPreview = new TFormIncomePrint(main);
    w->clearSale = new TFormClearSale(main);

    CategoryTreeEditing *tree = w->tree;
    SessionLogin *session = w->session;
    main->onNodeMessage = [tree](int code, int parentId, int nodeId, const QString &name) {
        tree->nodeMessage(code, parentId, nodeId, name);
    };
    main->onNotification = [session](int code, int argument) { session->handleNotification(code, argument); };
    main->takeCommand(main->IncomeList, [main] { TFormIncomeList::openIn(*main); });
    QObject::connect(main->ALogin, &QAction::triggered, session,
                     [session] { runGuarded([session] { session->ALoginExecute(); }); });

    TFormAbout *about = w->about;
    TFormCountry *country = w->country;
    TFormMakers *makers = w->makers;
    main->takeCommand(main->AboutAuthor, [about] { about->showModal(); });
    main->takeCommand(main->AddProducer, [country] { country->showWindow(); });
    main->takeCommand(main->Makers, [makers] { makers->showWindow(); });
    TFormClearSale *clearSale = w->clearSale;
    main->takeCommand(main->ClearSale, [clearSale] { clearSale->ClearSaleExecute(); });
    main->takeCommand(main->ListGoodsAll, [main] { showMaximizedChild(main, new TFormGoodsListAll); });
    main->takeCommand(main->ListSale, [main] { showMaximizedChild(main, new TFormSaleList); });
    main->takeCommand(main->OrderList, [main] { TFormOrderList::openIn(*main); });
    main->takeCommand(main->EditListOfList, [main] { TFormEditList::showIn(*main); });
    main->takeCommand(main->ShowBasket, [main] { TFormBasket::ShowBasketExecute(*main); });
    main->takeCommand(main->NewCheck, [] { NewCheckExecute(); });
    main->takeCommand(main->ListCheck, [main] { ListCheckExecute(*main); });
    // They are no child windows: a new login would otherwise leave them open on the old database.
    QObject::connect(session, &SessionLogin::sessionClosing, country, &TFormCountry::forgetSession);
    QObject::connect(session, &SessionLogin::sessionClosing, makers, &TFormMakers::forgetSession);
    return w;
}

int runTarvin(int argc, char **argv)
{
    // --help and --version need no window system: they are answered before the GUI exists. Qt's
    // own options are still among the arguments here, so errors wait for the second reading.
    {
        QStringList given;
        for (int i = 0; i < argc; ++i)
            given << QString::fromLocal8Bit(argv[i]);
        QCommandLineParser parser;
        const ProgramOptions options(parser);
        parser.parse(given);
        if (parser.isSet(options.help) || parser.isSet(options.version)) {
            QCoreApplication app(argc, argv);
            installQtTranslation();
            const QString text = parser.isSet(options.help) ? parser.helpText() : programFileVersion() + u'\n';
            std::fputs(text.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The session's connection lives in a static; closing it needs Qt SQL's registry of
    // connections, which does not outlive the application. After the windows (they hold it
    // too), before the application.
    const auto releaseSession = qScopeGuard([] { SessionState = SessionStateData(); });
    prepareApplication();
    QCommandLineParser parser;
    const ProgramOptions options(parser);
    // Qt's parser words its own errors (in Russian, through the translation installed above).
    QString refusal;
    if (!parser.parse(QCoreApplication::arguments()))
        refusal = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        refusal = QStringLiteral("Лишние аргументы: %1").arg(parser.positionalArguments().join(u' '));
    if (!refusal.isEmpty()) {
        if (refusal.endsWith(u'.'))
            refusal.chop(1);
        std::fputs(QStringLiteral("tarvin: %1 (см. tarvin --help).\n").arg(refusal).toLocal8Bit().constData(), stderr);
        return 2;
    }
    auto windows = createProgramWindows();
    exitWhenShownIfAsked(windows->main.get());
    windows->main->show();
    if (parser.isSet(options.login)) {
        QAction *login = windows->main->ALogin;
        QTimer::singleShot(0, login, &QAction::trigger);
    }
    return app.exec();
}
