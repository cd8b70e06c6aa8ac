// The window over files: the sixth category, a large file checked away from
// the window's thread (the window keeps handling events, shows progress, and
// Cancel leaves every field as it was plus one line), a dropped file's path
// in the box under the pointer, and "Replace with file as hex…".
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "algo/filecheck/file_checksum.h"
#include "app/field_edit.h"
#include "app/file_input.h"
#include "app/korvex_dlg.h"
#include "app/long_run.h"
#include "catalogue/catalogue.h"
#include "items/filecheck/filecheck_items.h"

using namespace korvex;

namespace {

// The length is passed along, so the view needs no terminating zero. Field texts go through here
// before QCOMPARE so that a mismatch prints both strings readably.
QString q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A folder of this process's own under the temporary folder: another run of
// these tests at the same time (a second build tree, another developer on
// the machine) would otherwise rewrite the large files while this one reads
// them.
std::filesystem::path scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() /
                                  ("korvex_window_" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::filesystem::path writeFile(const std::string& name, std::size_t size)
{
    const std::filesystem::path p = scratchFolder() / name;
    std::ofstream out(p, std::ios::binary);
    std::mt19937 rng(1);
    std::string chunk(1 << 16, '\0');
    for (std::size_t done = 0; done < size; done += chunk.size()) {
        for (char& c : chunk)
            c = static_cast<char>(rng());
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
    }
    return p;
}

// Chooses an item through the lists, as a user would.
void chooseItem(CKorvexDlg& dlg, const QString& category, const QString& item)
{
    const QList<QListWidgetItem*> categories = dlg.menuList()->findItems(category, Qt::MatchExactly);
    QVERIFY(categories.size() == 1);
    dlg.menuList()->setCurrentItem(categories.front());
    const QList<QListWidgetItem*> found = dlg.itemList()->findItems(item, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    dlg.itemList()->setCurrentItem(found.front());
}

void chooseFileChecksum(CKorvexDlg& dlg)
{
    chooseItem(dlg, QStringLiteral("CRC与文件校验"), QStringLiteral("文件校验"));
}

// Chooses "Replace with file as hex…" in the context menu of `field`'s box.
void replaceThroughContextMenu(CKorvexDlg& dlg, Field field)
{
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->text() == FileInput::replaceEntryText())
                a->trigger();
        menu->close();
    });
    emit dlg.edit(field)->customContextMenuRequested(QPoint(5, 5));
}

}  // namespace

class FileWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sixthCategoryListsFileChecksum();
    void smallFileRunsAtOnce();
    void largeFileRunsOffTheWindowsThread();
    void cancelLeavesFieldsAndAppendsOneLine();
    void fileOfNoReportedSizeIsReadToItsEnd();
    void droppedFileGoesToTheBoxUnderThePointer();
    void replaceWithFileAsHex();
    void fileReplacesTheItemsExample();
};

void FileWindowTest::sixthCategoryListsFileChecksum()
{
    CKorvexDlg dlg;
    QVERIFY(dlg.menuList()->count() >= 6);
    // Rows count from zero, so row 5 is the sixth category; the count check above ensures that the
    // row exists.
    QCOMPARE(dlg.menuList()->item(5)->text(), QStringLiteral("CRC与文件校验"));
    chooseFileChecksum(dlg);
    QCOMPARE(dlg.itemList()->currentItem()->text(), QStringLiteral("文件校验"));
    // The example is the running program itself.
    QVERIFY(!dlg.workbench().field(Field::InputA).empty());
    QVERIFY(std::filesystem::is_regular_file(std::filesystem::path(dlg.workbench().field(Field::InputA))));
}

void FileWindowTest::smallFileRunsAtOnce()
{
    const std::filesystem::path p = writeFile("korvex_window_small.bin", 1000);
    CKorvexDlg dlg;
    chooseFileChecksum(dlg);
    // Set after the item is chosen, because choosing it puts an example path in InputA.
    dlg.workbench().setField(Field::InputA, p.u16string());
    dlg.startCalcButton()->click();
    // click() returns only after its slots have run, so a small file must already be finished
    // here, with no event loop pass in between.
    QVERIFY(!dlg.longRun()->running());
    QVERIFY(dlg.workbench().field(Field::Result).ends_with(u"\r\n"));
    QVERIFY(dlg.workbench().field(Field::Result).find(u"size: 1000 bytes (0x3e8)\r\n") != std::u16string::npos);
    std::filesystem::remove(p);
}

void FileWindowTest::largeFileRunsOffTheWindowsThread()
{
    const std::size_t size = 48 * 1024 * 1024;
    const std::filesystem::path p = writeFile("korvex_window_large.bin", size);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    chooseFileChecksum(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    const std::u16string before = dlg.workbench().field(Field::Result);
    bool exited = false;
    dlg.exitProcess = [&](int) { exited = true; };

    QSignalSpy done(dlg.longRun(), &LongRun::finished);
    int ticks = 0;
    int highest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        highest = std::max(highest, dlg.longRun()->progressBar()->value());
    });
    ticker.start(1);
    QTest::mouseClick(dlg.startCalcButton(), Qt::LeftButton);

    // Back in the event loop at once, with the fields locked and the focus on
    // Cancel (never on "exit", where a Space would end the program).
    QVERIFY(dlg.longRun()->running());
    QCOMPARE(QApplication::focusWidget(), dlg.longRun()->cancelButton());
    QVERIFY(dlg.longRun()->progressBar()->isVisible());
    QVERIFY(dlg.longRun()->cancelButton()->isVisible());
    QVERIFY(!dlg.startCalcButton()->isEnabled());
    QVERIFY(!dlg.menuList()->isEnabled());
    QVERIFY(!dlg.itemList()->isEnabled());
    QVERIFY(!dlg.clearInputAButton()->isEnabled());
    QVERIFY(dlg.exitButton()->isEnabled());
    QVERIFY(dlg.longRun()->cancelButton()->isEnabled());
    for (Field f : kAllFields)
        QVERIFY(dlg.edit(f)->isReadOnly());
    QCOMPARE(dlg.workbench().field(Field::Result), before);
    // The find line is locked too; a larger window keeps the bar over "StartCalc".
    QVERIFY(!dlg.findLine()->isEnabled());
    dlg.resize(dlg.size() * 3 / 2);
    QCOMPARE(dlg.longRun()->progressBar()->geometry().topLeft(), dlg.startCalcButton()->geometry().topLeft());
    QCOMPARE(dlg.longRun()->cancelButton()->geometry().bottomRight(), dlg.startCalcButton()->geometry().bottomRight());

    QVERIFY(done.wait(120000));
    QCOMPARE(dlg.runStatus(), QStringLiteral("done"));  // from the worker's outcome
    QVERIFY(ticks > 1);                                 // the window kept handling events meanwhile
    QVERIFY(highest > 0);
    QVERIFY(!dlg.longRun()->progressBar()->isVisible());
    QVERIFY(dlg.startCalcButton()->isEnabled());
    QVERIFY(!dlg.edit(Field::InputA)->isReadOnly());
    QVERIFY(dlg.menuList()->isEnabled());
    QVERIFY(dlg.clearInputAButton()->isEnabled());
    // The focus is back on "StartCalc", which started the run.
    QCOMPARE(QApplication::focusWidget(), dlg.startCalcButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!exited);

    // The same text as the item gives on the window's thread.
    Workbench direct;
    direct.setField(Field::InputA, p.u16string());
    QCOMPARE(calcFileChecksum(direct), Outcome::Ok);
    QCOMPARE(q(dlg.workbench().field(Field::Result)), q(before + direct.field(Field::Result)));
    QCOMPARE(dlg.edit(Field::Result)->toPlainText().endsWith(QStringLiteral("\n")), true);
    std::filesystem::remove(p);
}

void FileWindowTest::cancelLeavesFieldsAndAppendsOneLine()
{
    const std::filesystem::path p = writeFile("korvex_window_cancel.bin", 24 * 1024 * 1024);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    chooseFileChecksum(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    dlg.workbench().setField(Field::InputH, u"kept");
    std::array<std::u16string, kFieldCount> before;
    for (Field f : kAllFields)
        before[static_cast<int>(f)] = dlg.workbench().field(f);

    // By the Cancel button, and by Esc in a field.
    for (int way = 0; way < 2; ++way) {
        QSignalSpy done(dlg.longRun(), &LongRun::finished);
        // Started with the focus in a box (StartCalc's shortcut-free click):
        // the focus comes back to that box.
        dlg.edit(Field::InputH)->setFocus();
        dlg.startCalcButton()->click();
        QVERIFY(dlg.longRun()->running());
        if (way == 0)
            QTest::mouseClick(dlg.longRun()->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(dlg.edit(Field::InputB), Qt::Key_Escape);
        QVERIFY(done.wait(60000));
        QCOMPARE(dlg.runStatus(), QStringLiteral("refused: calculation cancelled"));
        before[0] += u"calculation cancelled\r\n";
        for (Field f : kAllFields)
            QCOMPARE(q(dlg.workbench().field(f)), q(before[static_cast<int>(f)]));
        QCOMPARE(QApplication::focusWidget(), dlg.edit(Field::InputH));
    }
    QVERIFY(dlg.menuList()->isEnabled());
    std::filesystem::remove(p);
}

// A file of /proc reports 0 bytes: its length is known only by reading it,
// so it runs in the background, and the bar shows the bytes read.
void FileWindowTest::fileOfNoReportedSizeIsReadToItsEnd()
{
    if (!std::filesystem::exists("/proc/self/status"))
        QSKIP("no /proc");
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    chooseFileChecksum(dlg);
    dlg.workbench().setField(Field::InputA, u"/proc/self/status");
    QSignalSpy done(dlg.longRun(), &LongRun::finished);
    dlg.startCalcButton()->click();
    QVERIFY(dlg.longRun()->running());
    QVERIFY(done.wait(60000));
    const std::u16string& result = dlg.workbench().field(Field::Result);
    const std::size_t at = result.rfind(u"size: ");
    QVERIFY(at != std::u16string::npos);
    QVERIFY(result.compare(at, 14, u"size: 0 bytes ") != 0);
    const QString size = q(result.substr(at + 6, result.find(u' ', at + 6) - at - 6));
    QCOMPARE(dlg.longRun()->progressBar()->text(), size + QStringLiteral(" bytes"));
}

void FileWindowTest::droppedFileGoesToTheBoxUnderThePointer()
{
    const std::filesystem::path p = writeFile("korvex_window_drop.bin", 10);
    const QString path = QString::fromStdString(p.string());
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});

    // On a box, the box takes it; on the window's background, InputA.
    const struct {
        QWidget* target;
        Field filled;
    } cases[] = {
        {dlg.edit(Field::InputA)->viewport(), Field::InputA},
        {dlg.edit(Field::InputC)->viewport(), Field::InputC},
        {dlg.edit(Field::InputH)->viewport(), Field::InputH},
        {&dlg, Field::InputA},
    };
    for (const auto& [target, filled] : cases) {
        for (Field f : kAllFields)
            if (f != Field::Result)
                dlg.workbench().setField(f, u"old");
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        for (Field f : kAllFields) {
            if (f == Field::Result)
                continue;
            const QString expected = f == filled ? path : QStringLiteral("old");
            QCOMPARE(q(dlg.workbench().field(f)), expected);
            QCOMPARE(dlg.edit(f)->toPlainText(), expected);
        }
    }
    std::filesystem::remove(p);
}

void FileWindowTest::replaceWithFileAsHex()
{
    const std::filesystem::path small = scratchFolder() / "korvex_window_hex.bin";
    std::ofstream(small, std::ios::binary) << std::string("\x01\xab\xff", 3);
    const std::filesystem::path big = writeFile("korvex_window_hex_big.bin", 20001);

    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FileInput* input = dlg.fileInput();
    // The whole text goes, wherever the cursor is.
    dlg.workbench().setField(Field::InputB, u"xy");
    QTextCursor c = dlg.edit(Field::InputB)->textCursor();
    c.setPosition(1);
    dlg.edit(Field::InputB)->setTextCursor(c);
    QVERIFY(input->replaceWithFileAsHex(Field::InputB, QString::fromStdString(small.string())));
    QCOMPARE(q(dlg.workbench().field(Field::InputB)), QStringLiteral("01ABFF"));

    // Too large: refused, the box keeps its text.
    dlg.workbench().setField(Field::InputC, u"kept");
    const std::u16string result = dlg.workbench().field(Field::Result);
    QVERIFY(!input->replaceWithFileAsHex(Field::InputC, QString::fromStdString(big.string())));
    QCOMPARE(q(dlg.workbench().field(Field::InputC)), QStringLiteral("kept"));
    QCOMPARE(q(dlg.workbench().field(Field::Result)),
             q(result + u"file too large for a field: 20001 bytes, a field takes at most 20000 bytes; nothing "
                        u"inserted\r\n"));

    // Through the context menu of an input box.
    input->chooseFile = [&] { return QString::fromStdString(small.string()); };
    dlg.workbench().setField(Field::InputD, u"");
    replaceThroughContextMenu(dlg, Field::InputD);
    QCOMPARE(q(dlg.workbench().field(Field::InputD)), QStringLiteral("01ABFF"));
    std::filesystem::remove(small);
    std::filesystem::remove(big);
}

// Choosing SHA512 fills InputA with its example; the file chosen next is
// hashed alone, and one Ctrl+Z brings the example back.
void FileWindowTest::fileReplacesTheItemsExample()
{
    const std::filesystem::path small = scratchFolder() / "korvex_window_sha512.bin";
    std::ofstream(small, std::ios::binary) << std::string("\x01\xab\xff", 3);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseItem(dlg, QStringLiteral("摘要或密钥计算"), QStringLiteral("SHA512"));
    const QString example = q(dlg.workbench().field(Field::InputA));
    QCOMPARE(example, QStringLiteral("A1A2A3A4"));

    dlg.fileInput()->chooseFile = [&] { return QString::fromStdString(small.string()); };
    FieldEdit* a = dlg.edit(Field::InputA);
    a->moveCursor(QTextCursor::End);
    replaceThroughContextMenu(dlg, Field::InputA);
    QCOMPARE(q(dlg.workbench().field(Field::InputA)), QStringLiteral("01ABFF"));
    QCOMPARE(a->toPlainText(), QStringLiteral("01ABFF"));

    // SHA-512 of 01 ab ff, from `openssl dgst -sha512`, as the item's
    // "%02x " run.
    const QString openssl = QStringLiteral("d5607bcc694c23f7ca055ec6689b30070c7a98fc9dcc82e52c6570774eaa4f9c"
                                           "fd56eb50a0dd1a56184bcb93f093b821561d7ecd510933c79bcfa761fd77f9cc");
    QString expected = QStringLiteral("sha512 digest:\r\n");
    for (qsizetype i = 0; i < openssl.size(); i += 2)
        expected += openssl.mid(i, 2) + QChar(u' ');
    expected += QStringLiteral("\r\n");
    dlg.startCalcButton()->click();
    QVERIFY(q(dlg.workbench().field(Field::Result)).contains(expected));

    QVERIFY(a->document()->isUndoAvailable());
    a->undo();
    QCOMPARE(a->toPlainText(), example);
    QCOMPARE(q(dlg.workbench().field(Field::InputA)), example);
    std::filesystem::remove(small);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FileWindowTest tc;
    const int failed = QTest::qExec(&tc, argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
    return failed;
}
#include "file_window_test.moc"
