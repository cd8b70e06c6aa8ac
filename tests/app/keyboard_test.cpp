// Tests of the window's keys: the tab order, Enter and Esc leaving the
// window open, the run keys from any box, Enter in the Item list.

#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

class AppKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void tabOrderAndButtons();
    void enterAndEscLeaveTheWindowOpen();
    void runKeysStartTheChosenItemFromAnyBox();
    void enterInItemListChoosesWithoutRunning();
};

void AppKeyboardTest::tabOrderAndButtons()
{
    CKorvexDlg dlg;
    const QList<QWidget*> order = dlg.tabOrder();
    // Reading order: the boxes from Result down to InputH (C before D, E
    // before F, G before H, as they stand side by side), then the lists and
    // the buttons.
    const QList<QWidget*> expected = {dlg.edit(Field::Result), dlg.edit(Field::InputA), dlg.edit(Field::InputB),
                                      dlg.edit(Field::InputC), dlg.edit(Field::InputD), dlg.edit(Field::InputE),
                                      dlg.edit(Field::InputF), dlg.edit(Field::InputG), dlg.edit(Field::InputH),
                                      dlg.menuList(),          dlg.itemList(),          dlg.startCalcButton(),
                                      dlg.clearInputAButton(), dlg.exitButton()};
    QCOMPARE(order, expected);
    // The focus chain follows the same order.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || next->focusPolicy() == Qt::ClickFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i + 1]);
    }
    // Typing starts in InputA, and Tab walks the order from there.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), dlg.edit(Field::InputA));
    for (qsizetype i = 2; i < order.size() + 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
    }
    QCOMPARE(dlg.startCalcButton()->text(), QStringLiteral("StartCalc"));
    QCOMPARE(dlg.clearInputAButton()->text(), QStringLiteral("clear inputA"));
    QCOMPARE(dlg.exitButton()->text(), QStringLiteral("exit"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
}

void AppKeyboardTest::enterAndEscLeaveTheWindowOpen()
{
    CKorvexDlg dlg;
    int exits = 0;
    dlg.exitProcess = [&](int) { ++exits; };
    bool checked = false;
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.workbench().setField(Field::InputA, u"A1A2");
        QList<QWidget*> targets = dlg.tabOrder();
        targets.prepend(&dlg);
        // Enter in the Item list chooses its row (enterInItemListChoosesWithoutRunning).
        targets.removeAll(dlg.itemList());
        for (QWidget* w : targets) {
            w->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(w, key);
                QVERIFY(dlg.isVisible());
            }
        }
        QVERIFY(dlg.workbench().field(Field::InputA) == u"A1A2");
        QVERIFY(dlg.workbench().field(Field::Result) == kBanner);  // nothing ran
        QCOMPARE(exits, 0);
        checked = true;
        dlg.close();  // the close box still closes it
    });
    dlg.exec();
    QVERIFY(checked);
    QVERIFY(!dlg.isVisible());
}

void AppKeyboardTest::runKeysStartTheChosenItemFromAnyBox()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    // Without an item the keys do what "StartCalc" does.
    dlg.edit(Field::InputA)->setFocus();
    QTest::keyClick(dlg.edit(Field::InputA), Qt::Key_F5);
    QVERIFY(wb.field(Field::Result) == kBanner + u"Err List index\r\n");

    select(dlg.itemList(), 2);  // 累加和计算
    wb.setField(Field::InputA, u"01 02 03");
    wb.setField(Field::Result, u"");
    dlg.startCalcButton()->click();
    const std::u16string once = wb.field(Field::Result);
    QVERIFY(!once.empty());
    QList<QWidget*> targets = dlg.tabOrder();
    targets << dlg.findLine();
    for (QWidget* w : targets) {
        w->setFocus();
        using Press = std::pair<Qt::Key, Qt::KeyboardModifiers>;
        for (const auto& [key, modifiers] :
             {Press{Qt::Key_Return, Qt::ControlModifier},
              Press{Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}, Press{Qt::Key_F5, Qt::NoModifier}}) {
            wb.setField(Field::Result, u"");
            QTest::keyClick(w, key, modifiers);
            QVERIFY2(wb.field(Field::Result) == once, qPrintable(w->objectName()));
        }
    }
    // The keys typed nothing into the boxes.
    QVERIFY(wb.field(Field::InputA) == u"01 02 03");
    QVERIFY(wb.field(Field::InputB).empty());
}

void AppKeyboardTest::enterInItemListChoosesWithoutRunning()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    QListWidget* items = dlg.itemList();
    items->setFocus(Qt::TabFocusReason);
    // The cursor on a row without selecting it, as Tab into the list leaves it.
    items->selectionModel()->setCurrentIndex(items->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    QCOMPARE(wb.itemSelection(), -1);
    QTest::keyClick(items, Qt::Key_Return);
    QCOMPARE(wb.itemSelection(), 1);  // 转UTC时间: its guidance, nothing run
    const CatalogueItem* chosen = findCatalogueItem(u"转UTC时间");
    QVERIFY(chosen);
    QVERIFY(wb.field(Field::Result) == kBanner + joinLines(chosen->guidance));
    // Enter again, keypad Enter too: the row is chosen already, nothing more.
    QTest::keyClick(items, Qt::Key_Return);
    QTest::keyClick(items, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(wb.field(Field::Result) == kBanner + joinLines(chosen->guidance));
    QVERIFY(dlg.isVisible());
}

KORVEX_APP_TEST_MAIN(AppKeyboardTest)
#include "keyboard_test.moc"
