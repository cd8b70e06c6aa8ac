// Tests of the window's fields: the boxes and the Workbench text in step
// (typing, pasting, undo), their labels and fonts, the start-up state.
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdint>
#include <optional>

#include "app/dialog_units.h"
#include "window_fixture.h"
#include "workbench/hex_readers.h"

using namespace korvex;
using namespace korvex::apptest;

// Checks the dialog from both sides: what the boxes, labels and lists show, and what the dialog's
// Workbench holds for the same fields. A box counts a line break as one character, while the
// Workbench keeps UTF-16 text in which a break can be CR LF or a single LF, so many checks compare
// both forms. The tests that need a window build their own CKorvexDlg and share no field text.
// Those that depend on input or real sizes show the window first and wait for it. The font choice
// and the text conversions are also tested directly, without a dialog.
class AppFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void startUpShowsBannerCategoriesAndItems();
    void fontsOfTheFields();
    void hexLinesUpInColumns();
    // Qt Test runs a slot whose name ends in _data before the slot of the same name, then runs
    // that slot once per row. The two names must stay in step, or QFETCH finds no columns.
    void mainFontChoice_data();
    void mainFontChoice();
    void labelsNameTheFieldsOfTheChosenItem();
    void examplesAndClearCanBeUndone();
    void pastedMultiLineHexDumpParsesAsOneLine_data();
    void pastedMultiLineHexDumpParsesAsOneLine();
    void typingReachesWorkbenchWithCrLf();
    void editKeepsLineBreaksOutsideTheEdit();
    void minimiseAndRestoreKeepFields();
    void fieldTextConversions();
};

// The dialog is built but not shown, so all that is checked here must be in place when the
// constructor returns.
void AppFieldsTest::startUpShowsBannerCategoriesAndItems()
{
    CKorvexDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Korvex"));
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
    QCOMPARE(shown(dlg, Field::Result), expectedShown(kBanner));
    QCOMPARE(dlg.edit(Field::Result)->document()->blockCount(), 4);  // three lines, caret on the fourth
    for (Field f : kAllFields) {
        if (f != Field::Result) {
            QVERIFY(dlg.workbench().field(f).empty());
            QVERIFY(dlg.edit(f)->toPlainText().isEmpty());
        }
    }
    QCOMPARE(dlg.menuList()->count(), int(catalogue().size()));
    QCOMPARE(dlg.menuList()->item(0)->text(), QStringLiteral("校验或字符转换"));
    QCOMPARE(dlg.menuList()->item(4)->text(), QStringLiteral("welcome donate"));
    // The items of the first category are listed although no category is selected yet.
    QCOMPARE(dlg.itemList()->count(), int(catalogue().front().items.size()));
    QCOMPARE(dlg.itemList()->item(0)->text(), QStringLiteral("提取Hex数据"));
    QCOMPARE(dlg.itemList()->item(dlg.itemList()->count() - 1)->text(), QStringLiteral("modbus_crc"));
    QVERIFY(dlg.menuList()->selectedItems().isEmpty());
    QVERIFY(dlg.itemList()->selectedItems().isEmpty());
    // -1 stands for no selection, in step with the two empty selections in the lists.
    QCOMPARE(dlg.workbench().menuSelection(), -1);
    QCOMPARE(dlg.workbench().itemSelection(), -1);
    // Sorting would move the rows away from catalogue order, on which the row numbers used in
    // these tests depend.
    QVERIFY(!dlg.menuList()->isSortingEnabled());
    QCOMPARE(dlg.menuList()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(dlg.itemList()->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char* name : {"labelResult", "labelInputA", "labelInputB", "labelInputC", "labelInputD", "labelInputE",
                             "labelInputF", "labelInputG", "labelInputH"}) {
        auto* label = dlg.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        // name + 5 skips the five letters of "label", so "labelInputA" must show "InputA", the
        // bare name used until an item is chosen.
        QCOMPARE(label->text(), QString::fromLatin1(name + 5));
    }
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labelMenu"))->text(), QStringLiteral("Menu"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labelItem"))->text(), QStringLiteral("Item"));
    QVERIFY(!dlg.windowIcon().isNull());
    QVERIFY(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Result and InputA to InputD use the main font; InputE to InputH, the lists and the buttons keep
// the dialog's own.
void AppFieldsTest::fontsOfTheFields()
{
    CKorvexDlg dlg;
    bool found = false;
    // The expected face is picked by mainFont from the families installed here, so the test
    // doesn't depend on which of the accepted faces that is.
    const QFont expected = korvex::mainFont(QFontDatabase::families(), &found);
    QVERIFY2(found, "a Song-style CJK face (fonts-noto-cjk) must be installed");
    for (Field f : {Field::Result, Field::InputA, Field::InputB, Field::InputC, Field::InputD}) {
        QCOMPARE(dlg.edit(f)->font().family(), expected.family());
        QCOMPARE(dlg.edit(f)->font().pixelSize(), 12);
    }
    // Here the whole QFont is compared, so size and style must match the dialog's too, not just
    // the family.
    for (Field f : {Field::InputE, Field::InputF, Field::InputG, Field::InputH})
        QCOMPARE(dlg.edit(f)->font(), dlg.font());
    QCOMPARE(dlg.menuList()->font(), dlg.font());
    QCOMPARE(dlg.startCalcButton()->font(), dlg.font());
    QCOMPARE(dlg.font().pointSize(), 8);
    // Chinese must come out as glyphs of a real CJK face, not as boxes.
    const QFontMetrics metrics(dlg.edit(Field::Result)->font());
    // These characters each fit in one UTF-16 unit, so c.unicode() is the full code point.
    for (QChar c : QStringLiteral("算法验证校验或字符转换国密"))
        QVERIFY(metrics.inFontUcs4(c.unicode()));
}

void AppFieldsTest::hexLinesUpInColumns()
{
    // In the face Result is actually drawn with, digits, letters and the
    // space are one fixed width and a Chinese character is two of them, so
    // "%02x " runs, tables and traces keep their columns.
    CKorvexDlg dlg;
    const QFont font = dlg.edit(Field::Result)->font();
    // The floating-point metrics keep fractions of a pixel; rounded widths could look equal and
    // still drift apart over a long row.
    const QFontMetricsF m(font);
    const qreal half = m.horizontalAdvance(QStringLiteral("0"));
    QVERIFY(half > 0);
    // "i" and "W" differ most in a proportional face, so such a face fails here at once.
    for (const QString& s : {QStringLiteral("f"), QStringLiteral("i"), QStringLiteral("m"), QStringLiteral(" "),
                             QStringLiteral("W"), QStringLiteral(","), QStringLiteral("x")})
        QVERIFY2(m.horizontalAdvance(s) == half, qPrintable(s));
    for (const QString& s : {QStringLiteral("算"), QStringLiteral("国"), QStringLiteral("，")})
        QVERIFY2(m.horizontalAdvance(s) == 2 * half, qPrintable(s));

    // The CRC-16 table of "crc16", sixteen entries a row, laid out in Result
    // (made wide enough that no row wraps): every row ends at the same x.
    dlg.resize(dlg.width() * 2, dlg.height());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Workbench& wb = dlg.workbench();
    applyGuidance(wb, u"crc16");
    QCOMPARE(runItem(wb, u"crc16"), RunResult::Ok);
    const QString table = q(wb.field(Field::InputE));
    // Skipping empty parts drops the one that a ", " after the last entry would leave, so the
    // count is that of the entries alone.
    const QStringList entries = table.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    QCOMPARE(entries.size(), 256);
    std::u16string rows;
    for (int i = 0; i < 256; ++i) {
        rows += entries[i].toStdU16String() + u", ";
        // True at i = 15, 31 and so on up to 255, which gives sixteen rows of sixteen entries.
        if (i % 16 == 15)
            rows += u"\r\n";
    }
    wb.setField(Field::Result, rows);
    QTextDocument* doc = dlg.edit(Field::Result)->document();
    QCOMPARE(doc->blockCount(), 17);  // sixteen rows and the empty line after the last CR LF
    std::optional<qreal> end;
    // Stops before block 16, the empty last line, whose width of zero would not match the other
    // rows.
    for (QTextBlock b = doc->begin(); b.isValid() && b.blockNumber() < 16; b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);  // lays the block out
        QTextLayout* layout = b.layout();
        QCOMPARE(layout->lineCount(), 1);
        const qreal x = layout->lineAt(0).naturalTextWidth();
        if (!end)
            end = x;
        QVERIFY2(x == *end, qPrintable(b.text()));
    }
    // Each entry takes four digits, a comma and a space, so a row is 16 * 6 = 96 half-width
    // characters, its trailing space included.
    QCOMPARE(*end, 96 * half);  // sixteen "%04x, " runs
}

void AppFieldsTest::mainFontChoice_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    // SimSun stands last on purpose: the first row must still pick it, which shows that mainFont
    // goes by its own preference and not by the order of the list.
    const QStringList all = {QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing"),
                             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans Mono CJK SC"),
                             QStringLiteral("SimSun")};
    QTest::newRow("SimSun first") << all << true << "SimSun" << 12;
    QTest::newRow("宋体") << QStringList{QStringLiteral("宋体"), QStringLiteral("Noto Sans Mono CJK SC")} << true
                          << QStringLiteral("宋体") << 12;
    QTest::newRow("NSimSun") << QStringList{QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("NSimSun")} << true
                             << "NSimSun" << 12;
    QTest::newRow("Noto Sans Mono CJK SC before the Song-style faces")
        << QStringList{QStringLiteral("AR PL UMing"), QStringLiteral("Noto Serif CJK SC"),
                       QStringLiteral("Noto Sans Mono CJK SC")}
        << true << "Noto Sans Mono CJK SC" << 12;
    QTest::newRow("Noto Serif CJK SC") << QStringList{QStringLiteral("AR PL UMing"),
                                                      QStringLiteral("Noto Serif CJK SC")}
                                       << true << "Noto Serif CJK SC" << 12;
    QTest::newRow("AR PL UMing") << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing")} << true
                                 << "AR PL UMing" << 12;
    // Courier is taken only when none of the CJK faces is there, and with its own size, 5 pixels
    // instead of 12.
    QTest::newRow("Courier fallback") << QStringList{QStringLiteral("Courier"), QStringLiteral("DejaVu Sans")} << true
                                      << "Courier" << 5;
    // The empty family and -1 only fill the columns; with found false the test doesn't compare
    // them.
    QTest::newRow("nothing") << QStringList{QStringLiteral("DejaVu Sans")} << false << "" << -1;
}

void AppFieldsTest::mainFontChoice()
{
    QFETCH(QStringList, families);
    QFETCH(bool, found);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    // Starts as the opposite of the expected value, so the check below fails if mainFont leaves
    // the flag unwritten.
    bool gotFound = !found;
    const QFont font = korvex::mainFont(families, &gotFound);
    QCOMPARE(gotFound, found);
    if (found) {
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), pixels);
    }
}

void AppFieldsTest::labelsNameTheFieldsOfTheChosenItem()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Takes the field's name without the "label" prefix that the object names carry.
    auto label = [&](const char* name) {
        return dlg.findChild<QLabel*>(QStringLiteral("label") + QLatin1String(name));
    };
    QCOMPARE(label("InputB")->text(), QStringLiteral("InputB"));
    select(dlg.menuList(), 2);  // 摘要或密钥计算
    select(dlg.itemList(), 1);  // crc16
    QCOMPARE(label("InputA")->text(), QStringLiteral("InputA 数据"));
    QCOMPARE(label("InputB")->text(), QStringLiteral("InputB 多项式"));
    QCOMPARE(label("InputE")->text(), QStringLiteral("InputE 查找表"));
    QVERIFY(label("InputA")->isEnabled());
    QVERIFY(!label("InputF")->isEnabled());  // not used by crc16
    QCOMPARE(label("InputA")->toolTip(), QStringLiteral("hex字节"));
    QCOMPARE(dlg.edit(Field::InputA)->placeholderText(), QStringLiteral("hex字节"));
    QCOMPARE(dlg.edit(Field::InputE)->placeholderText(), QStringLiteral("结果写在这里"));
    // An empty box shows its placeholder.
    FieldEdit* e = dlg.edit(Field::InputE);
    // The placeholder is painted only while the document is empty, so the pixel count below would
    // otherwise measure ordinary text.
    QVERIFY(e->document()->isEmpty());
    QApplication::processEvents();
    const QImage empty = e->viewport()->grab().toImage();
    int dark = 0;
    // Counts the pixels with a grey value under 200 of 255. The limit is well above black because
    // placeholder text is usually drawn paler than normal text, and more than 10 such pixels are
    // asked for so that a few stray ones don't pass as text.
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            dark += qGray(empty.pixel(x, y)) < 200;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
    // Chosen by the find line too.
    dlg.findLine()->setFocus();
    QTest::keyClicks(dlg.findLine(), QStringLiteral("aes-gcm"));
    QTest::keyClick(dlg.findLine(), Qt::Key_Return);
    QCOMPARE(label("InputH")->text(), QStringLiteral("InputH 标签"));
    QVERIFY2(dlg.edit(Field::InputH)->document()->isEmpty(), qPrintable(dlg.edit(Field::InputH)->toPlainText()));
    QVERIFY(!dlg.edit(Field::InputH)->placeholderText().isEmpty());
    {
        // Repeats the find in a new dialog, where aes-gcm is the first item chosen and nothing is
        // left over from crc16. The empty InputH must then paint its placeholder as well.
        CKorvexDlg fresh;
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.findLine()->setFocus();
        QTest::keyClicks(fresh.findLine(), QStringLiteral("aes-gcm"));
        QTest::keyClick(fresh.findLine(), Qt::Key_Return);
        QApplication::processEvents();
        const QImage h = fresh.edit(Field::InputH)->viewport()->grab().toImage();
        int marks = 0;
        for (int y = 0; y < h.height(); ++y)
            for (int x = 0; x < h.width(); ++x)
                marks += qGray(h.pixel(x, y)) < 200;
        QVERIFY2(marks > 10, qPrintable(QString::number(marks)));
    }

    // Every item's labels fit their controls.
    for (int c = 0; c < dlg.menuList()->count(); ++c) {
        // Selecting a category refills the item list, so the inner loop must read its count after
        // this line.
        select(dlg.menuList(), c);
        for (int i = 0; i < dlg.itemList()->count(); ++i) {
            select(dlg.itemList(), i);
            for (QLabel* l : dlg.findChildren<QLabel*>()) {
                const QFontMetrics m(l->font());
                // The label widths are real ones because the dialog was shown above. The item's
                // name goes into the message, since one failing text among all items would be hard
                // to find otherwise.
                QVERIFY2(m.horizontalAdvance(l->text()) <= l->width(),
                         qPrintable(dlg.itemList()->item(i)->text() + QStringLiteral(": ") + l->text()));
            }
        }
    }
}

// Choosing an item writes its examples over what the user typed, and "clear
// inputA" empties InputA: both keep doing so, and Ctrl+Z in the box brings
// back what was there (Ctrl+Y / Ctrl+Shift+Z the write again).
void AppFieldsTest::examplesAndClearCanBeUndone()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    FieldEdit* a = dlg.edit(Field::InputA);
    FieldEdit* b = dlg.edit(Field::InputB);
    a->setFocus();
    QTest::keyClicks(a, QStringLiteral("my data"));
    b->setFocus();
    QTest::keyClicks(b, QStringLiteral("my key"));
    QVERIFY(wb.field(Field::InputB) == u"my key");

    select(dlg.menuList(), rowOf(dlg.menuList(), QStringLiteral("摘要或密钥计算")));
    select(dlg.itemList(), rowOf(dlg.itemList(), QStringLiteral("crc16")));
    QVERIFY(wb.field(Field::InputA) == u"A1A2A3A4");
    QVERIFY(wb.field(Field::InputB) == u"0x1021");
    // The example must be written as an edit of the box's document. QPlainTextEdit and QTextEdit
    // drop their undo history in setPlainText, and the typed text could then not come back.
    QVERIFY(a->document()->isUndoAvailable());

    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputA) == u"my data");
    QCOMPARE(a->toPlainText(), QStringLiteral("my data"));
    // The key goes straight to b's widget. InputA has already been undone, and InputB still needs
    // its own Ctrl+Z.
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputB) == u"my key");
    QVERIFY(wb.field(Field::InputC) == u"0x0000");  // each box its own undo
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(wb.field(Field::InputB) == u"0x1021");

    // "clear inputA", with line breaks the box shows as one; the undone text
    // is the box's, its line breaks CR LF.
    wb.setField(Field::InputA, u"12\r\n34");
    QTest::mouseClick(dlg.clearInputAButton(), Qt::LeftButton);
    QVERIFY(wb.field(Field::InputA).empty());
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputA) == u"12\r\n34");
    QCOMPARE(a->toPlainText(), QStringLiteral("12\n34"));
    QVERIFY(showsExactly(dlg, Field::InputA));

    // An item that writes nothing into a box adds no step to its undo: the
    // next Ctrl+Z takes back the write before.
    select(dlg.itemList(), rowOf(dlg.itemList(), QStringLiteral("MD5")));
    // The setField of "12\r\n34" was one undo step over "my data", and the clearing after it has
    // been undone already. With no step added by MD5, this Ctrl+Z takes back that setField and
    // lands on "my data".
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputA) == u"my data");
}

// The same ten bytes on three lines, once with each kind of line end a clipboard may carry.
void AppFieldsTest::pastedMultiLineHexDumpParsesAsOneLine_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("LF") << QStringLiteral("A1 A2 A3 A4\nB1 B2 B3 B4\n0c 0d");
    QTest::newRow("CR LF") << QStringLiteral("A1 A2 A3 A4\r\nB1 B2 B3 B4\r\n0c 0d");
    QTest::newRow("CR") << QStringLiteral("A1 A2 A3 A4\rB1 B2 B3 B4\r0c 0d");
}

// Pastes the dump into InputA, then reads it with the hex reader and compares the bytes with those
// of the same digits given on one line.
void AppFieldsTest::pastedMultiLineHexDumpParsesAsOneLine()
{
    QFETCH(QString, clipboard);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Workbench& wb = dlg.workbench();
    QApplication::clipboard()->setText(clipboard);
    dlg.edit(Field::InputA)->setFocus();
    dlg.edit(Field::InputA)->paste();
    // Whichever line ends the clipboard had, the Workbench gets CR LF.
    QVERIFY2(wb.field(Field::InputA) == u"A1 A2 A3 A4\r\nB1 B2 B3 B4\r\n0c 0d", qPrintable(q(wb.field(Field::InputA))));

    std::uint8_t pasted[64] = {};
    std::uint8_t oneLine[64] = {};
    // -1 is no possible length, so a reader that doesn't set it is noticed.
    std::int32_t pastedLength = -1;
    std::int32_t oneLineLength = -1;
    hexStringToBytes(wb, Field::InputA, pasted, sizeof pasted, pastedLength);
    hexStringToBytes(wb, u"InputA", u"A1A2A3A4B1B2B3B40c0d", oneLine, sizeof oneLine, oneLineLength);
    // 4 + 4 + 2 bytes. The lengths are checked before the bytes because a failed QCOMPARE leaves
    // the test, and QByteArray given a negative size would read on to the first zero byte.
    QCOMPARE(pastedLength, 10);
    QCOMPARE(oneLineLength, 10);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(pasted), pastedLength), QByteArray::fromHex("a1a2a3a4b1b2b3b40c0d"));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(oneLine), oneLineLength), QByteArray::fromHex("a1a2a3a4b1b2b3b40c0d"));
    QVERIFY(wb.field(Field::Result) == kBanner);  // no parser message
}

void AppFieldsTest::typingReachesWorkbenchWithCrLf()
{
    CKorvexDlg dlg;
    dlg.show();
    // Waits for the window to be active, not just exposed, because a widget gets the keyboard
    // focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    FieldEdit* a = dlg.edit(Field::InputA);
    a->setFocus();
    QTest::keyClicks(a, QStringLiteral("ab"));
    // Shift+Return is the key that breaks a line in a box; the Workbench receives it as CR LF.
    QTest::keyClick(a, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(a, QStringLiteral("cd"));
    QTest::keyClick(a, Qt::Key_Return);  // inserts nothing
    QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY2(dlg.workbench().field(Field::InputA) == u"ab\r\ncd", qPrintable(q(dlg.workbench().field(Field::InputA))));
    QCOMPARE(a->toPlainText(), QStringLiteral("ab\ncd"));
    // The three presses remove "d", "c" and then the line break. The last one must take CR and LF
    // together, or a lone CR would stay behind "ab".
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::keyClick(a, Qt::Key_Backspace);
    QVERIFY(dlg.workbench().field(Field::InputA) == u"ab");
    // Typing into Result changes the Workbench's Result, and a later append
    // lands after it.
    FieldEdit* r = dlg.edit(Field::Result);
    r->setFocus();
    // The banner ends with a line break, so "xy" is typed on the empty line after it.
    r->moveCursor(QTextCursor::End);
    QTest::keyClicks(r, QStringLiteral("xy"));
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner + u"xy");
    // appendResult starts no new line of its own: "z" directly follows the typed "xy".
    dlg.workbench().appendResult(u"z\r\n");
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner + u"xyz\r\n");
}

// An edit must change only its own part of the Workbench's text. Rebuilding the field from the box
// would turn every LF into CR LF, since the box no longer tells the two apart.
void AppFieldsTest::editKeepsLineBreaksOutsideTheEdit()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    // PEM text is written with LF line ends; an edit elsewhere keeps them.
    wb.setField(Field::InputB, u"-----BEGIN-----\nQUJD\r\nREVG\n-----END-----\n");
    FieldEdit* b = dlg.edit(Field::InputB);
    // Both kinds of break count once: four breaks make five blocks, the last one empty.
    QCOMPARE(b->document()->blockCount(), 5);
    b->setFocus();
    // Block numbers start at 0, so this is the "QUJD" line, the one that ends in CR LF.
    QTextCursor cursor(b->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    b->setTextCursor(cursor);
    QTest::keyClicks(b, QStringLiteral("=="));
    QVERIFY2(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==\r\nREVG\n-----END-----\n",
             qPrintable(q(wb.field(Field::InputB))));
    // Joining two lines removes exactly the one line break between them.
    QTest::keyClick(b, Qt::Key_Delete);
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==REVG\n-----END-----\n");
    // A break typed by the user is CR LF even between lines that end in LF.
    QTest::keyClick(b, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==\r\nREVG\n-----END-----\n");
    // Undo goes back through the user's own edits.
    b->undo();
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==REVG\n-----END-----\n");
}

void AppFieldsTest::minimiseAndRestoreKeepFields()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.workbench().setField(Field::InputG, u"r\r\ns");
    dlg.showMinimized();
    // The window system may carry out the change of state later, so the state is polled and not
    // read once.
    QTRY_VERIFY(dlg.isMinimized());
    QVERIFY(!dlg.windowIcon().isNull());
    dlg.showNormal();
    QTRY_VERIFY(!dlg.isMinimized());
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
    QVERIFY(dlg.workbench().field(Field::InputG) == u"r\r\ns");
    for (Field f : kAllFields)
        QVERIFY(showsExactly(dlg, f));
}

// Calls the conversions directly, with positions counted as the box counts them, one per line
// break.
void AppFieldsTest::fieldTextConversions()
{
    // U+2029, the paragraph separator, is what Qt's text documents use between blocks.
    const QString P(QChar(0x2029));
    // CR LF, a lone CR and a lone LF each become a single separator.
    QCOMPARE(fieldtext::toDisplay(u"a\r\nb\rc\nd"), q(u"a") + P + q(u"b") + P + q(u"c") + P + q(u"d"));
    // The way back makes CR LF of all four breaks: U+2029, LF, U+2028 and an existing CR LF, which
    // must not be doubled.
    QVERIFY(fieldtext::fromDisplay(q(u"a") + P + q(u"b\nc") + QChar(0x2028) + q(u"d\r\ne")) ==
            u"a\r\nb\r\nc\r\nd\r\ne");
    // Position 3 in the box is "c", after "a", "b" and the break. In the stored text the break
    // takes two units, so "c" is at 4.
    QCOMPARE(fieldtext::textOffset(u"ab\r\ncd", 3), std::size_t(4));
    // A position past the end is held to the length of the stored text, 6.
    QCOMPARE(fieldtext::textOffset(u"ab\r\ncd", 99), std::size_t(6));
    // Removes one character at position 1, the LF, and inserts a break and "k". The new break is
    // written as CR LF, and the CR LF after "y" stays as it was.
    QVERIFY(fieldtext::splice(u"x\ny\r\nz", 1, 1, P + q(u"k")) == u"x\r\nky\r\nz");
    // Position 5 is the end of the text as the box counts it, although the stored text has six
    // units.
    QVERIFY(fieldtext::splice(u"x\ny\r\nz", 5, 0, q(u"!")) == u"x\ny\r\nz!");
    // The common start "abc" and the common end "def" are left out, so one "X" is replaced by two
    // "Y".
    const fieldtext::Edit e = fieldtext::diff(q(u"abcXdef"), q(u"abcYYdef"));
    QCOMPARE(e.pos, 3);
    QCOMPARE(e.removed, 1);
    QCOMPARE(e.added, 2);
    // The added "a" could be at 0, 1 or 2. The common start is matched first and uses up the old
    // text, so the edit is placed at 2 and the common end must not count the same letters again.
    const fieldtext::Edit same = fieldtext::diff(q(u"aa"), q(u"aaa"));
    QCOMPARE(same.pos, 2);
    QCOMPARE(same.removed, 0);
    QCOMPARE(same.added, 1);
    // Lone surrogates and a zero code unit pass through unchanged.
    const std::u16string odd = {u'a', char16_t(0xD800), u'b', char16_t(0), char16_t(0xDC00)};
    // The round trip is exact because the text has no line breaks; a lone LF would come back as CR
    // LF.
    QVERIFY(fieldtext::fromDisplay(fieldtext::toDisplay(odd)) == odd);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp; without
// it the class would have no meta-object, through which Qt Test finds the slots.
KORVEX_APP_TEST_MAIN(AppFieldsTest)
#include "fields_test.moc"
