#include "app/korvex_app.h"

#include "app/korvex_dlg.h"
#include "korvex_version.h"

namespace korvex {

CKorvexApp::CKorvexApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Korvex"));
    setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    // Lets Wayland and X11 desktops match the window to korvex.desktop.
    setDesktopFileName(QStringLiteral("korvex"));
}

bool CKorvexApp::InitInstance()
{
    setWindowIcon(korvexIcon());
    CKorvexDlg dlg;
    m_pMainWnd = &dlg;
    dlg.exec();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace korvex
