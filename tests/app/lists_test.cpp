// Tests of the window's lists and buttons driving the Workbench: choosing a
// category and an item, "StartCalc", "clear inputA" and "exit".
#include <QClipboard>
#include <QProcess>
#include <optional>

#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

// Set in the environment of the child that "exit" ends.
const char kExitChildVariable[] = "KORVEX_APP_TEST_EXIT_CHILD";

// The process ends with the window and the application still alive, as
// "exit" intends; the leak checker of a sanitizer build would report those
// and turn status 0 into its own.
static volatile int exitingChild = 0;
extern "C" int __lsan_is_turned_off()
{
    return exitingChild;
}

class AppListsTest : public QObject {
    Q_OBJECT

private slots:
    void choosingCategoryAndItemAppendsGuidanceAndWritesExamples();
    void welcomeDonateEmptiesItemList();
    void startCalcWithoutItem();
    void listSelectionCannotBeCleared();
    void clearInputA();
    void extractHexThroughTheWindow();
    void exitEndsAtOnceWithStatusZero();
};

void AppListsTest::choosingCategoryAndItemAppendsGuidanceAndWritesExamples()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    select(dlg.menuList(), 2);  // 摘要或密钥计算
    QCOMPARE(dlg.workbench().menuSelection(), 2);
    QCOMPARE(dlg.itemList()->count(), int(catalogue()[2].items.size()));
    QVERIFY(dlg.itemList()->selectedItems().isEmpty());
    QCOMPARE(dlg.itemList()->item(1)->text(), QStringLiteral("crc16"));
    select(dlg.itemList(), 1);

    // The same handlers driven on a bare Workbench give the reference state.
    Workbench reference;
    startUp(reference);
    reference.setMenuSelection(2);
    OnMenuSelChange(reference);
    reference.setItemSelection(1);
    OnItemSelChange(reference);
    QVERIFY(reference.field(Field::Result).size() > kBanner.size());
    for (Field f : kAllFields) {
        QVERIFY2(dlg.workbench().field(f) == reference.field(f), qPrintable(q(fieldName(f))));
        QVERIFY(showsExactly(dlg, f));
    }
    QCOMPARE(dlg.edit(Field::InputA)->toPlainText(), QStringLiteral("A1A2A3A4"));
    QCOMPARE(dlg.edit(Field::InputB)->toPlainText(), QStringLiteral("0x1021"));
    QCOMPARE(dlg.edit(Field::InputC)->toPlainText(), QStringLiteral("0x0000"));
}

void AppListsTest::welcomeDonateEmptiesItemList()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    select(dlg.itemList(), 1);  // an item of the first category works before any category is chosen
    QCOMPARE(dlg.workbench().itemSelection(), 1);
    select(dlg.menuList(), 4);
    QCOMPARE(dlg.itemList()->count(), 0);
    QCOMPARE(dlg.workbench().itemSelection(), -1);
    const std::u16string before = dlg.workbench().field(Field::Result);
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    QVERIFY(dlg.workbench().field(Field::Result) == before + u"Err List index\r\n");
}

void AppListsTest::startCalcWithoutItem()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner + u"Err List index\r\n");
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    const std::u16string twice = kBanner + u"Err List index\r\nErr List index\r\n";
    QVERIFY(dlg.workbench().field(Field::Result) == twice);
    QCOMPARE(shown(dlg, Field::Result), expectedShown(twice));
}

void AppListsTest::listSelectionCannotBeCleared()
{
    // Single-selection list boxes: Ctrl+click or Ctrl+Space on the selected
    // row leaves it selected, runs no handler and appends nothing.
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    select(dlg.menuList(), 2);
    select(dlg.itemList(), 1);  // crc16
    Workbench& wb = dlg.workbench();
    wb.setField(Field::InputA, u"typed");
    const std::u16string result = wb.field(Field::Result);
    for (QListWidget* list : {dlg.itemList(), dlg.menuList()}) {
        const int row = list == dlg.itemList() ? 1 : 2;
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().front()), row);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().front()), row);
    }
    QCOMPARE(wb.menuSelection(), 2);
    QCOMPARE(wb.itemSelection(), 1);
    QCOMPARE(dlg.itemList()->count(), int(catalogue()[2].items.size()));
    QVERIFY(wb.field(Field::Result) == result);
    QVERIFY(wb.field(Field::InputA) == u"typed");
    // Another row is still chosen as usual.
    select(dlg.itemList(), 0);  // crc32
    QCOMPARE(wb.itemSelection(), 0);
    QVERIFY(wb.field(Field::InputB) == u"0xedb88320");
}

void AppListsTest::clearInputA()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Workbench& wb = dlg.workbench();
    for (Field f : kAllFields)
        if (f != Field::Result)
            wb.setField(f, u"12\r\n34");
    QTest::mouseClick(dlg.clearInputAButton(), Qt::LeftButton);
    QVERIFY(wb.field(Field::InputA).empty());
    QVERIFY(dlg.edit(Field::InputA)->toPlainText().isEmpty());
    QVERIFY(wb.field(Field::Result) == kBanner);
    for (Field f : kAllFields) {
        if (f != Field::Result && f != Field::InputA) {
            QVERIFY(wb.field(f) == u"12\r\n34");
            QCOMPARE(dlg.edit(f)->toPlainText(), QStringLiteral("12\n34"));
        }
    }
}

void AppListsTest::extractHexThroughTheWindow()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    select(dlg.itemList(), 0);  // 提取Hex数据
    QApplication::clipboard()->setText(QStringLiteral("0x12, 0x34\n0X56"));
    dlg.edit(Field::InputA)->selectAll();
    dlg.edit(Field::InputA)->paste();
    QVERIFY(dlg.workbench().field(Field::InputA) == u"0x12, 0x34\r\n0X56");
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);
    QVERIFY(dlg.workbench().field(Field::Result) == u"123456");
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("123456"));
}

void AppListsTest::exitEndsAtOnceWithStatusZero()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    std::optional<int> status;
    bool visibleAtExit = false;
    dlg.exitProcess = [&](int code) {
        status = code;
        visibleAtExit = dlg.isVisible();
    };
    QTest::mouseClick(dlg.exitButton(), Qt::LeftButton);
    QVERIFY(status.has_value());
    QCOMPARE(*status, 0);
    QVERIFY(visibleAtExit);  // the window is not closed first

    // The real thing, in a child process (this program started again): a
    // window whose "exit" is clicked ends it with status 0 before anything
    // after the click runs.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExitChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// The tests, or (in the child of exitEndsAtOnceWithStatusZero) a window
// whose "exit" is clicked; returning 3 would mean it did not end the process.
int main(int argc, char** argv)
{
    useDesktopScreen();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet(kExitChildVariable)) {
        exitingChild = 1;
        CKorvexDlg dlg;
        dlg.show();
        (void)QTest::qWaitForWindowExposed(&dlg);
        dlg.exitButton()->click();
        return 3;
    }
    AppListsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "lists_test.moc"
