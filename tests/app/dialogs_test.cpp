// Tests of the window's modal boxes: a message box, and the About box from
// its function, F1 and the context menu.
#include <QMenu>
#include <QMessageBox>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "korvex_version.h"
#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

// Checks that each modal box opens with the right content, closes on user input and leaves the
// window behind it unchanged. A modal call does not hand control back until its box closes, so
// each test first gives whenModal a callback that inspects the box and dismisses it, and only then
// opens the box. The callback reports through a local flag or counter, which the test checks
// afterwards. Each test builds its own CKorvexDlg, so no field text carries over.
class AppDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxIsModalWithOk();
    void aboutBoxOpensAndCloses();
    void aboutFromKeyAndContextMenu();
};

void AppDialogsTest::messageBoxIsModalWithOk()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A failed QVERIFY inside the lambda returns from the lambda only, so this flag is what shows
    // that the callback ran to its end.
    bool seen = false;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &dlg);
        // The CR LF passed in below must arrive as a single LF.
        QCOMPARE(box->text(), QStringLiteral("公钥格式错误\nline two"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        seen = true;
        box->button(QMessageBox::Ok)->click();
    });
    dlg.workbench().messageBox(u"公钥格式错误\r\nline two");
    QVERIFY(seen);
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
}

void AppDialogsTest::aboutBoxOpensAndCloses()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.workbench().setField(Field::InputC, u"keep");
    bool seen = false;
    whenModal([&](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Korvex"));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("version"))->text(),
                 QStringLiteral("Korvex, Version " KORVEX_VERSION));
        QVERIFY(!about->findChild<QLabel*>(QStringLiteral("note"))->text().isEmpty());
        QVERIFY(!about->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
        QCOMPARE(about->okButton()->text(), QStringLiteral("OK"));
        QVERIFY(about->okButton()->isDefault());
        const DialogUnits u = dialogUnitsFor(about->font());
        // The size is given in dialog units and scales with the font: base units of 8 by 16 give
        // 170*8/4 = 340 by 62*16/8 = 124 pixels.
        QCOMPARE(about->size(), QSize(mulDiv(170, u.baseX, 4), mulDiv(62, u.baseY, 8)));
        seen = true;
        QTest::keyClick(about, Qt::Key_Return);  // the default OK button
    });
    dlg.OnAbout();
    QVERIFY(seen);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
    QVERIFY(dlg.workbench().field(Field::InputC) == u"keep");
}

void AppDialogsTest::aboutFromKeyAndContextMenu()
{
    CKorvexDlg dlg;
    dlg.show();
    // Waits for activation, not just exposure, because the F1 step depends on keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    int opened = 0;
    auto closeAbout = [&](QWidget* modal) {
        if (qobject_cast<CAboutDlg*>(modal))
            ++opened;
        // Escape goes to whichever modal appears, so an unexpected one is dismissed too but not
        // counted.
        QTest::keyClick(modal, Qt::Key_Escape);
    };

    whenModal(closeAbout);
    dlg.edit(Field::InputA)->setFocus();
    QTest::keyClick(dlg.edit(Field::InputA), Qt::Key_F1);
    QTRY_COMPARE(opened, 1);

#ifndef Q_OS_WIN
    // The context menu of the window's background holds the About entry.
    QTimer::singleShot(50, [&] {
        // Runs from the timer set before the event is sent, while the menu is still the active
        // popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("&About Korvex..."));
        whenModal(closeAbout);
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint background(dlg.units().toPixelsX(480), dlg.units().toPixelsY(10));
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, dlg.mapToGlobal(background));
    QApplication::sendEvent(&dlg, &event);
    // The counter is cumulative: one from F1 plus one from the menu.
    QTRY_COMPARE(opened, 2);
#endif
    QVERIFY(dlg.isVisible());
}

KORVEX_APP_TEST_MAIN(AppDialogsTest)
#include "dialogs_test.moc"
