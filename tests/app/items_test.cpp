// Tests of running items through the window: every item of the table, on its
// examples and on inputs beyond its capacity, leaves the boxes showing
// exactly the Workbench text.
#include <QMessageBox>

#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

class AppItemsTest : public QObject {
    Q_OBJECT

private slots:
    void everyItemsOutputIsShownExactly();
    void longInputsAndOutputsThroughEveryItem();
    void startCalcTellsWhatTheRunCameTo();
};

void AppItemsTest::startCalcTellsWhatTheRunCameTo()
{
    // The status comes from the run's outcome: its reason for a refusal,
    // "done" for a run that did its work; the caption stays "Korvex".
    CKorvexDlg dlg;
    QCOMPARE(dlg.runStatus(), QStringLiteral("F5 / Ctrl+Enter"));
    const CatalogueItem* gcm = findCatalogueItemByAlias("aes-gcm");
    QVERIFY(gcm != nullptr);
    for (int category = 0; category < dlg.menuList()->count(); ++category)
        if (dlg.menuList()->item(category)->text() == q(catalogue()[static_cast<std::size_t>(category)].name) &&
            rowOf(dlg.itemList(), q(gcm->name)) < 0) {
            dlg.menuList()->setCurrentRow(category);
            if (rowOf(dlg.itemList(), q(gcm->name)) >= 0)
                break;
        }
    dlg.itemList()->setCurrentRow(rowOf(dlg.itemList(), q(gcm->name)));
    dlg.workbench().setField(Field::InputB, u"000102030405060708090A0B0C0D0E");
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    const QString refused = QStringLiteral("refused: InputB 密钥 key: 16, 24 or 32 bytes, got 15");
    QCOMPARE(dlg.runStatus(), refused);
    QCOMPARE(dlg.startCalcButton()->toolTip(), refused);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Korvex"));
    dlg.workbench().setField(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    QCOMPARE(dlg.runStatus(), QStringLiteral("done"));
}

void AppItemsTest::everyItemsOutputIsShownExactly()
{
    // Every item of the catalogue, chosen through the lists and run with
    // its example values: whatever it appends, clears or writes shows in
    // the boxes at once, and the boxes hold exactly the Workbench text.
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    dismiss.start(5);
    int items = 0;
    for (int category = 0; category < dlg.menuList()->count(); ++category) {
        dlg.menuList()->setCurrentRow(category);
        for (int row = 0; row < dlg.itemList()->count(); ++row) {
            dlg.itemList()->setCurrentRow(row);
            QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
            ++items;
            for (Field f : kAllFields)
                QVERIFY2(showsExactly(dlg, f),
                         qPrintable(dlg.itemList()->item(row)->text() + QStringLiteral(": ") + q(fieldName(f))));
        }
    }
    QCOMPARE(items, tableItemCount());
}

void AppItemsTest::longInputsAndOutputsThroughEveryItem()
{
    // Every item run on inputs at and beyond its capacity (20000 bytes of
    // hex with spaces and line breaks, CJK text, a lone surrogate): items
    // that write long texts into Result and the input boxes (hex runs, bit
    // strings, CRC tables) must leave the boxes showing exactly the
    // Workbench text, and nothing may crash.
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    dismiss.start(5);
    std::u16string hex;
    for (int i = 0; i < 20000; ++i)
        hex += (i % 32 == 31) ? u"a5\r\n" : u"a5 ";
    std::u16string text;
    for (int i = 0; i < 3000; ++i)
        text += u"云自无心123abc";
    text.push_back(char16_t(0xD800));
    Workbench& wb = dlg.workbench();
    int items = 0;
    for (int category = 0; category < dlg.menuList()->count(); ++category) {
        dlg.menuList()->setCurrentRow(category);
        for (int row = 0; row < dlg.itemList()->count(); ++row) {
            dlg.itemList()->setCurrentRow(row);
            for (Field f : kAllFields)
                if (f != Field::Result && f != Field::InputC)  // InputC keeps the example mode number
                    wb.setField(f, f == Field::InputA && row % 2 ? text : hex);
            QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
            ++items;
            for (Field f : kAllFields)
                QVERIFY2(showsExactly(dlg, f),
                         qPrintable(dlg.itemList()->item(row)->text() + QStringLiteral(": ") + q(fieldName(f))));
        }
    }
    QCOMPARE(items, tableItemCount());
}

KORVEX_APP_TEST_MAIN(AppItemsTest)
#include "items_test.moc"
