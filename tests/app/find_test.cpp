// Tests of the find line: what it matches, its keys and focus, and that a
// chosen match gives what the lists give.
#include <QRegularExpression>
#include <algorithm>

#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

class AppFindTest : public QObject {
    Q_OBJECT

private slots:
    void findChoosesAsTheListsDo();
    void findMatchesNamesAndAliases_data();
    void findMatchesNamesAndAliases();
    void findKeysAndFocus();
};

void AppFindTest::findChoosesAsTheListsDo()
{
    // "sm4" and Enter in the find line: the same fields, Result and lists as
    // choosing "国密SM" and then "SM4" with the mouse.
    CKorvexDlg found;
    found.show();
    QVERIFY(QTest::qWaitForWindowActive(&found));
    found.edit(Field::InputA)->setFocus();
    QTest::keyClick(found.edit(Field::InputA), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), found.findLine());
    QTest::keyClicks(found.findLine(), QStringLiteral("sm4"));
    QVERIFY(found.matchList()->isVisible());
    QVERIFY(found.matchList()->item(0)->text().startsWith(QStringLiteral("SM4  (")));
    QTest::keyClick(found.findLine(), Qt::Key_Return);
    QVERIFY(found.findLine()->text().isEmpty());
    QVERIFY(!found.matchList()->isVisible());
    QCOMPARE(QApplication::focusWidget(), found.itemList());

    CKorvexDlg clicked;
    clicked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clicked));
    const int sm = rowOf(clicked.menuList(), QStringLiteral("国密SM"));
    select(clicked.menuList(), sm);
    const int sm4 = rowOf(clicked.itemList(), QStringLiteral("SM4"));
    QVERIFY(sm >= 0 && sm4 >= 0);
    select(clicked.itemList(), sm4);

    for (CKorvexDlg* dlg : {&found, &clicked}) {
        QCOMPARE(dlg->workbench().menuSelection(), sm);
        QCOMPARE(dlg->workbench().itemSelection(), sm4);
        QCOMPARE(dlg->menuList()->selectedItems().front()->text(), QStringLiteral("国密SM"));
        QCOMPARE(dlg->itemList()->selectedItems().front()->text(), QStringLiteral("SM4"));
    }
    QVERIFY(found.workbench().field(Field::Result) != kBanner);
    for (Field f : kAllFields) {
        QVERIFY2(found.workbench().field(f) == clicked.workbench().field(f), qPrintable(q(fieldName(f))));
        QVERIFY(showsExactly(found, f));
    }

    // An item with example values, found by a part of its alias and chosen by
    // a click on the match, writes them as the lists do.
    found.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&found));
    found.OnFind();
    QTest::keyClicks(found.findLine(), QStringLiteral("C16"));
    QCOMPARE(found.matchList()->count(), 1);
    select(found.matchList(), 0);
    select(clicked.menuList(), rowOf(clicked.menuList(), QStringLiteral("摘要或密钥计算")));
    select(clicked.itemList(), rowOf(clicked.itemList(), QStringLiteral("crc16")));
    QCOMPARE(found.itemList()->selectedItems().front()->text(), QStringLiteral("crc16"));
    QVERIFY(found.workbench().field(Field::InputB) == u"0x1021");
    for (Field f : kAllFields)
        QVERIFY2(found.workbench().field(f) == clicked.workbench().field(f), qPrintable(q(fieldName(f))));
}

void AppFindTest::findMatchesNamesAndAliases_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("crc") << QStringLiteral("crc")
                         << QStringList{QStringLiteral("modbus_crc"), QStringLiteral("crc32"), QStringLiteral("crc16"),
                                        QStringLiteral("crc8")};
    QTest::newRow("SM4 any case") << QStringLiteral("Sm4") << QStringList{QStringLiteral("SM4")};
    QTest::newRow("base64") << QStringLiteral("base64")
                            << QStringList{QStringLiteral("base64_Cipher"), QStringLiteral("base64_Decipher")};
    QTest::newRow("alias only") << QStringLiteral("keygen") << QStringList{QStringLiteral("SM2秘钥对生成")};
    QTest::newRow("spaces around") << QStringLiteral("  sha5 ") << QStringList{QStringLiteral("SHA512")};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
    // By the keywords the rows declare, after the items of that name.
    QTest::newRow("modbus") << QStringLiteral("modbus")
                            << QStringList{QStringLiteral("modbus_crc"), QStringLiteral("CRC模型计算")};
    QTest::newRow("sha256") << QStringLiteral("sha256")
                            << QStringList{QStringLiteral("SHA256"), QStringLiteral("文件校验")};
    QTest::newRow("timestamp") << QStringLiteral("timestamp") << QStringList{QStringLiteral("转UTC时间")};
}

void AppFindTest::findMatchesNamesAndAliases()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, items);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.OnFind();
    QTest::keyClicks(dlg.findLine(), typed);
    // Every item whose name or alias holds the text, in the order of the
    // lists, then every other item one of whose keywords holds it; no other.
    QStringList expected, byKeyword;
    const QString part = typed.trimmed();
    static const QRegularExpression separators(QStringLiteral("[-_ ./]"));
    QString compactPart = part;
    compactPart.remove(separators);
    for (const Category& c : catalogue())
        for (const CatalogueItem& item : c.items) {
            const QString alias = QString::fromLatin1(item.alias.data(), qsizetype(item.alias.size()));
            QString compactName = q(item.name), compactAlias = alias;
            compactName.remove(separators);
            compactAlias.remove(separators);
            if (q(item.name).contains(part, Qt::CaseInsensitive) || alias.contains(part, Qt::CaseInsensitive) ||
                compactName.contains(compactPart, Qt::CaseInsensitive) ||
                compactAlias.contains(compactPart, Qt::CaseInsensitive))
                expected << q(item.name);
            else if (std::any_of(item.keywords.begin(), item.keywords.end(),
                                 [&](std::u16string_view k) { return q(k).contains(part, Qt::CaseInsensitive); }))
                byKeyword << q(item.name);
        }
    expected << byKeyword;
    QVERIFY(dlg.matchList()->isVisible());
    if (items.isEmpty()) {
        // Nothing matches: one row says so, and it cannot be chosen.
        QVERIFY(expected.isEmpty());
        QCOMPARE(dlg.matchList()->count(), 1);
        QCOMPARE(dlg.matchList()->item(0)->text(), QStringLiteral("no match"));
        QCOMPARE(dlg.matchList()->item(0)->flags(), Qt::NoItemFlags);
        QTest::keyClick(dlg.findLine(), Qt::Key_Down);
        QTest::keyClick(dlg.findLine(), Qt::Key_Return);
        select(dlg.matchList(), 0);
        QCOMPARE(dlg.findLine()->text(), typed);
    } else {
        QStringList shownItems;
        for (int i = 0; i < dlg.matchList()->count(); ++i)
            shownItems << dlg.matchList()->item(i)->text().section(QStringLiteral("  ("), 0, 0);
        QCOMPARE(shownItems, expected);
        for (const QString& item : items)
            QVERIFY2(shownItems.contains(item), qPrintable(item));
        QCOMPARE(shownItems.front(), items.front());  // the item's own name first
    }
    // Finding changes nothing until a match is chosen.
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
    QCOMPARE(dlg.itemList()->count(), int(catalogue().front().items.size()));
    QCOMPARE(dlg.workbench().menuSelection(), -1);

    // "转" is in the names (or keywords) of many items across three categories.
    dlg.findLine()->setText(QStringLiteral("转"));
    int withIt = 0;
    for (const Category& c : catalogue())
        for (const CatalogueItem& item : c.items)
            withIt += q(item.name).contains(QStringLiteral("转")) ||
                      std::any_of(item.keywords.begin(), item.keywords.end(),
                                  [](std::u16string_view k) { return q(k).contains(QStringLiteral("转")); });
    QVERIFY(withIt > 10);
    QCOMPARE(dlg.matchList()->count(), withIt);
}

void AppFindTest::findKeysAndFocus()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    // The find line is not on the Tab path.
    QCOMPARE(dlg.findLine()->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(dlg.findLine()->placeholderText(), QStringLiteral("find item (Ctrl+F)"));

    dlg.edit(Field::InputB)->setFocus();
    QTest::keyClick(dlg.edit(Field::InputB), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(dlg.findLine(), QStringLiteral("CRC"));
    const int matches = dlg.matchList()->count();
    QVERIFY(matches >= 4);
    QCOMPARE(dlg.matchList()->currentRow(), 0);
    for (int i = 0; i < matches; ++i)
        QTest::keyClick(dlg.findLine(), Qt::Key_Down);
    QCOMPARE(dlg.matchList()->currentRow(), matches - 1);  // stays on the last
    for (int i = 0; i < matches; ++i)
        QTest::keyClick(dlg.findLine(), Qt::Key_Up);
    QCOMPARE(dlg.matchList()->currentRow(), 0);  // and on the first
    QTest::keyClick(dlg.findLine(), Qt::Key_Down);
    QCOMPARE(dlg.matchList()->currentRow(), 1);

    // Esc empties the line, hides the matches and goes back to InputB,
    // choosing nothing; the window stays open.
    QTest::keyClick(dlg.findLine(), Qt::Key_Escape);
    QVERIFY(dlg.findLine()->text().isEmpty());
    QVERIFY(!dlg.matchList()->isVisible());
    QCOMPARE(QApplication::focusWidget(), dlg.edit(Field::InputB));
    QVERIFY(dlg.isVisible());
    QVERIFY(wb.field(Field::Result) == kBanner);
    QCOMPARE(wb.itemSelection(), -1);

    // Down and Enter choose the second match.
    QTest::keyClick(dlg.edit(Field::InputB), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(dlg.findLine(), QStringLiteral("crc"));
    QTest::keyClick(dlg.findLine(), Qt::Key_Down);
    const QString second = dlg.matchList()->item(1)->text().section(QStringLiteral("  ("), 0, 0);
    QTest::keyClick(dlg.findLine(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(dlg.itemList()->selectedItems().front()->text(), second);
    const CatalogueItem* chosen = findCatalogueItem(second.toStdU16String());
    QVERIFY(chosen && !chosen->guidance.empty());
    const std::u16string guidance = joinLines(chosen->guidance);
    QVERIFY(wb.field(Field::Result).ends_with(guidance));

    // Enter without a match, and Enter or Esc in an empty line, do nothing
    // but leave; the lists keep their entries and selections.
    const std::u16string result = wb.field(Field::Result);
    dlg.OnFind();
    QTest::keyClicks(dlg.findLine(), QStringLiteral("no such item"));
    QTest::keyClick(dlg.findLine(), Qt::Key_Return);
    QTest::keyClick(dlg.findLine(), Qt::Key_Escape);
    dlg.OnFind();
    QTest::keyClick(dlg.findLine(), Qt::Key_Return);
    QTest::keyClick(dlg.findLine(), Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QVERIFY(wb.field(Field::Result) == result);
    QCOMPARE(dlg.menuList()->count(), int(catalogue().size()));
    QCOMPARE(dlg.itemList()->selectedItems().front()->text(), second);

    // Leaving the line hides the matches; coming back shows them again.
    dlg.OnFind();
    QTest::keyClicks(dlg.findLine(), QStringLiteral("sha"));
    QVERIFY(dlg.matchList()->isVisible());
    dlg.edit(Field::InputA)->setFocus();
    QVERIFY(!dlg.matchList()->isVisible());
    dlg.OnFind();
    QVERIFY(dlg.matchList()->isVisible());
    QCOMPARE(dlg.findLine()->selectedText(), QStringLiteral("sha"));
}

KORVEX_APP_TEST_MAIN(AppFindTest)
#include "find_test.moc"
