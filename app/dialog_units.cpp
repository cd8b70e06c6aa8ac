#include "app/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace korvex {

int mulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    // Adding half the divisor before truncating rounds to nearest: 7 * 6 / 4 = 10.5 gives (84 + 4)
    // / 8 = 11. `c` must not be 0.
    return static_cast<int>((2 * product + c) / (2LL * c));
}

int DialogUnits::toPixelsX(int dialogX) const
{
    return mulDiv(dialogX, baseX, 4);
}
int DialogUnits::toPixelsY(int dialogY) const
{
    return mulDiv(dialogY, baseY, 8);
}

QRect DialogUnits::map(int x, int y, int w, int h) const
{
    // Rounding each value separately can shift the right edge: at baseX 6, x = 1 and w = 1 give 2
    // + 2 = 4, while 2 units alone give 3.
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(w), toPixelsY(h));
}

DialogUnits dialogUnitsFor(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    // 52 letters over 26 is twice the average width: 338 pixels give 13, then (13 + 1) / 2 = 7.
    units.baseX = (width / 26 + 1) / 2;
    units.baseY = metrics.height();
    return units;
}

QFont dialogFont()
{
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("MS Shell Dlg 2"));
    // "MS Shell Dlg 2" (Tahoma, Segoe UI) has no Chinese glyphs, and Qt's own
    // fallback does not always reach a CJK face: the lists' Chinese names
    // would be boxes. SimSun and NSimSun are there on Chinese Windows,
    // "Microsoft YaHei UI" on every Windows 10 and 11.
    font.setFamilies({QStringLiteral("MS Shell Dlg 2"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Microsoft YaHei UI")});
#else
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#endif
    font.setPointSize(8);
    return font;
}

QFont mainFont(const QStringList& availableFamilies, bool* found)
{
    static const char16_t* const kMainFaces[] = {
        u"SimSun",      u"宋体",          u"NSimSun", u"Noto Sans Mono CJK SC", u"Noto Serif CJK SC",
        u"AR PL UMing", u"AR PL UMing CN"};
    *found = true;
    for (const char16_t* face : kMainFaces) {
        const QString name = QString::fromUtf16(face);
        if (availableFamilies.contains(name, Qt::CaseInsensitive)) {
            QFont font(name);
            font.setPixelSize(kMainFontPixels);
            return font;
        }
    }
    if (availableFamilies.contains(QStringLiteral("Courier"), Qt::CaseInsensitive)) {
        QFont font(QStringLiteral("Courier"));
        font.setPixelSize(kFallbackFontPixels);
        return font;
    }
    *found = false;
    return QFont();
}

}  // namespace korvex
