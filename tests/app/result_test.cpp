// Tests of Result in the window: appends going in at the end, line breaks,
// the 10000-unit rule, "Clear Result" and "Save Result as…".
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

// Drives real CKorvexDlg windows and checks that the Result box and the Workbench text behind it
// stay in step. A test builds its own dialog, changes text through the Workbench, keys or the
// context menu, then compares wb.field(), which keeps CR, LF and CR LF apart, with what the box
// shows, where each break is one '\n'. Answers to a menu or message box are queued on a timer
// before the call that opens it, because they must run while it is up. No state passes from one
// test to the next.
class AppResultTest : public QObject {
    Q_OBJECT

private slots:
    void clearResultIsOneUndoStep();
    void appendsGoInIncrementallyAtTheEnd();
    void loneCrAndLfShowAsLineBreaks();
    void crLfSplitOverTwoAppendsIsOneBreak();
    void resultLimitCountsWorkbenchText();
    void saveResultFromItsContextMenu();
    void failedSaveShowsTheReason();
};

// Clears Result first by key and then from the context menu, and after each clear, undo and redo
// checks that the Workbench text followed the box.
void AppResultTest::clearResultIsOneUndoStep()
{
    CKorvexDlg dlg;
    dlg.show();
    // Qt matches shortcuts against the active window, so the keys are sent only once this one is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    FieldEdit* r = dlg.edit(Field::Result);
    // All three kinds of break are in the text, so an undo that rebuilt it from the box's plain
    // text, where they look alike, would fail the comparison with full.
    wb.appendResult(u"sm3 = 66 c7\r\nPEM\nline\rend");
    const std::u16string full = wb.field(Field::Result);
    // Ctrl+L from any box; Ctrl+Z in Result brings the text back exactly, Ctrl+Y clears it again.
    dlg.edit(Field::InputB)->setFocus();
    QTest::keyClick(dlg.edit(Field::InputB), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(wb.field(Field::Result).empty());
    QCOMPARE(r->toPlainText(), QString());
    QVERIFY(r->document()->isUndoAvailable());
    r->setFocus();
    QTest::keyClick(r, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(wb.field(Field::Result) == full, qPrintable(q(wb.field(Field::Result))));
    QVERIFY(showsExactly(dlg, Field::Result));
    r->redo();
    QVERIFY(wb.field(Field::Result).empty());
    r->undo();
    QVERIFY(wb.field(Field::Result) == full);
    // Result stays editable; output goes on after what is typed.
    QVERIFY(!r->isReadOnly());
    // Clearing first means the typed word is the whole field, so the next check can compare with
    // exactly "note".
    QTest::keyClick(r, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(r, QStringLiteral("note"));
    QVERIFY(wb.field(Field::Result) == u"note");
    wb.appendResult(u"\r\nrun\r\n");
    QVERIFY(wb.field(Field::Result) == u"note\r\nrun\r\n");

    // Result's context menu: "Clear Result" before "Save Result as…", with its key.
    QStringList entries;
    // Runs while the menu is open, since activePopupWidget() gives the menu only then. A failing
    // QVERIFY in here returns from the lambda and not from the test, though the failure is still
    // recorded.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* clear = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) {
                // Menu texts carry '&' as the mnemonic mark, which has to go before they are
                // compared with plain labels.
                entries << a->text().remove(QLatin1Char('&'));
                if (a->objectName() == QStringLiteral("clearResult"))
                    clear = a;
            }
        QVERIFY(clear);
        QCOMPARE(clear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        clear->trigger();
        menu->close();
    });
    QWidget* viewport = r->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &event);
    // Retries for a while, so the check holds whether or not the menu is already finished when
    // sendEvent returns.
    QTRY_VERIFY(wb.field(Field::Result).empty());
    // Separators were skipped while collecting, so this fixes the order of the last two entries
    // but not what is drawn between them.
    QCOMPARE(entries.mid(entries.size() - 2),
             (QStringList{QStringLiteral("Clear Result"), QStringLiteral("Save Result as…")}));
    // Clearing from the menu is a single undo step too: typed and appended text come back
    // together.
    r->undo();
    QVERIFY(wb.field(Field::Result) == u"note\r\nrun\r\n");
}

// Watches the document's change signal to prove that an append is an insertion and not a rewrite
// of the whole text.
void AppResultTest::appendsGoInIncrementallyAtTheEnd()
{
    CKorvexDlg dlg;
    dlg.resize(dlg.size());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FieldEdit* r = dlg.edit(Field::Result);
    Workbench& wb = dlg.workbench();
    for (int i = 0; i < 40; ++i)
        wb.appendResult(u"line of output to make the box scroll\r\n");
    // The user selects text in the middle; the next append leaves it alone.
    QTextCursor middle(r->document()->findBlockByNumber(1));
    // Block 1 is the second banner line, far from the end where the append goes.
    middle.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    r->setTextCursor(middle);

    QSignalSpy changes(r->document(), &QTextDocument::contentsChange);
    // characterCount() includes the final paragraph separator, so one less is the position where
    // text is added at the end.
    const int endBefore = r->document()->characterCount() - 1;
    wb.appendResult(u"tail\r\n");
    // A single signal means one edit for the whole append; its arguments are position, characters
    // removed and characters added.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toInt(), endBefore);  // at the very end
    QCOMPARE(changes[0][1].toInt(), 0);          // nothing removed
    QVERIFY(r->toPlainText().endsWith(QStringLiteral("output to make the box scroll\ntail\n")));
    QCOMPARE(r->document()->findBlockByNumber(1).text(), QString::fromUtf16(kBannerLines[1].data(), 15));
    // The selected text stays, but the selection itself does not: the append leaves the cursor at
    // the end of the document.
    QVERIFY(!r->textCursor().hasSelection());
    QCOMPARE(r->textCursor().position(), r->document()->characterCount() - 1);
    QVERIFY(r->verticalScrollBar()->maximum() > 0);
    // The view follows the output down. The check on maximum() before it matters, as 0 == 0 would
    // pass in a box that does not scroll.
    QCOMPARE(r->verticalScrollBar()->value(), r->verticalScrollBar()->maximum());
    QVERIFY(!r->document()->isUndoAvailable());  // output is not an undo step
}

void AppResultTest::loneCrAndLfShowAsLineBreaks()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    // CR LF is one break but LF CR is two, so "d\n\re" shows an empty line between d and e.
    wb.setField(Field::InputE, u"a\rb\nc\r\nd\n\re");
    QCOMPARE(dlg.edit(Field::InputE)->toPlainText(), QStringLiteral("a\nb\nc\nd\n\ne"));
    QVERIFY(wb.field(Field::InputE) == u"a\rb\nc\r\nd\n\re");  // showing changes nothing
    // Takes the banner out, so the box can be compared with the appended text alone.
    wb.clearResult();
    wb.appendResult(u"x\ny\rz");
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("x\ny\nz"));
    // Code units a text document could take for structure (zero, object
    // replacement, line and paragraph separators, frame marks, a lone
    // surrogate) are shown one position each.
    const std::u16string odd = {u'a',
                                char16_t(0),
                                char16_t(0xFFFC),
                                char16_t(0x2028),
                                char16_t(0x2029),
                                char16_t(0xFDD0),
                                char16_t(0xFDD1),
                                char16_t(0xDC00),
                                u'\r',
                                u'\n',
                                u'z'};
    wb.setField(Field::InputF, odd);
    QVERIFY(showsExactly(dlg, Field::InputF));
    // Dropping 'a' and the zero makes the append begin with the object replacement character,
    // directly after the "z" already in the box.
    wb.appendResult(std::u16string_view(odd).substr(2));
    QVERIFY(showsExactly(dlg, Field::Result));
}

// A CR at the end of an append already shows as a break, so an LF that opens the next one must
// join it and not add a second.
void AppResultTest::crLfSplitOverTwoAppendsIsOneBreak()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    wb.clearResult();
    wb.appendResult(u"12\r");
    wb.appendResult(u"\n34\r");
    // The CR left by the append before stays a break of its own and the new CR LF is another,
    // hence the two breaks after 34.
    wb.appendResult(u"\r\n");
    QVERIFY(wb.field(Field::Result) == u"12\r\n34\r\r\n");
    QCOMPARE(shown(dlg, Field::Result), expectedShown(wb.field(Field::Result)));
    // The literal is checked as well, since the line above would pass if the box and the converter
    // were wrong in the same way.
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("12\n34\n\n"));
}

void AppResultTest::resultLimitCountsWorkbenchText()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    // 5000 CR LF pairs: 10000 code units, shown as 5000 line breaks.
    std::u16string full;
    for (int i = 0; i < 5000; ++i)
        full += u"\r\n";
    wb.setField(Field::Result, full);
    // At exactly 10000 units the text still takes an append, which brings it to 10004.
    wb.appendResult(u"kept");
    QVERIFY(wb.field(Field::Result) == full + u"kept");
    // 5000 breaks make 5001 blocks, the last one holding "kept".
    QCOMPARE(dlg.edit(Field::Result)->document()->blockCount(), 5001);
    // Now 10004 units are held, so the old text is dropped first. Counted as shown, it would be
    // only 5004 and would have stayed.
    wb.appendResult(u"new\r\n");
    QVERIFY(wb.field(Field::Result) == u"new\r\n");
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("new\n"));
}

void AppResultTest::saveResultFromItsContextMenu()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("结果.txt"));
    int asked = 0;
    // Stands in for the file dialog, and counts its calls so that a single trigger is seen to ask
    // once.
    dlg.askSavePath = [&] {
        ++asked;
        return path;
    };
    Workbench& wb = dlg.workbench();
    const std::u16string result = kBanner + u"sm3 = 66 c7 f0 f4 \r\nPEM\nline\rend";
    wb.setField(Field::Result, result);

    // The menu: the box's usual entries, then "Save Result as…".
    QStringList entries;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                entries << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        // Triggers whatever comes last; the check on entries.back() below proves that it was the
        // save entry.
        menu->actions().back()->trigger();
        menu->close();
    });
    QWidget* viewport = dlg.edit(Field::Result)->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &event);
    QTRY_COMPARE(asked, 1);
    QVERIFY(entries.contains(QStringLiteral("Copy")));
    QVERIFY(entries.contains(QStringLiteral("Select All")));
    QCOMPARE(entries.back(), QStringLiteral("Save Result as…"));

    // UTF-8, every line break as Result holds it, nothing added.
    QFile saved(path);
    // Opened without QIODevice::Text, so line ends are read as the bytes on disk.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), q(result).toUtf8());
    QVERIFY(q(result).toUtf8().contains("\xe7\xae\x97\xe6\xb3\x95"));  // 算法
    QVERIFY(q(result).toUtf8().endsWith("f4 \r\nPEM\nline\rend"));
    QVERIFY(wb.field(Field::Result) == result);

    // Cancelling the dialog writes nothing.
    QVERIFY(saved.remove());
    // An empty path is how askSavePath reports a cancelled dialog.
    dlg.askSavePath = [] { return QString(); };
    dlg.OnSaveResult();
    QVERIFY(!QFile::exists(path));
}

void AppResultTest::failedSaveShowsTheReason()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workbench& wb = dlg.workbench();
    // Gives the window something besides Result that a failed save has to leave alone.
    wb.setField(Field::InputA, u"A1A2");
    struct Case {
        QString path;
        QString why;
    };
    // A directory that does not exist, and a path that is a directory.
    const Case cases[] = {{dir.filePath(QStringLiteral("missing/result.txt")), QStringLiteral("missing")},
                          {dir.path(), QStringLiteral("directory")}};
    for (const Case& c : cases) {
        dlg.askSavePath = [&] { return c.path; };
        QString shownText;
        // Must be set up before OnSaveResult, because the box has to be answered while that call
        // is waiting on it.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        dlg.OnSaveResult();
        QVERIFY2(shownText.startsWith(QStringLiteral("Result not saved to ") + QDir::toNativeSeparators(c.path) +
                                      QLatin1Char('\n')),
                 qPrintable(c.why + QStringLiteral(": ") + shownText));
        QVERIFY2(shownText.section(QLatin1Char('\n'), 1).size() > 0, qPrintable(c.why));  // the reason
        QVERIFY(wb.field(Field::Result) == kBanner);
        QVERIFY(wb.field(Field::InputA) == u"A1A2");
    }
    // The temporary directory is still empty, so neither failure left a file behind or created
    // "missing".
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

KORVEX_APP_TEST_MAIN(AppResultTest)
#include "result_test.moc"
