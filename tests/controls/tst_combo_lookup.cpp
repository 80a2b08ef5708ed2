// Selecting in a combo box by text and finding an item by the ID it carries.
#include "controls/combo_lookup.h"
#include "test_env.h"

#include <QComboBox>
#include <QtTest>

namespace {
// Германия (1), Корея (2), корея (3), an entry without a text (4), Япония without an ID.
void fill(QComboBox &combo)
{
    combo.addItem(QStringLiteral("Германия"), 1);
    combo.addItem(QStringLiteral("Корея"), 2);
    combo.addItem(QStringLiteral("корея"), 3);
    // Sits at index 3. A null text compares equal to an empty one, which is why the search for an
    // empty text below expects 3.
    combo.addItem(QString(), 4);
    // Index 4 carries no user data. Its invalid QVariant turns into 0 with toInt(), so a lookup by
    // ID has to tell this item from one whose ID is 0.
    combo.addItem(QStringLiteral("Япония"));
}
} // namespace

class TestComboLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testEnvironment(); }

    void selectComboText_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("after");
        QTest::newRow("same text") << -1 << "Германия" << 0;
        QTest::newRow("other letter case, Cyrillic") << -1 << "ГЕРМАНИЯ" << 0;
        // Both index 1 and index 2 match once case is ignored, so the search has to stop at 1.
        // Starting from 0 shows that the selection really moved.
        QTest::newRow("two alike but for case: the first") << 0 << "КОРЕЯ" << 1;
        QTest::newRow("no such text: the selection stays") << 2 << "Китай" << 2;
        QTest::newRow("no such text, none selected") << -1 << "Китай" << -1;
        // The leading blank makes this differ from the entry at index 4, so the selection stays at
        // 0.
        QTest::newRow("blanks count") << 0 << " Япония" << 0;
        QTest::newRow("empty text: the entry without a text") << 0 << "" << 3;
    }
    void selectComboText()
    {
        QFETCH(int, before);
        QFETCH(QString, text);
        QFETCH(int, after);
        QComboBox combo;
        fill(combo);
        // The first item added to an empty combo box becomes current by itself, so the starting
        // selection, -1 above all, has to be set after the fill.
        combo.setCurrentIndex(before);
        SelectComboText(&combo, text);
        QCOMPARE(combo.currentIndex(), after);
        SelectComboText(nullptr, text); // no combo: nothing happens
    }

    void indexOfObject_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("first item") << 1 << 0;
        QTest::newRow("the item whose text is empty") << 4 << 3;
        QTest::newRow("no such ID") << 9 << -1;
        QTest::newRow("0 is no item's ID, not the one without") << 0 << -1;
    }
    void indexOfObject()
    {
        QFETCH(int, value);
        QFETCH(int, index);
        QComboBox combo;
        fill(combo);
        QCOMPARE(IndexOfObject(&combo, value), index);
        QCOMPARE(IndexOfObject(nullptr, value), -1);
    }
};

QTEST_MAIN(TestComboLookup)
#include "tst_combo_lookup.moc"
