/*
 * Lays out the About box in its constructor: an icon, two lines of text and an OK button, placed
 * in dialog units. The font is set before anything is measured because the units come from its
 * metrics.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_units.h"
#include "app/korvex_dlg.h"
#include "korvex_version.h"

namespace korvex {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // A modal frame with caption and system menu; not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About Korvex"));
    setFont(dialogFont());
    const DialogUnits units = dialogUnitsFor(font());
    // With base units of 6 x 13 pixels, for example, 170 x 62 units become 255 x 101 pixels.
    setFixedSize(units.toPixelsX(kWidthDlu), units.toPixelsY(kHeightDlu));

    const QIcon icon = korvexIcon();
    setWindowIcon(icon);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icon"));
    // An icon control takes the icon's own size, 32 x 32.
    picture->setPixmap(icon.pixmap(32, 32));
    // Only the position scales with the font; the size stays 32 pixels to match the pixmap.
    picture->setGeometry(QRect(units.toPixelsX(14), units.toPixelsY(14), 32, 32));

    auto* version = new QLabel(QStringLiteral("Korvex, Version " KORVEX_VERSION), this);
    version->setObjectName(QStringLiteral("version"));
    version->setGeometry(units.map(42, 14, 114, 8));
    auto* second = new QLabel(QStringLiteral("Checksums, codes and ciphers"), this);
    second->setObjectName(QStringLiteral("note"));
    second->setGeometry(units.map(42, 26, 114, 8));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setGeometry(units.map(113, 41, 50, 14));
    // Enter then presses OK, which closes the box through accept().
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvex
