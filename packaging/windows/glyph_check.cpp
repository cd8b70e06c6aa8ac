// korvex-glyph-check.exe: run beside an installed korvex.exe (it loads the
// same Qt DLLs and platforms\qwindows.dll), on the display the window uses.
// It opens the Korvex window at its starting size and checks the Menu list
// as a user would see it: every character of every category name has a
// glyph in the list's font or one of its fallback faces (a missing one is
// drawn as a box), and every category stands wholly inside the list without
// scrolling. Prints one line per category; exit 0 when all pass.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <cstdio>

#include "app/korvex_dlg.h"

namespace {

void print(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvex::CKorvexDlg dlg;
    dlg.show();
    QApplication::processEvents();

    QListWidget* menu = dlg.menuList();
    const QFontMetrics metrics(menu->font());
    print(QStringLiteral("list font: %1 (resolved: %2)")
              .arg(menu->font().families().join(QStringLiteral(", ")), QFontInfo(menu->font()).family()));
    const QRect viewport = menu->viewport()->rect();
    int bad = 0;
    for (int row = 0; row < menu->count(); ++row) {
        const QString name = menu->item(row)->text();
        QString missing;
        for (const char32_t c : name.toUcs4())
            if (!metrics.inFontUcs4(c))
                missing += QString::fromUcs4(&c, 1);
        const bool visible = viewport.contains(menu->visualItemRect(menu->item(row)));
        QString line = QStringLiteral("  %1: ").arg(name);
        line += missing.isEmpty() ? QStringLiteral("glyphs ok") : QStringLiteral("NO GLYPH for ") + missing;
        line += visible ? QStringLiteral(", visible") : QStringLiteral(", NOT VISIBLE without scrolling");
        print(line);
        if (!missing.isEmpty() || !visible)
            ++bad;
    }
    if (menu->count() == 0 || menu->verticalScrollBar()->maximum() != 0)
        ++bad;
    print(QStringLiteral("%1 categories, %2 failing").arg(menu->count()).arg(bad));
    std::fflush(stdout);
    return bad == 0 ? 0 : 1;
}
