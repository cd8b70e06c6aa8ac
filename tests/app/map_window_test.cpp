// The memory map picture beside the window: it appears after "镜像信息" (also
// when the file is read away from the window's thread), draws the item's own
// segments, names the segment or gap under the pointer, closes on Esc, and no
// other item opens it. Huge maps (many segments, the top of the 32- and 64-bit
// address spaces) draw and answer the pointer like small ones.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_write.h"
#include "app/korvex_dlg.h"
#include "app/long_run.h"
#include "app/map_window.h"
#include "items/image/image_items.h"

using namespace korvex;

Q_DECLARE_METATYPE(korvex::AddressMap)

namespace {

QString q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path tempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / name;
}

// Two bootloader-sized pieces at 0x08000000 (8 bytes, a gap, 2 bytes).
const char kSmallHex[] = ":020000040800F2\r\n"
                         ":0400000001020304F2\r\n"
                         ":0400040005060708DE\r\n"
                         ":02010000AABB98\r\n"
                         ":00000001FF\r\n";

// An Intel HEX file of `pieces` runs of `each` bytes, one every `stride`.
std::filesystem::path writeHex(const std::string& name, std::size_t pieces, std::size_t each, std::uint64_t stride)
{
    std::vector<std::uint8_t> bytes(each, 0x5a);
    image::ImageBuilder b;
    for (std::size_t i = 0; i < pieces; ++i)
        b.add(0x08000000 + i * stride, bytes.data(), bytes.size());
    const image::Image img = b.finish();
    const std::filesystem::path p = tempPath(name);
    image::OutputFile out;
    out.open(p);
    image::writeImage(out, image::selectPieces(img, {}), {});
    out.commit();
    return p;
}

void chooseImageInfo(CKorvexDlg& dlg)
{
    const QList<QListWidgetItem*> category = dlg.menuList()->findItems(QStringLiteral("固件镜像"), Qt::MatchExactly);
    QVERIFY(category.size() == 1);
    dlg.menuList()->setCurrentItem(category.front());
    const QList<QListWidgetItem*> found = dlg.itemList()->findItems(QStringLiteral("镜像信息"), Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    dlg.itemList()->setCurrentItem(found.front());
}

// The pointer moved over `address` in the bar, as the window system
// reports it.
void pointAt(MapView* view, std::uint64_t address)
{
    const QPointF at(view->barLeft() + view->columnOf(address), view->height() / 3);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

AddressMap mapOf(std::vector<AddressMap::Span> spans)
{
    AddressMap m;
    m.title = u"test";
    m.spans = std::move(spans);
    return m;
}

}  // namespace

class MapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void appearsAfterImageInfoWithItsSegments();
    void appearsAfterALongRunToo();
    void otherItemsOpenNoMap();
    void opensBesideAndClosesForOtherItems();
    void placedBesideTheMainWindow();
    void narrowGapsAndLoneBytesShow();
    void hugeMapsDrawAndAnswer_data();
    void hugeMapsDrawAndAnswer();
};

void MapWindowTest::appearsAfterImageInfoWithItsSegments()
{
    const std::filesystem::path p = tempPath("korvex_map_small.hex");
    std::ofstream(p, std::ios::binary) << kSmallHex;
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseImageInfo(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    const std::u16string before = dlg.workbench().field(Field::Result);
    QVERIFY(!dlg.mapWindow());
    dlg.startCalcButton()->click();

    // Result holds exactly what the item writes without a window.
    Workbench direct;
    direct.setField(Field::InputA, p.u16string());
    QCOMPARE(calcImageInfo(direct), Outcome::Ok);
    QCOMPARE(q(dlg.workbench().field(Field::Result)), q(before + direct.field(Field::Result)));

    MapWindow* map = dlg.mapWindow();
    QVERIFY(map);
    QVERIFY(map->isVisible());
    QVERIFY(!map->isModal());
    QCOMPARE(map->windowTitle(), QStringLiteral("镜像信息 map: ") + q(p.u16string()));
    QCOMPARE(map->view()->map().spans.size(), std::size_t{2});
    QCOMPARE(map->summary()->text(),
             QStringLiteral("2 segments, 1 gap, 10 bytes (0xA) of data, 0x08000000-0x08000101"));
    QCOMPARE(map->hover()->text(), q(MapWindow::kHint));
    // The focus stays in the main window, ready for the next run.
    QVERIFY(QApplication::activeWindow() != map);

    QVERIFY(QTest::qWaitForWindowExposed(map));
    // 258 addresses over a wider bar: each column is one address.
    MapView* view = map->view();
    QVERIFY(view->barWidth() > 0x102);
    pointAt(view, 0x08000100);
    QCOMPARE(map->hover()->text(),
             QStringLiteral("segment 2 of 2: 0x08000100-0x08000101, 2 bytes (0x2); pointer at 0x08000100"));
    pointAt(view, 0x08000080);
    QCOMPARE(map->hover()->text(),
             QStringLiteral("gap: 0x08000008-0x080000FF, 248 bytes (0xF8); pointer at 0x08000080"));
    pointAt(view, 0x08000003);
    QCOMPARE(map->hover()->text(),
             QStringLiteral("segment 1 of 2: 0x08000000-0x08000007, 8 bytes (0x8); pointer at 0x08000003"));
    QVERIFY(!map->grab().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QCOMPARE(map->hover()->text(), q(MapWindow::kHint));

    // Esc puts it away; the next run shows it again, with the new file.
    QTest::keyClick(map, Qt::Key_Escape);
    QVERIFY(!map->isVisible());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << ":0100000001FE\r\n:00000001FF\r\n";
    dlg.startCalcButton()->click();
    QCOMPARE(dlg.mapWindow(), map);
    QVERIFY(map->isVisible());
    QCOMPARE(map->summary()->text(), QStringLiteral("1 segment, 0 gaps, 1 bytes (0x1) of data, 0x00000000-0x00000000"));
    std::filesystem::remove(p);
}

void MapWindowTest::appearsAfterALongRunToo()
{
    // Over the window's 4 MiB threshold: read on the worker, the map played
    // back on the window's thread with the text.
    const std::filesystem::path p = writeHex("korvex_map_long.hex", 3000, 2048, 0x1000);
    QVERIFY(std::filesystem::file_size(p) > LongRun::kOffThreadBytes);
    CKorvexDlg dlg;
    chooseImageInfo(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    QSignalSpy done(dlg.longRun(), &LongRun::finished);
    dlg.startCalcButton()->click();
    QVERIFY(dlg.longRun()->running());
    QVERIFY(!dlg.mapWindow());
    QVERIFY(done.wait(120000));
    QVERIFY(dlg.mapWindow());
    QCOMPARE(dlg.mapWindow()->view()->map().spans.size(), std::size_t{3000});
    QCOMPARE(dlg.mapWindow()->summary()->text(),
             QStringLiteral("3000 segments, 2999 gaps, 6144000 bytes (0x5DC000) of data, 0x08000000-0x08BB77FF"));
    std::filesystem::remove(p);
}

void MapWindowTest::otherItemsOpenNoMap()
{
    const std::filesystem::path p = tempPath("korvex_map_other.hex");
    std::ofstream(p, std::ios::binary) << kSmallHex;
    CKorvexDlg dlg;
    chooseImageInfo(dlg);
    // Every other image item over the same file, and a refused image-info.
    for (const char16_t* name : {u"镜像转换", u"镜像校验写入", u"镜像比较"}) {
        const QList<QListWidgetItem*> found = dlg.itemList()->findItems(q(name), Qt::MatchExactly);
        QVERIFY(found.size() == 1);
        dlg.itemList()->setCurrentItem(found.front());
        dlg.startCalcButton()->click();
    }
    chooseImageInfo(dlg);
    dlg.workbench().setField(Field::InputA, u"/nonexistent/korvex_map.hex");
    dlg.startCalcButton()->click();
    QVERIFY(!dlg.mapWindow());
    std::filesystem::remove(p);
}

void MapWindowTest::opensBesideAndClosesForOtherItems()
{
    const std::filesystem::path p = tempPath("korvex_map_beside.hex");
    std::ofstream(p, std::ios::binary) << kSmallHex;
    CKorvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseImageInfo(dlg);
    dlg.workbench().setField(Field::InputA, p.u16string());
    dlg.startCalcButton()->click();
    MapWindow* map = dlg.mapWindow();
    QVERIFY(map && map->isVisible());
    QVERIFY(!map->frameGeometry().intersects(dlg.frameGeometry()));
    // Another image item keeps it; so does choosing a category alone.
    const QList<QListWidgetItem*> convert = dlg.itemList()->findItems(QStringLiteral("镜像转换"), Qt::MatchExactly);
    QVERIFY(convert.size() == 1);
    dlg.itemList()->setCurrentItem(convert.front());
    QVERIFY(map->isVisible());
    const QList<QListWidgetItem*> digests =
        dlg.menuList()->findItems(QStringLiteral("摘要或密钥计算"), Qt::MatchExactly);
    QVERIFY(digests.size() == 1);
    dlg.menuList()->setCurrentItem(digests.front());
    QVERIFY(map->isVisible());
    // An item of another category puts it away.
    dlg.itemList()->setCurrentRow(0);
    QVERIFY(!map->isVisible());
    std::filesystem::remove(p);
}

void MapWindowTest::placedBesideTheMainWindow()
{
    // Right of the main window where there is room, else below, left, above;
    // where no side holds it, the largest side, the window made smaller.
    struct Case {
        QRect main;
        QRect screen;
    };
    const QRect screen(0, 0, 1920, 1080);
    const Case cases[] = {
        {QRect(100, 100, 900, 600), screen},  // right
        {QRect(1000, 0, 920, 600), screen},   // below
        {QRect(1000, 0, 920, 1080), screen},  // left
        {QRect(0, 700, 1920, 380), screen},   // above
        {QRect(0, 0, 1600, 1080), screen},    // a narrow strip on the right: smaller
    };
    for (const Case& c : cases) {
        QWidget main;
        MapWindow map(&main);
        map.resize(400, 240);
        map.placeBeside(c.main, c.screen);
        const QRect at = map.frameGeometry();
        QVERIFY2(!at.intersects(c.main),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        QVERIFY2(c.screen.contains(at),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        if (c.main.width() == 1600)
            QVERIFY(at.width() < 400);
    }
}

void MapWindowTest::narrowGapsAndLoneBytesShow()
{
    MapWindow window;
    window.resize(640, 160);
    MapView* view = window.view();
    const auto colourAt = [&](std::uint64_t address) {
        const QImage picture = view->grab().toImage();
        return picture.pixel(view->barLeft() + view->columnOf(address), view->height() / 4);
    };
    // A 4-byte gap between two 1 MiB segments, far narrower than a column.
    window.showMap(mapOf({{0x08000000, 0x100000}, {0x08100004, 0x100000}}));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRgb full = colourAt(0x08000000);
    QVERIFY(qBlue(full) > qRed(full));
    const QRgb gap = colourAt(0x08100000);
    QVERIFY(gap != full);
    QVERIFY(qBlue(gap) > qRed(gap));
    // A lone byte at the top of the 32-bit space, one at its bottom.
    window.showMap(mapOf({{0, 1}, {0xFFFFFF00, 1}}));
    const QRgb lone = colourAt(0xFFFFFF00);
    QVERIFY(qBlue(lone) > qRed(lone));
    QVERIFY(view->describeAt(view->barLeft() + view->columnOf(0xFFFFFF00))
                .startsWith(QStringLiteral("segment 2 of 2: 0xFFFFFF00")));
    const QRgb between = colourAt(0x80000000);
    QVERIFY(qBlue(between) <= qRed(between));  // the hatched gap
}

void MapWindowTest::hugeMapsDrawAndAnswer_data()
{
    QTest::addColumn<AddressMap>("map");
    QTest::addColumn<QString>("atLowest");
    QTest::addColumn<QString>("atHighest");

    QTest::newRow("one segment")
        << mapOf({{0x08000000, 0x40000}})
        << "segment 1 of 1: 0x08000000-0x0803FFFF, 262144 bytes (0x40000); pointer at 0x08000000"
        << "segment 1 of 1: 0x08000000-0x0803FFFF, 262144 bytes (0x40000); pointer at 0x0803F";
    QTest::newRow("one byte") << mapOf({{0xFFFFFFFF, 1}})
                              << "segment 1 of 1: 0xFFFFFFFF-0xFFFFFFFF, 1 bytes (0x1); pointer at 0xFFFFFFFF"
                              << "segment 1 of 1: 0xFFFFFFFF-0xFFFFFFFF, 1 bytes (0x1); pointer at 0xFFFFFFFF";
    // The whole 32-bit space, a byte at each end: the bytes still show.
    QTest::newRow("4 GiB span") << mapOf({{0, 1}, {0xFFFFFFFF, 1}})
                                << "segment 1 of 2: 0x00000000-0x00000000, 1 bytes (0x1); pointer at 0x00000000"
                                << "segment 2 of 2: 0xFFFFFFFF-0xFFFFFFFF, 1 bytes (0x1); pointer at 0xFFFFFFFF";
    // The whole 64-bit space (an ELF's physical addresses).
    QTest::newRow("2^64 span") << mapOf({{0, 16}, {0xFFFFFFFFFFFFFFF0, 16}})
                               << "segment 1 of 2: 0x0000000000000000-0x000000000000000F, 16 bytes (0x10); pointer at "
                                  "0x0000000000000000"
                               << "segment 2 of 2: 0xFFFFFFFFFFFFFFF0-0xFFFFFFFFFFFFFFFF, 16 bytes (0x10); pointer at "
                                  "0xFFFFFFFFFFFFFFF0";
    std::vector<AddressMap::Span> many;
    for (std::uint64_t i = 0; i < 1000000; ++i)
        many.push_back({0x08000000 + i * 4, 2});
    QTest::newRow("a million segments")
        << mapOf(std::move(many)) << "segment 1 of 1000000: 0x08000000-0x08000001, 2 bytes (0x2); pointer at 0x08000000"
        << "segment 99";  // the first of the last column's segments
}

void MapWindowTest::hugeMapsDrawAndAnswer()
{
    QFETCH(AddressMap, map);
    QFETCH(QString, atLowest);
    QFETCH(QString, atHighest);
    MapWindow window;
    window.showMap(map);
    window.resize(640, 160);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.grab().isNull());
    const MapView* view = window.view();
    const int first = view->barLeft(), last = view->barLeft() + view->barWidth() - 1;
    // The lowest and highest columns name the end segments (the pointer's
    // address in a wide column depends on the width).
    QVERIFY2(view->describeAt(first).startsWith(atLowest), qPrintable(view->describeAt(first)));
    QVERIFY2(view->describeAt(last).startsWith(atHighest), qPrintable(view->describeAt(last)));
    QCOMPARE(view->describeAt(first - 1), QString());
    QCOMPARE(view->describeAt(last + 1), QString());
    // Every column names a segment or a gap, the columns in address order.
    for (int x = first; x <= last; ++x)
        QVERIFY(!view->describeAt(x).isEmpty());
    QCOMPARE(view->columnOf(map.spans.front().start), 0);
    QVERIFY(view->columnOf(map.spans.back().start) <= view->barWidth() - 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MapWindowTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "map_window_test.moc"
