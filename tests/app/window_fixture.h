// What the tests of the Korvex window share: the offscreen screen they run
// on, the banner, and helpers that compare the boxes with the Workbench,
// click list rows and answer modal boxes.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/field_edit.h"
#include "app/field_text.h"
#include "app/korvex_dlg.h"
#include "catalogue/catalogue.h"

namespace korvex::apptest {

// A desktop-sized screen (1920×1080) for the offscreen platform, whose own
// would make the window fit a small screen (fitScreen is tested on its own).
inline void useDesktopScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + KORVEX_APP_TEST_SCREEN);
}

// Every row of the item table, so that the walks through the lists prove
// they reached each item.
inline int tableItemCount()
{
    int n = 0;
    for (const Category& cat : catalogue())
        n += static_cast<int>(cat.items.size());
    return n;
}

inline QString q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline const std::u16string kBanner =
    std::u16string(kBannerLines[0]) + std::u16string(kBannerLines[1]) + std::u16string(kBannerLines[2]);

// What the Result box shows: its document text, one '\n' per line break.
inline QString shown(const CKorvexDlg& dlg, Field f)
{
    return dlg.edit(f)->toPlainText();
}

inline QString expectedShown(std::u16string_view text)
{
    return fieldtext::toMessageText(text);
}

// The box's document character for character (no-break spaces and line
// separators kept), against the Workbench text in document form.
inline bool showsExactly(CKorvexDlg& dlg, Field f)
{
    return dlg.edit(f)->document()->toRawText() == fieldtext::toDisplay(dlg.workbench().field(f));
}

// Runs `check` on the next modal window once it is up, from the event loop.
inline void whenModal(std::function<void(QWidget*)> check)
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

inline std::vector<ControlPlace> startingPlaces(const CKorvexDlg& dlg)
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

inline int rowOf(const QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.front());
}

inline void select(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace korvex::apptest

// The main of a window test: the desktop screen, 96 dpi, then the tests.
#define KORVEX_APP_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        korvex::apptest::useDesktopScreen();                                                                           \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestClass tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
