/*
 * Checks that a function can be fetched from a shared library at run time, and that an absent
 * library or function raises a TarvinError whose text names the package concerned. A table drives
 * the found case and both failures through one test body; a second test asks the same object
 * twice.
 */
#include "core/lazy_library.h"
#include "core/tarvin_error.h"

#include <QTest>

// zlib stands for a library every machine with Qt has; its zlibVersion takes no arguments.
class LazyLibraryTest : public QObject
{
    Q_OBJECT
private slots:
    void resolving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("error"); // empty: the function is found
        QTest::newRow("present") << "z" << QByteArray("zlibVersion") << QString();
        QTest::newRow("no such library") << "tarvin-none" << QByteArray("zlibVersion")
                                         << "Не удалось загрузить библиотеку libtarvin-none.so.1 (её ставит пакет "
                                            "пакет-для-теста)";
        QTest::newRow("no such function") << "z" << QByteArray("tarvin_none")
                                          << "В библиотеке libz.so.1 нет функции tarvin_none: установлена слишком "
                                             "старая версия пакета пакет-для-теста.";
    }
    void resolving()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, error);
        // The number 1 becomes the file suffix in the expected texts: the name "z" gives
        // libz.so.1.
        LazyLibrary library(name, 1, QStringLiteral("пакет-для-теста"));
        QString thrown;
        try {
            using Version = const char *();
            Version *f = library.function<Version>(symbol.constData());
            QVERIFY(f);
            QVERIFY(QByteArray(f()).startsWith("1."));
        } catch (const TarvinError &e) {
            thrown = e.message();
        }
        // An empty expectation needs its own exact comparison: every string starts with the empty
        // one, so the prefix check would let an unexpected error pass. Real messages are matched
        // by their beginning only, leaving their endings free.
        if (error.isEmpty())
            QCOMPARE(thrown, QString());
        else
            QVERIFY2(thrown.startsWith(error), qPrintable(thrown));
    }

    // A failed load is no lasting state: the next call tries again and fails the same way.
    void failureRepeats()
    {
        LazyLibrary library(QStringLiteral("tarvin-none"), 1, QStringLiteral("пакет"));
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(TarvinError, library.function<void()>("f"));
    }
};

QTEST_GUILESS_MAIN(LazyLibraryTest)
#include "tst_lazy_library.moc"
