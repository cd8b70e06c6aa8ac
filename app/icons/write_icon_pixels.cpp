// Writes app/icons/korvex_icon_pixels.cpp from the icon's PNG pictures, as Qt
// decodes them: run by `cmake --build build --target korvex_icon_pixels`
// after a picture changes, and the output committed with it.
//   write_icon_pixels OUT.cpp korvex-16.png korvex-24.png ...
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int kPixelsPerLine = 8;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: write_icon_pixels OUT.cpp PNG...\n");
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// The application icon's pixels, written by write_icon_pixels.cpp from\n"
           "// app/icons/korvex-<size>.png: do not edit, write it again when a picture\n"
           "// changes (`cmake --build build --target korvex_icon_pixels`).\n"
           "#include \"app/icons/korvex_icon_pixels.h\"\n\n"
           "namespace korvex {\n"
           "namespace {\n\n"
           "// clang-format off\n";
    QStringList rows;
    for (qsizetype i = 2; i < args.size(); ++i) {
        QImageReader reader(args[i], QByteArrayLiteral("png"));
        const QImage decoded = reader.read();
        if (decoded.isNull() || decoded.width() != decoded.height()) {
            std::fprintf(stderr, "write_icon_pixels: %s: %s\n", qPrintable(args[i]),
                         decoded.isNull() ? qPrintable(reader.errorString()) : "not square");
            return 1;
        }
        // The formats QPixmap::fromImage gives the decoded picture on a
        // raster window system.
        const bool alpha = decoded.hasAlphaChannel();
        const QImage image =
            decoded.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const int size = image.width();
        const QString name = QStringLiteral("k%1Pixels").arg(size);
        out << "const std::uint32_t " << name << "[] = {  // " << QFileInfo(args[i]).fileName() << "\n";
        int n = 0;
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x, ++n) {
                out << (n % kPixelsPerLine == 0 ? "    " : " ");
                out << QStringLiteral("0x%1,").arg(line[x], 8, 16, QLatin1Char('0'));
                if (n % kPixelsPerLine == kPixelsPerLine - 1)
                    out << "\n";
            }
        }
        if (n % kPixelsPerLine != 0)
            out << "\n";
        out << "};\n\n";
        rows << QStringLiteral("    {%1, %2, %3},\n").arg(size).arg(alpha ? "true" : "false", name);
    }
    out << "// clang-format on\n\n"
           "}  // namespace\n\n"
        << "const std::array<IconPixels, " << rows.size() << "> kIconPixels = {{\n"
        << rows.join(QString()) << "}};\n\n"
        << "}  // namespace korvex\n";
    out.flush();
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "write_icon_pixels: %s: %s\n", qPrintable(args[1]), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
