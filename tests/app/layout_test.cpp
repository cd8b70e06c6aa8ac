// Tests of the window's layout: controls at their dialog-unit places, a larger
// window shared out around Result, a smaller screen fitted by scaling.
#include <QScrollBar>
#include <algorithm>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

class AppLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void layoutFollowsDialogUnits();
    void windowGrowsAroundResult();
    void textsFitTheirControls();
    void everyCategoryInViewWithoutScrolling();
    void mulDivRounds();
    void windowShrinksToFitASmallScreen();
};

void AppLayoutTest::layoutFollowsDialogUnits()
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

    // The Menu list grows to show every category (everyCategoryInView...
    // below); what it grows by, the Item label and list give up.
    const int extra = dlg.menuList()->height() - mulDiv(83, u.baseY, 8);
    QVERIFY(extra >= 0);
    for (const ControlPlace& c : startingPlaces(dlg)) {
        QRect want(mulDiv(c.x, u.baseX, 4), mulDiv(c.y, u.baseY, 8), mulDiv(c.w, u.baseX, 4), mulDiv(c.h, u.baseY, 8));
        if (c.widget == dlg.menuList())
            want.setHeight(want.height() + extra);
        else if (c.widget == dlg.itemList())
            want.adjust(0, extra, 0, 0);
        else if (c.widget->objectName() == QLatin1String("labelItem"))
            want.translate(0, extra);
        QVERIFY2(c.widget->geometry() == want, qPrintable(c.widget->objectName()));
    }
}

void AppLayoutTest::windowGrowsAroundResult()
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

void AppLayoutTest::textsFitTheirControls()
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

void AppLayoutTest::everyCategoryInViewWithoutScrolling()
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

void AppLayoutTest::mulDivRounds()
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {{533, 6, 4, 800}, {371, 13, 8, 603}, {7, 6, 4, 11}, {1, 6, 4, 2},
                          {3, 5, 4, 4},     {2, 5, 4, 3},      {0, 7, 4, 0},  {8, 13, 8, 13}};
    for (const Case& c : cases)
        QCOMPARE(mulDiv(c.a, c.b, c.c), c.expected);
}

void AppLayoutTest::windowShrinksToFitASmallScreen()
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

KORVEX_APP_TEST_MAIN(AppLayoutTest)
#include "layout_test.moc"
