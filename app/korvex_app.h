// CKorvexApp: the application object. It creates the main window, runs it
// modally and ends the program when the window closes.
#pragma once

#include <QApplication>

namespace korvex {

class CKorvexDlg;

class CKorvexApp : public QApplication {
    Q_OBJECT
public:
    CKorvexApp(int& argc, char** argv);
    // Runs the program; returns false, so that the program ends.
    bool InitInstance();
    // The main window while it runs.
    CKorvexDlg* mainWindow() const { return m_pMainWnd; }

private:
    CKorvexDlg* m_pMainWnd = nullptr;
};

}  // namespace korvex
