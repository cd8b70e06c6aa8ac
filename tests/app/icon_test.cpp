// Tests of the application icon: the pixels compiled into the window are the
// PNG pictures as Qt decodes them, so a picture changed without writing
// app/icons/korvex_icon_pixels.cpp again (`cmake --build build --target
// korvex_icon_pixels`) fails here, and the icon the windows get shows them.
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <cstring>

#include "app/icons/korvex_icon_pixels.h"
#include "window_fixture.h"

using namespace korvex;
using namespace korvex::apptest;

namespace {

QImage decodedPicture(int size)
{
    QImageReader reader(QStringLiteral(KORVEX_ICON_DIR "/korvex-%1.png").arg(size), QByteArrayLiteral("png"));
    return reader.read();
}

// Same size, format and pixels. The colour space a PNG may name is left
// out: Qt keeps it beside the pixels and converts none of them with it when
// it paints a pixmap or hands the icon to the window system.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const auto lineBytes = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), lineBytes) != 0)
            return false;
    return true;
}

}  // namespace

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void pixelsAreThePicturesAsDecoded();
    void iconShowsThePictures();
};

void AppIconTest::pixelsAreThePicturesAsDecoded()
{
    QList<int> sizes;
    for (const IconPixels& picture : kIconPixels) {
        sizes << picture.size;
        const QImage decoded = decodedPicture(picture.size);
        QVERIFY2(!decoded.isNull(), qPrintable(QString::number(picture.size)));
        QCOMPARE(decoded.size(), QSize(picture.size, picture.size));
        QCOMPARE(picture.hasAlpha, decoded.hasAlphaChannel());
        QCOMPARE(picture.argb.size(), static_cast<std::size_t>(picture.size) * picture.size);
        const QImage expected =
            decoded.convertToFormat(picture.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < picture.size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < picture.size; ++x) {
                const QRgb compiled = picture.argb[static_cast<std::size_t>(y) * picture.size + x];
                if (compiled != line[x])
                    QFAIL(qPrintable(QStringLiteral("korvex-%1.png, pixel (%2, %3): compiled %4, decoded %5")
                                         .arg(picture.size)
                                         .arg(x)
                                         .arg(y)
                                         .arg(compiled, 8, 16, QLatin1Char('0'))
                                         .arg(line[x], 8, 16, QLatin1Char('0'))));
            }
        }
    }
    QCOMPARE(sizes, QList<int>({16, 24, 32, 48, 64}));
}

void AppIconTest::iconShowsThePictures()
{
    // The window, the application and the About box share one icon, built
    // before the application has one.
    QCOMPARE(QGuiApplication::windowIcon().availableSizes().size(), 0);
    const QIcon icon = korvexIcon();
    QCOMPARE(icon.availableSizes(),
             QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
    for (const QSize& size : icon.availableSizes()) {
        // What a window showed when the icon was built from the decoded
        // pictures: QPixmap::fromImage of each.
        const QImage shown = QPixmap::fromImage(decodedPicture(size.width())).toImage();
        const QImage now = icon.pixmap(size).toImage();
        QVERIFY2(samePixels(now, shown), qPrintable(QStringLiteral("korvex-%1.png").arg(size.width())));
    }
    CKorvexDlg dlg;
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.windowIcon().availableSizes(), icon.availableSizes());
}

KORVEX_APP_TEST_MAIN(AppIconTest)
#include "icon_test.moc"
