// The window over files: the sixth category, a large file checked away from
// the window's thread (the window keeps handling events, shows progress, and
// Cancel leaves every field as it was plus one line), a dropped file's path
// in InputA, and "Insert file as hex…".
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextCursor>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/field_edit.h"
#include "app/file_input.h"
#include "app/korvex_dlg.h"
#include "app/long_run.h"
#include "catalogue/catalogue.h"
#include "algo/filecheck/file_checksum.h"
#include "items/filecheck/filecheck_items.h"

using namespace korvex;

namespace {

// The length is passed along, so the view needs no terminating zero. Field texts go through here
// before QCOMPARE so that a mismatch prints both strings readably.
QString q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes exactly size bytes of pseudo-random data in 64 KiB chunks. The fixed seed gives the same
// bytes on every run, and the stream closes on return, so a caller can open the file at once. The
// caller removes the file.
std::filesystem::path writeFile(const std::string& name, std::size_t size)
{
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    std::ofstream out(p, std::ios::binary);
    std::mt19937 rng(1);
    std::string chunk(1 << 16, '\0');
    for (std::size_t done = 0; done < size; done += chunk.size()) {
        for (char& c : chunk)
            c = static_cast<char>(rng());
        // The last chunk is cut to what remains: for size 1000 the loop runs once and writes 1000
        // of the 65536 bytes.
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
    }
    return p;
}

// Chooses "文件校验" through the lists, as a user would.
void chooseFileChecksum(CKorvexDlg& dlg)
{
    const QList<QListWidgetItem*> category =
        dlg.menuList()->findItems(QStringLiteral("CRC与文件校验"), Qt::MatchExactly);
    QVERIFY(category.size() == 1);
    // The category must become current before the item list is searched, since the items looked up
    // next belong to it. The size check above also keeps front() off an empty list.
    dlg.menuList()->setCurrentItem(category.front());
    const QList<QListWidgetItem*> found = dlg.itemList()->findItems(QStringLiteral("文件校验"), Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    dlg.itemList()->setCurrentItem(found.front());
}

}  // namespace

// QTest finds the cases through the meta-object and runs the private slots in the order they are
// declared, so a new case has to be declared there. Because the class lives in a .cpp file, the
// moc output is included at the end.
class FileWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sixthCategoryListsFileChecksum();
    void smallFileRunsAtOnce();
    void largeFileRunsOffTheWindowsThread();
    void cancelLeavesFieldsAndAppendsOneLine();
    void droppedFileGoesToInputA();
    void insertFileAsHex();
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
    // 48 MiB is 50331648 bytes, or 768 chunks of writeFile; the file has to be big enough that the
    // run is still going when click() returns.
    const std::size_t size = 48 * 1024 * 1024;
    const std::filesystem::path p = writeFile("korvex_window_large.bin", size);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseFileChecksum(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    // Taken after the item is chosen and before the start, as the run appends to whatever Result
    // holds by then.
    const std::u16string before = dlg.workbench().field(Field::Result);

    // Connected before the click so that the signal cannot be missed.
    QSignalSpy done(dlg.longRun(), &LongRun::finished);
    int ticks = 0;
    int highest = 0;
    QTimer ticker;
    // The lambda holds references to the counters and the dialog. The ticker is declared after
    // them and so is destroyed first, which keeps it from firing into dead locals.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        highest = std::max(highest, dlg.longRun()->progressBar()->value());
    });
    ticker.start(1);
    dlg.startCalcButton()->click();

    // Back in the event loop at once, with the fields locked.
    QVERIFY(dlg.longRun()->running());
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
    // Progress bar and Cancel together cover the place of "StartCalc": one shares its top left
    // corner, the other its bottom right. Checking after the resize shows that they follow the
    // layout.
    QCOMPARE(dlg.longRun()->progressBar()->geometry().topLeft(), dlg.startCalcButton()->geometry().topLeft());
    QCOMPARE(dlg.longRun()->cancelButton()->geometry().bottomRight(),
             dlg.startCalcButton()->geometry().bottomRight());

    // wait() runs the event loop, which is what lets the ticker fire; it returns as soon as the
    // signal arrives, or false after two minutes.
    QVERIFY(done.wait(120000));
    QVERIFY(ticks > 1);  // the window kept handling events meanwhile
    QVERIFY(highest > 0);
    QVERIFY(!dlg.longRun()->progressBar()->isVisible());
    QVERIFY(dlg.startCalcButton()->isEnabled());
    QVERIFY(!dlg.edit(Field::InputA)->isReadOnly());
    QVERIFY(dlg.menuList()->isEnabled());
    QVERIFY(dlg.clearInputAButton()->isEnabled());

    // The same text as the item gives on the window's thread.
    Workbench direct;
    direct.setField(Field::InputA, p.u16string());
    QCOMPARE(calcFileChecksum(direct), Outcome::Ok);
    // The expected text is the old Result followed by the output of the direct run, so both ways
    // must agree to the character.
    QCOMPARE(q(dlg.workbench().field(Field::Result)), q(before + direct.field(Field::Result)));
    // The field stores "\r\n", while the edit's plain text has "\n" alone.
    QCOMPARE(dlg.edit(Field::Result)->toPlainText().endsWith(QStringLiteral("\n")), true);
    std::filesystem::remove(p);
}

void FileWindowTest::cancelLeavesFieldsAndAppendsOneLine()
{
    const std::filesystem::path p = writeFile("korvex_window_cancel.bin", 24 * 1024 * 1024);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseFileChecksum(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    // A recognisable value in a field other than the path, so that a cancel which cleared or reset
    // inputs would show.
    dlg.workbench().setField(Field::InputH, u"kept");
    std::array<std::u16string, kFieldCount> before;
    for (Field f : kAllFields)
        before[static_cast<int>(f)] = dlg.workbench().field(f);

    // By the Cancel button, and by Esc in a field.
    for (int way = 0; way < 2; ++way) {
        // A fresh spy for each pass, so the wait is for this run's signal and not the previous
        // one. The second pass also shows that a new run can start after a cancel.
        QSignalSpy done(dlg.longRun(), &LongRun::finished);
        dlg.startCalcButton()->click();
        QVERIFY(dlg.longRun()->running());
        if (way == 0)
            QTest::mouseClick(dlg.longRun()->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(dlg.edit(Field::InputB), Qt::Key_Escape);
        QVERIFY(done.wait(60000));
        // Index 0 is the one entry expected to change. The line is added to the snapshot on each
        // pass, so the second pass expects it twice.
        before[0] += u"calculation cancelled\r\n";
        for (Field f : kAllFields)
            QCOMPARE(q(dlg.workbench().field(f)), q(before[static_cast<int>(f)]));
    }
    QVERIFY(dlg.menuList()->isEnabled());
    std::filesystem::remove(p);
}

void FileWindowTest::droppedFileGoesToInputA()
{
    const std::filesystem::path p = writeFile("korvex_window_drop.bin", 10);
    const QString path = QString::fromStdString(p.string());
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});

    // On InputA, and on the window's background.
    for (QWidget* target : {dlg.edit(Field::InputA)->viewport(), static_cast<QWidget*>(&dlg)}) {
        // Reset on each pass; the path must replace "old", not be inserted beside it.
        dlg.workbench().setField(Field::InputA, u"old");
        const QPoint at(5, 5);
        // The events only point to the mime data, which must outlive them. sendEvent delivers
        // directly, so the result can be checked on the next line.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(q(dlg.workbench().field(Field::InputA)), path);
        QCOMPARE(dlg.edit(Field::InputA)->toPlainText(), path);
    }
    std::filesystem::remove(p);
}

void FileWindowTest::insertFileAsHex()
{
    const std::filesystem::path small = std::filesystem::temp_directory_path() / "korvex_window_hex.bin";
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before they are read.
    std::ofstream(small, std::ios::binary) << std::string("\x01\xab\xff", 3);
    const std::filesystem::path big = writeFile("korvex_window_hex_big.bin", 20001);

    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FileInput* input = dlg.fileInput();
    dlg.workbench().setField(Field::InputB, u"xy");
    QTextCursor c = dlg.edit(Field::InputB)->textCursor();
    c.setPosition(1);
    // textCursor() returns a copy, so the moved cursor has to be set back. Position 1 lies between
    // "x" and "y", hence "x01ABFFy".
    dlg.edit(Field::InputB)->setTextCursor(c);
    QVERIFY(input->insertFileAsHex(Field::InputB, QString::fromStdString(small.string())));
    QCOMPARE(q(dlg.workbench().field(Field::InputB)), QStringLiteral("x01ABFFy"));

    const std::u16string result = dlg.workbench().field(Field::Result);
    // 20001 bytes is one over the limit of 20000: the call returns false, InputC stays empty and
    // Result gains one line.
    QVERIFY(!input->insertFileAsHex(Field::InputC, QString::fromStdString(big.string())));
    QCOMPARE(q(dlg.workbench().field(Field::InputC)), QString());
    QCOMPARE(q(dlg.workbench().field(Field::Result)),
             q(result + u"file too large for a field: 20001 bytes, a field takes at most 20000 bytes; nothing "
                        u"inserted\r\n"));

    // Through the context menu of an input box.
    input->chooseFile = [&] { return QString::fromStdString(small.string()); };
    dlg.workbench().setField(Field::InputD, u"");
    // Must be scheduled before the menu is requested: the text is compared right after the emit,
    // so the menu has to be worked and closed while that call is still in progress.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->text() == FileInput::insertEntryText())
                a->trigger();
        menu->close();
    });
    FieldEdit* d = dlg.edit(Field::InputD);
    emit d->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(q(dlg.workbench().field(Field::InputD)), QStringLiteral("01ABFF"));
    std::filesystem::remove(small);
    std::filesystem::remove(big);
}

// The application object has to exist before any widget. qExec returns the number of failed cases,
// so the exit code is 0 only when all pass.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FileWindowTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "file_window_test.moc"
