// Tests of the Korvex window over the offscreen platform: start-up state,
// lists and buttons driving the Workbench, the field binding between the
// Workbench text and the widgets, keys, fonts, layout and the About box.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/field_edit.h"
#include "app/field_text.h"
#include "app/korvex_dlg.h"
#include "catalogue/catalogue.h"
#include "korvex_version.h"
#include "workbench/hex_readers.h"

using namespace korvex;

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

namespace {

// Every row of the item table, so that the walks through the lists below
// prove they reached each item.
int tableItemCount()
{
    int n = 0;
    for (const korvex::Category& cat : korvex::catalogue())
        n += static_cast<int>(cat.items.size());
    return n;
}

QString q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

const std::u16string kBanner =
    std::u16string(kBannerLines[0]) + std::u16string(kBannerLines[1]) + std::u16string(kBannerLines[2]);

// What the Result box shows: its document text, one '\n' per line break.
QString shown(const CKorvexDlg& dlg, Field f)
{
    return dlg.edit(f)->toPlainText();
}

QString expectedShown(std::u16string_view text)
{
    return fieldtext::toMessageText(text);
}

// The box's document character for character (no-break spaces and line
// separators kept), against the Workbench text in document form.
bool showsExactly(CKorvexDlg& dlg, Field f)
{
    return dlg.edit(f)->document()->toRawText() == fieldtext::toDisplay(dlg.workbench().field(f));
}

// Runs `check` on the next modal window once it is up, from the event loop.
void whenModal(std::function<void(QWidget*)> check)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            check(modal);
        }
    });
    timer->start();
}

// Every control of the window with its place at the starting size, in dialog units.
struct ControlPlace {
    QWidget* widget;
    int x, y, w, h;
};

std::vector<ControlPlace> startingPlaces(const CKorvexDlg& dlg)
{
    auto label = [&](const char* name) { return dlg.findChild<QLabel*>(QString::fromLatin1(name)); };
    return {
        {dlg.edit(Field::Result), 7, 17, 315, 85},
        {dlg.edit(Field::InputA), 7, 113, 315, 45},
        {dlg.edit(Field::InputB), 7, 171, 315, 42},
        {dlg.edit(Field::InputC), 7, 226, 151, 42},
        {dlg.edit(Field::InputD), 171, 228, 151, 40},
        {dlg.edit(Field::InputE), 7, 284, 150, 35},
        {dlg.edit(Field::InputF), 172, 284, 148, 34},
        {dlg.edit(Field::InputG), 7, 332, 148, 32},
        // The field labels reach into the free strip over their boxes, so a
        // field's Chinese name is not cut at the bottom.
        {dlg.edit(Field::InputH), 172, 333, 147, 31},
        {label("labelResult"), 7, 7, 312, 9},
        {label("labelInputA"), 7, 102, 313, 10},
        {label("labelInputB"), 7, 159, 314, 11},
        {label("labelInputC"), 7, 214, 144, 11},
        {label("labelInputD"), 171, 216, 143, 11},
        {label("labelInputE"), 12, 270, 143, 11},
        {label("labelInputF"), 173, 271, 143, 11},
        {label("labelInputG"), 7, 320, 145, 11},
        {label("labelInputH"), 173, 320, 143, 11},
        {label("labelMenu"), 332, 7, 18, 8},
        {dlg.menuList(), 332, 18, 194, 83},
        {label("labelItem"), 332, 105, 16, 8},
        {dlg.itemList(), 331, 114, 195, 194},
        {dlg.startCalcButton(), 331, 314, 97, 50},
        {dlg.clearInputAButton(), 436, 313, 90, 25},
        {dlg.exitButton(), 436, 340, 90, 24},
        {dlg.findLine(), 356, 3, 170, 13},
    };
}

int rowOf(const QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.front());
}

void select(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class AppTest : public QObject {
    Q_OBJECT

private slots:
    void startUpShowsBannerCategoriesAndItems();
    void layoutFollowsDialogUnits();
    void windowGrowsAroundResult();
    void tabOrderAndButtons();
    void textsFitTheirControls();
    void everyCategoryInViewWithoutScrolling();
    void fontsOfTheFields();
    void hexLinesUpInColumns();
    void mainFontChoice_data();
    void mainFontChoice();
    void mulDivRounds();
    void choosingCategoryAndItemAppendsGuidanceAndWritesExamples();
    void labelsNameTheFieldsOfTheChosenItem();
    void findChoosesAsTheListsDo();
    void findMatchesNamesAndAliases_data();
    void findMatchesNamesAndAliases();
    void findKeysAndFocus();
    void welcomeDonateEmptiesItemList();
    void startCalcWithoutItem();
    void listSelectionCannotBeCleared();
    void clearInputA();
    void examplesAndClearCanBeUndone();
    void pastedMultiLineHexDumpParsesAsOneLine_data();
    void pastedMultiLineHexDumpParsesAsOneLine();
    void extractHexThroughTheWindow();
    void typingReachesWorkbenchWithCrLf();
    void editKeepsLineBreaksOutsideTheEdit();
    void enterAndEscLeaveTheWindowOpen();
    void runKeysStartTheChosenItemFromAnyBox();
    void enterInItemListChoosesWithoutRunning();
    void clearResultIsOneUndoStep();
    void windowShrinksToFitASmallScreen();
    void appendsGoInIncrementallyAtTheEnd();
    void loneCrAndLfShowAsLineBreaks();
    void crLfSplitOverTwoAppendsIsOneBreak();
    void resultLimitCountsWorkbenchText();
    void messageBoxIsModalWithOk();
    void saveResultFromItsContextMenu();
    void failedSaveShowsTheReason();
    void aboutBoxOpensAndCloses();
    void aboutFromKeyAndContextMenu();
    void exitEndsAtOnceWithStatusZero();
    void minimiseAndRestoreKeepFields();
    void fieldTextConversions();
    void everyItemsOutputIsShownExactly();
    void longInputsAndOutputsThroughEveryItem();
};

void AppTest::startUpShowsBannerCategoriesAndItems()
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
    QCOMPARE(dlg.itemList()->count(), int(catalogue().front().items.size()));
    QCOMPARE(dlg.itemList()->item(0)->text(), QStringLiteral("提取Hex数据"));
    QCOMPARE(dlg.itemList()->item(dlg.itemList()->count() - 1)->text(), QStringLiteral("modbus_crc"));
    QVERIFY(dlg.menuList()->selectedItems().isEmpty());
    QVERIFY(dlg.itemList()->selectedItems().isEmpty());
    QCOMPARE(dlg.workbench().menuSelection(), -1);
    QCOMPARE(dlg.workbench().itemSelection(), -1);
    QVERIFY(!dlg.menuList()->isSortingEnabled());
    QCOMPARE(dlg.menuList()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(dlg.itemList()->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char* name : {"labelResult", "labelInputA", "labelInputB", "labelInputC", "labelInputD", "labelInputE",
                             "labelInputF", "labelInputG", "labelInputH"}) {
        auto* label = dlg.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString::fromLatin1(name + 5));
    }
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labelMenu"))->text(), QStringLiteral("Menu"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labelItem"))->text(), QStringLiteral("Item"));
    QVERIFY(!dlg.windowIcon().isNull());
    QVERIFY(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
}

void AppTest::layoutFollowsDialogUnits()
{
    CKorvexDlg dlg;
    const DialogUnits& u = dlg.units();
    QVERIFY(u.baseX > 0 && u.baseY > 0);
    // Base units as the dialog manager derives them from the dialog font.
    const QFontMetrics metrics(dlg.font());
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(u.baseX, (alphabet / 26 + 1) / 2);
    QCOMPARE(u.baseY, metrics.height());
    QCOMPARE(dlg.size(), QSize(mulDiv(533, u.baseX, 4), mulDiv(371, u.baseY, 8)));

    for (const ControlPlace& c : startingPlaces(dlg))
        QVERIFY2(c.widget->geometry() == QRect(mulDiv(c.x, u.baseX, 4), mulDiv(c.y, u.baseY, 8),
                                               mulDiv(c.w, u.baseX, 4), mulDiv(c.h, u.baseY, 8)),
                 qPrintable(c.widget->objectName()));
}

void AppTest::windowGrowsAroundResult()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QSize start = dlg.size();
    QCOMPARE(dlg.minimumSize(), start);
    const std::vector<ControlPlace> places = startingPlaces(dlg);
    std::vector<QRect> before;
    for (const ControlPlace& c : places)
        before.push_back(c.widget->geometry());

    dlg.resize(start * 3 / 2);
    QCOMPARE(dlg.size(), start * 3 / 2);
    // Every control inside the window, none over another.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QRect r = places[i].widget->geometry();
        QVERIFY2(dlg.rect().contains(r), qPrintable(places[i].widget->objectName()));
        for (std::size_t j = i + 1; j < places.size(); ++j)
            QVERIFY2(
                !r.intersects(places[j].widget->geometry()),
                qPrintable(places[i].widget->objectName() + QStringLiteral(" / ") + places[j].widget->objectName()));
    }
    // Labels and buttons keep their sizes; every box is wider, Result grew
    // most, in height and in area.
    const QRect result = dlg.edit(Field::Result)->geometry();
    const QRect resultBefore = before[0];
    QVERIFY(result.height() - resultBefore.height() > 0);
    for (std::size_t i = 0; i < places.size(); ++i) {
        QWidget* w = places[i].widget;
        const QRect now = w->geometry();
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
            QCOMPARE(now.size(), before[i].size());
            continue;
        }
        QVERIFY2(now.width() > before[i].width(), qPrintable(w->objectName()));
        QVERIFY(now.height() >= before[i].height());
        if (w == dlg.edit(Field::Result))
            continue;
        QVERIFY2(now.height() - before[i].height() < result.height() - resultBefore.height(),
                 qPrintable(w->objectName()));
        QVERIFY2(qint64(now.width()) * now.height() - qint64(before[i].width()) * before[i].height() <
                     qint64(result.width()) * result.height() - qint64(resultBefore.width()) * resultBefore.height(),
                 qPrintable(w->objectName()));
    }
    // Each field's label stays where it stood over its box, the buttons where
    // they stood under the Item list.
    auto offset = [](const QRect& a, const QRect& b) { return b.topLeft() - a.topLeft(); };
    for (Field f : kAllFields) {
        auto* label = dlg.findChild<QLabel*>(QStringLiteral("label") + q(fieldName(f)));
        const std::size_t boxAt = static_cast<std::size_t>(f), labelAt = boxAt + kFieldCount;
        QCOMPARE(places[labelAt].widget, label);
        QCOMPARE(offset(dlg.edit(f)->geometry(), label->geometry()), offset(before[boxAt], before[labelAt]));
    }
    const std::size_t itemAt = 21, startCalcAt = 22, exitAt = 24;
    QCOMPARE(places[itemAt].widget, dlg.itemList());
    const QRect items = dlg.itemList()->geometry();
    QCOMPARE(offset(items, dlg.startCalcButton()->geometry()).x(), 0);
    for (std::size_t i = startCalcAt; i <= exitAt; ++i)
        QCOMPARE(places[i].widget->y() - items.bottom(), before[i].y() - before[itemAt].bottom());
    QCOMPARE(dlg.exitButton()->geometry().right() - items.right(), before[exitAt].right() - before[itemAt].right());

    // Never below the starting size; back at it, every control is where it began.
    dlg.resize(start / 2);
    QCOMPARE(dlg.size(), start);
    for (std::size_t i = 0; i < places.size(); ++i)
        QCOMPARE(places[i].widget->geometry(), before[i]);
}

void AppTest::tabOrderAndButtons()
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

void AppTest::textsFitTheirControls()
{
    // Every label and button text of the window and of the About box fits
    // its control in the control's own font: nothing clipped.
    CKorvexDlg dlg;
    CAboutDlg about(&dlg);
    for (QWidget* top : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(&about)}) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const QFontMetrics m(label->font());
            QVERIFY2(m.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            QVERIFY2(m.height() <= label->height(), qPrintable(label->text()));
        }
        for (QPushButton* b : top->findChildren<QPushButton*>()) {
            const QFontMetrics m(b->font());
            QVERIFY2(m.horizontalAdvance(b->text()) < b->width() && m.height() < b->height(), qPrintable(b->text()));
        }
    }
    const QFontMetrics m(dlg.findLine()->font());
    QVERIFY(m.horizontalAdvance(dlg.findLine()->placeholderText()) < dlg.findLine()->width());
    QVERIFY(m.height() < dlg.findLine()->height());
}

void AppTest::everyCategoryInViewWithoutScrolling()
{
    // At the starting size the Menu list shows every category of the table
    // whole, with no scroll bar; a category that would need scrolling (a
    // taller face, more categories than the dialog-unit height holds) fails.
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.size(), dlg.minimumSize());
    QListWidget* menu = dlg.menuList();
    QCOMPARE(menu->count(), int(catalogue().size()));
    QCOMPARE(menu->verticalScrollBar()->maximum(), 0);
    const QRect viewport = menu->viewport()->rect();
    for (int row = 0; row < menu->count(); ++row)
        QVERIFY2(viewport.contains(menu->visualItemRect(menu->item(row))), qPrintable(menu->item(row)->text()));
    // The Item list keeps its place below the Menu list, under its label.
    auto* itemLabel = dlg.findChild<QLabel*>(QStringLiteral("labelItem"));
    QVERIFY(menu->geometry().bottom() < itemLabel->geometry().top());
    QVERIFY(itemLabel->geometry().bottom() < dlg.itemList()->geometry().top());
    QVERIFY(dlg.itemList()->geometry().bottom() < dlg.startCalcButton()->geometry().top());
}

void AppTest::fontsOfTheFields()
{
    CKorvexDlg dlg;
    bool found = false;
    const QFont expected = korvex::mainFont(QFontDatabase::families(), &found);
    QVERIFY2(found, "a Song-style CJK face (fonts-noto-cjk) must be installed");
    for (Field f : {Field::Result, Field::InputA, Field::InputB, Field::InputC, Field::InputD}) {
        QCOMPARE(dlg.edit(f)->font().family(), expected.family());
        QCOMPARE(dlg.edit(f)->font().pixelSize(), 12);
    }
    for (Field f : {Field::InputE, Field::InputF, Field::InputG, Field::InputH})
        QCOMPARE(dlg.edit(f)->font(), dlg.font());
    QCOMPARE(dlg.menuList()->font(), dlg.font());
    QCOMPARE(dlg.startCalcButton()->font(), dlg.font());
    QCOMPARE(dlg.font().pointSize(), 8);
    // Chinese must come out as glyphs of a real CJK face, not as boxes.
    const QFontMetrics metrics(dlg.edit(Field::Result)->font());
    for (QChar c : QStringLiteral("算法验证校验或字符转换国密"))
        QVERIFY(metrics.inFontUcs4(c.unicode()));
}

void AppTest::hexLinesUpInColumns()
{
    // In the face Result is actually drawn with, digits, letters and the
    // space are one fixed width and a Chinese character is two of them, so
    // "%02x " runs, tables and traces keep their columns.
    CKorvexDlg dlg;
    const QFont font = dlg.edit(Field::Result)->font();
    const QFontMetricsF m(font);
    const qreal half = m.horizontalAdvance(QStringLiteral("0"));
    QVERIFY(half > 0);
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
    const QStringList entries = table.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    QCOMPARE(entries.size(), 256);
    std::u16string rows;
    for (int i = 0; i < 256; ++i) {
        rows += entries[i].toStdU16String() + u", ";
        if (i % 16 == 15)
            rows += u"\r\n";
    }
    wb.setField(Field::Result, rows);
    QTextDocument* doc = dlg.edit(Field::Result)->document();
    QCOMPARE(doc->blockCount(), 17);  // sixteen rows and the empty line after the last CR LF
    std::optional<qreal> end;
    for (QTextBlock b = doc->begin(); b.isValid() && b.blockNumber() < 16; b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);  // lays the block out
        QTextLayout* layout = b.layout();
        QCOMPARE(layout->lineCount(), 1);
        const qreal x = layout->lineAt(0).naturalTextWidth();
        if (!end)
            end = x;
        QVERIFY2(x == *end, qPrintable(b.text()));
    }
    QCOMPARE(*end, 96 * half);  // sixteen "%04x, " runs
}

void AppTest::mainFontChoice_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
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
    QTest::newRow("Courier fallback") << QStringList{QStringLiteral("Courier"), QStringLiteral("DejaVu Sans")} << true
                                      << "Courier" << 5;
    QTest::newRow("nothing") << QStringList{QStringLiteral("DejaVu Sans")} << false << "" << -1;
}

void AppTest::mainFontChoice()
{
    QFETCH(QStringList, families);
    QFETCH(bool, found);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    bool gotFound = !found;
    const QFont font = korvex::mainFont(families, &gotFound);
    QCOMPARE(gotFound, found);
    if (found) {
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), pixels);
    }
}

void AppTest::mulDivRounds()
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {{533, 6, 4, 800}, {371, 13, 8, 603}, {7, 6, 4, 11}, {1, 6, 4, 2},
                          {3, 5, 4, 4},     {2, 5, 4, 3},      {0, 7, 4, 0},  {8, 13, 8, 13}};
    for (const Case& c : cases)
        QCOMPARE(mulDiv(c.a, c.b, c.c), c.expected);
}

void AppTest::choosingCategoryAndItemAppendsGuidanceAndWritesExamples()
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

void AppTest::labelsNameTheFieldsOfTheChosenItem()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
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
    QVERIFY(e->document()->isEmpty());
    QApplication::processEvents();
    const QImage empty = e->viewport()->grab().toImage();
    int dark = 0;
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
        select(dlg.menuList(), c);
        for (int i = 0; i < dlg.itemList()->count(); ++i) {
            select(dlg.itemList(), i);
            for (QLabel* l : dlg.findChildren<QLabel*>()) {
                const QFontMetrics m(l->font());
                QVERIFY2(m.horizontalAdvance(l->text()) <= l->width(),
                         qPrintable(dlg.itemList()->item(i)->text() + QStringLiteral(": ") + l->text()));
            }
        }
    }
}

void AppTest::findChoosesAsTheListsDo()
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

void AppTest::findMatchesNamesAndAliases_data()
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

void AppTest::findMatchesNamesAndAliases()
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

void AppTest::findKeysAndFocus()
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

void AppTest::welcomeDonateEmptiesItemList()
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

void AppTest::startCalcWithoutItem()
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

void AppTest::listSelectionCannotBeCleared()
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

void AppTest::clearInputA()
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

// Choosing an item writes its examples over what the user typed, and "clear
// inputA" empties InputA: both keep doing so, and Ctrl+Z in the box brings
// back what was there (Ctrl+Y / Ctrl+Shift+Z the write again).
void AppTest::examplesAndClearCanBeUndone()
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
    QVERIFY(a->document()->isUndoAvailable());

    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputA) == u"my data");
    QCOMPARE(a->toPlainText(), QStringLiteral("my data"));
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
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(wb.field(Field::InputA) == u"my data");
}

void AppTest::pastedMultiLineHexDumpParsesAsOneLine_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("LF") << QStringLiteral("A1 A2 A3 A4\nB1 B2 B3 B4\n0c 0d");
    QTest::newRow("CR LF") << QStringLiteral("A1 A2 A3 A4\r\nB1 B2 B3 B4\r\n0c 0d");
    QTest::newRow("CR") << QStringLiteral("A1 A2 A3 A4\rB1 B2 B3 B4\r0c 0d");
}

void AppTest::pastedMultiLineHexDumpParsesAsOneLine()
{
    QFETCH(QString, clipboard);
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Workbench& wb = dlg.workbench();
    QApplication::clipboard()->setText(clipboard);
    dlg.edit(Field::InputA)->setFocus();
    dlg.edit(Field::InputA)->paste();
    QVERIFY2(wb.field(Field::InputA) == u"A1 A2 A3 A4\r\nB1 B2 B3 B4\r\n0c 0d", qPrintable(q(wb.field(Field::InputA))));

    std::uint8_t pasted[64] = {};
    std::uint8_t oneLine[64] = {};
    std::int32_t pastedLength = -1;
    std::int32_t oneLineLength = -1;
    hexStringToBytes(wb, Field::InputA, pasted, sizeof pasted, pastedLength);
    hexStringToBytes(wb, u"InputA", u"A1A2A3A4B1B2B3B40c0d", oneLine, sizeof oneLine, oneLineLength);
    QCOMPARE(pastedLength, 10);
    QCOMPARE(oneLineLength, 10);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(pasted), pastedLength), QByteArray::fromHex("a1a2a3a4b1b2b3b40c0d"));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(oneLine), oneLineLength), QByteArray::fromHex("a1a2a3a4b1b2b3b40c0d"));
    QVERIFY(wb.field(Field::Result) == kBanner);  // no parser message
}

void AppTest::extractHexThroughTheWindow()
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

void AppTest::typingReachesWorkbenchWithCrLf()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    FieldEdit* a = dlg.edit(Field::InputA);
    a->setFocus();
    QTest::keyClicks(a, QStringLiteral("ab"));
    QTest::keyClick(a, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(a, QStringLiteral("cd"));
    QTest::keyClick(a, Qt::Key_Return);  // inserts nothing
    QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY2(dlg.workbench().field(Field::InputA) == u"ab\r\ncd", qPrintable(q(dlg.workbench().field(Field::InputA))));
    QCOMPARE(a->toPlainText(), QStringLiteral("ab\ncd"));
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::keyClick(a, Qt::Key_Backspace);
    QVERIFY(dlg.workbench().field(Field::InputA) == u"ab");
    // Typing into Result changes the Workbench's Result, and a later append
    // lands after it.
    FieldEdit* r = dlg.edit(Field::Result);
    r->setFocus();
    r->moveCursor(QTextCursor::End);
    QTest::keyClicks(r, QStringLiteral("xy"));
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner + u"xy");
    dlg.workbench().appendResult(u"z\r\n");
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner + u"xyz\r\n");
}

void AppTest::editKeepsLineBreaksOutsideTheEdit()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    // PEM text is written with LF line ends; an edit elsewhere keeps them.
    wb.setField(Field::InputB, u"-----BEGIN-----\nQUJD\r\nREVG\n-----END-----\n");
    FieldEdit* b = dlg.edit(Field::InputB);
    QCOMPARE(b->document()->blockCount(), 5);
    b->setFocus();
    QTextCursor cursor(b->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    b->setTextCursor(cursor);
    QTest::keyClicks(b, QStringLiteral("=="));
    QVERIFY2(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==\r\nREVG\n-----END-----\n",
             qPrintable(q(wb.field(Field::InputB))));
    // Joining two lines removes exactly the one line break between them.
    QTest::keyClick(b, Qt::Key_Delete);
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==REVG\n-----END-----\n");
    QTest::keyClick(b, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==\r\nREVG\n-----END-----\n");
    // Undo goes back through the user's own edits.
    b->undo();
    QVERIFY(wb.field(Field::InputB) == u"-----BEGIN-----\nQUJD==REVG\n-----END-----\n");
}

void AppTest::enterAndEscLeaveTheWindowOpen()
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

void AppTest::runKeysStartTheChosenItemFromAnyBox()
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

void AppTest::enterInItemListChoosesWithoutRunning()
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

void AppTest::clearResultIsOneUndoStep()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Workbench& wb = dlg.workbench();
    FieldEdit* r = dlg.edit(Field::Result);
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
    QTest::keyClick(r, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(r, QStringLiteral("note"));
    QVERIFY(wb.field(Field::Result) == u"note");
    wb.appendResult(u"\r\nrun\r\n");
    QVERIFY(wb.field(Field::Result) == u"note\r\nrun\r\n");

    // Result's context menu: "Clear Result" before "Save Result as…", with its key.
    QStringList entries;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* clear = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) {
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
    QTRY_VERIFY(wb.field(Field::Result).empty());
    QCOMPARE(entries.mid(entries.size() - 2),
             (QStringList{QStringLiteral("Clear Result"), QStringLiteral("Save Result as…")}));
    r->undo();
    QVERIFY(wb.field(Field::Result) == u"note\r\nrun\r\n");
}

void AppTest::windowShrinksToFitASmallScreen()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QSize start = dlg.size();
    const std::vector<ControlPlace> places = startingPlaces(dlg);
    std::vector<QRect> before;
    for (const ControlPlace& c : places)
        before.push_back(c.widget->geometry());
    select(dlg.itemList(), 5);  // hex转义: five named inputs

    // A screen smaller than the window: it fits, with room for its frame.
    const QRect small(0, 0, start.width() * 5 / 6, start.height() * 5 / 6);
    dlg.fitScreen(small);
    const int frameHeight = dlg.frameGeometry().height() - dlg.height();
    QVERIFY(dlg.width() <= small.width());
    QVERIFY(dlg.height() + std::max(frameHeight, 1) <= small.height());
    QVERIFY(dlg.width() < start.width() && dlg.height() < start.height());
    QCOMPARE(dlg.minimumSize(), dlg.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        QWidget* w = places[i].widget;
        const QRect r = w->geometry();
        QVERIFY2(dlg.rect().contains(r), qPrintable(w->objectName()));
        for (std::size_t j = i + 1; j < places.size(); ++j)
            QVERIFY2(!r.intersects(places[j].widget->geometry()),
                     qPrintable(w->objectName() + QStringLiteral(" / ") + places[j].widget->objectName()));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Labels keep at least their font's height and fit their texts.
            QVERIFY(r.height() >= label->fontMetrics().height() && r.height() <= before[i].height());
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= r.width(), qPrintable(label->text()));
        }
    }
    // Each field's label stands over its box, as far above it as at the
    // starting size, scaled.
    for (Field f : kAllFields) {
        auto* label = dlg.findChild<QLabel*>(QStringLiteral("label") + q(fieldName(f)));
        const QRect box = dlg.edit(f)->geometry();
        const int gapBefore =
            before[static_cast<std::size_t>(f)].top() - before[static_cast<std::size_t>(f) + kFieldCount].bottom();
        const int gap = box.top() - label->geometry().bottom();
        QVERIFY2(gap >= 1 && gap <= gapBefore, qPrintable(label->text()));
    }
    // The boxes scroll what no longer fits.
    QCOMPARE(dlg.edit(Field::Result)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // However small the screen, four fifths of the starting size at least,
    // every control still clear of the others.
    dlg.fitScreen(QRect(0, 0, 200, 150));
    QCOMPARE(dlg.size(), start * 4 / 5);
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t j = i + 1; j < places.size(); ++j)
            QVERIFY2(
                !places[i].widget->geometry().intersects(places[j].widget->geometry()),
                qPrintable(places[i].widget->objectName() + QStringLiteral(" / ") + places[j].widget->objectName()));
    // On a screen that holds it, the starting size again, every control where it began.
    dlg.fitScreen(QRect(0, 0, 4000, 3000));
    QCOMPARE(dlg.minimumSize(), start);
    QCOMPARE(dlg.size(), start);
    for (std::size_t i = 0; i < places.size(); ++i)
        QCOMPARE(places[i].widget->geometry(), before[i]);
}

void AppTest::appendsGoInIncrementallyAtTheEnd()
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
    middle.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    r->setTextCursor(middle);

    QSignalSpy changes(r->document(), &QTextDocument::contentsChange);
    const int endBefore = r->document()->characterCount() - 1;
    wb.appendResult(u"tail\r\n");
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toInt(), endBefore);  // at the very end
    QCOMPARE(changes[0][1].toInt(), 0);          // nothing removed
    QVERIFY(r->toPlainText().endsWith(QStringLiteral("output to make the box scroll\ntail\n")));
    QCOMPARE(r->document()->findBlockByNumber(1).text(), QString::fromUtf16(kBannerLines[1].data(), 15));
    QVERIFY(!r->textCursor().hasSelection());
    QCOMPARE(r->textCursor().position(), r->document()->characterCount() - 1);
    QVERIFY(r->verticalScrollBar()->maximum() > 0);
    QCOMPARE(r->verticalScrollBar()->value(), r->verticalScrollBar()->maximum());
    QVERIFY(!r->document()->isUndoAvailable());  // output is not an undo step
}

void AppTest::loneCrAndLfShowAsLineBreaks()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    wb.setField(Field::InputE, u"a\rb\nc\r\nd\n\re");
    QCOMPARE(dlg.edit(Field::InputE)->toPlainText(), QStringLiteral("a\nb\nc\nd\n\ne"));
    QVERIFY(wb.field(Field::InputE) == u"a\rb\nc\r\nd\n\re");  // showing changes nothing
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
    wb.appendResult(std::u16string_view(odd).substr(2));
    QVERIFY(showsExactly(dlg, Field::Result));
}

void AppTest::crLfSplitOverTwoAppendsIsOneBreak()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    wb.clearResult();
    wb.appendResult(u"12\r");
    wb.appendResult(u"\n34\r");
    wb.appendResult(u"\r\n");
    QVERIFY(wb.field(Field::Result) == u"12\r\n34\r\r\n");
    QCOMPARE(shown(dlg, Field::Result), expectedShown(wb.field(Field::Result)));
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("12\n34\n\n"));
}

void AppTest::resultLimitCountsWorkbenchText()
{
    CKorvexDlg dlg;
    Workbench& wb = dlg.workbench();
    // 5000 CR LF pairs: 10000 code units, shown as 5000 line breaks.
    std::u16string full;
    for (int i = 0; i < 5000; ++i)
        full += u"\r\n";
    wb.setField(Field::Result, full);
    wb.appendResult(u"kept");
    QVERIFY(wb.field(Field::Result) == full + u"kept");
    QCOMPARE(dlg.edit(Field::Result)->document()->blockCount(), 5001);
    wb.appendResult(u"new\r\n");
    QVERIFY(wb.field(Field::Result) == u"new\r\n");
    QCOMPARE(shown(dlg, Field::Result), QStringLiteral("new\n"));
}

void AppTest::messageBoxIsModalWithOk()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    bool seen = false;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &dlg);
        QCOMPARE(box->text(), QStringLiteral("公钥格式错误\nline two"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        seen = true;
        box->button(QMessageBox::Ok)->click();
    });
    dlg.workbench().messageBox(u"公钥格式错误\r\nline two");
    QVERIFY(seen);
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
}

void AppTest::saveResultFromItsContextMenu()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("结果.txt"));
    int asked = 0;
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
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), q(result).toUtf8());
    QVERIFY(q(result).toUtf8().contains("\xe7\xae\x97\xe6\xb3\x95"));  // 算法
    QVERIFY(q(result).toUtf8().endsWith("f4 \r\nPEM\nline\rend"));
    QVERIFY(wb.field(Field::Result) == result);

    // Cancelling the dialog writes nothing.
    QVERIFY(saved.remove());
    dlg.askSavePath = [] { return QString(); };
    dlg.OnSaveResult();
    QVERIFY(!QFile::exists(path));
}

void AppTest::failedSaveShowsTheReason()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Workbench& wb = dlg.workbench();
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void AppTest::aboutBoxOpensAndCloses()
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

void AppTest::aboutFromKeyAndContextMenu()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    int opened = 0;
    auto closeAbout = [&](QWidget* modal) {
        if (qobject_cast<CAboutDlg*>(modal))
            ++opened;
        QTest::keyClick(modal, Qt::Key_Escape);
    };

    whenModal(closeAbout);
    dlg.edit(Field::InputA)->setFocus();
    QTest::keyClick(dlg.edit(Field::InputA), Qt::Key_F1);
    QTRY_COMPARE(opened, 1);

#ifndef Q_OS_WIN
    // The context menu of the window's background holds the About entry.
    QTimer::singleShot(50, [&] {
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
    QTRY_COMPARE(opened, 2);
#endif
    QVERIFY(dlg.isVisible());
}

void AppTest::exitEndsAtOnceWithStatusZero()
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

void AppTest::minimiseAndRestoreKeepFields()
{
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.workbench().setField(Field::InputG, u"r\r\ns");
    dlg.showMinimized();
    QTRY_VERIFY(dlg.isMinimized());
    QVERIFY(!dlg.windowIcon().isNull());
    dlg.showNormal();
    QTRY_VERIFY(!dlg.isMinimized());
    QVERIFY(dlg.workbench().field(Field::Result) == kBanner);
    QVERIFY(dlg.workbench().field(Field::InputG) == u"r\r\ns");
    for (Field f : kAllFields)
        QVERIFY(showsExactly(dlg, f));
}

void AppTest::fieldTextConversions()
{
    const QString P(QChar(0x2029));
    QCOMPARE(fieldtext::toDisplay(u"a\r\nb\rc\nd"), q(u"a") + P + q(u"b") + P + q(u"c") + P + q(u"d"));
    QVERIFY(fieldtext::fromDisplay(q(u"a") + P + q(u"b\nc") + QChar(0x2028) + q(u"d\r\ne")) ==
            u"a\r\nb\r\nc\r\nd\r\ne");
    QCOMPARE(fieldtext::textOffset(u"ab\r\ncd", 3), std::size_t(4));
    QCOMPARE(fieldtext::textOffset(u"ab\r\ncd", 99), std::size_t(6));
    QVERIFY(fieldtext::splice(u"x\ny\r\nz", 1, 1, P + q(u"k")) == u"x\r\nky\r\nz");
    QVERIFY(fieldtext::splice(u"x\ny\r\nz", 5, 0, q(u"!")) == u"x\ny\r\nz!");
    const fieldtext::Edit e = fieldtext::diff(q(u"abcXdef"), q(u"abcYYdef"));
    QCOMPARE(e.pos, 3);
    QCOMPARE(e.removed, 1);
    QCOMPARE(e.added, 2);
    const fieldtext::Edit same = fieldtext::diff(q(u"aa"), q(u"aaa"));
    QCOMPARE(same.pos, 2);
    QCOMPARE(same.removed, 0);
    QCOMPARE(same.added, 1);
    // Lone surrogates and a zero code unit pass through unchanged.
    const std::u16string odd = {u'a', char16_t(0xD800), u'b', char16_t(0), char16_t(0xDC00)};
    QVERIFY(fieldtext::fromDisplay(fieldtext::toDisplay(odd)) == odd);
}

void AppTest::everyItemsOutputIsShownExactly()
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

void AppTest::longInputsAndOutputsThroughEveryItem()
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

// The tests, or (in the child of exitEndsAtOnceWithStatusZero) a window
// whose "exit" is clicked; returning 3 would mean it did not end the process.
int main(int argc, char** argv)
{
    // A desktop-sized screen (1920×1080) for the offscreen platform, whose
    // own would make the window fit a small screen (fitScreen is tested on
    // its own).
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + KORVEX_APP_TEST_SCREEN);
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
    AppTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "layout_test.moc"
