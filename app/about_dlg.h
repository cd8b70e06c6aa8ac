// CAboutDlg: the About box of the Korvex window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvex {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Size in dialog units.
    static constexpr int kWidthDlu = 170;
    static constexpr int kHeightDlu = 62;

    explicit CAboutDlg(QWidget* parent = nullptr);
    QPushButton* okButton() const { return ok_; }

private:
    QPushButton* ok_ = nullptr;
};

}  // namespace korvex
