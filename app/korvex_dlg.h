// CKorvexDlg: the Korvex main window. A shell over the Workbench: the
// Workbench holds the nine fields and the list state and runs every handler;
// this window shows them and hands the user's actions to it. DialogLayout
// places the controls, WorkbenchMirror keeps them and the Workbench in step,
// FindLine is the find line.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/dialog_units.h"
#include "catalogue/catalogue.h"
#include "workbench/workbench.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvex {

class DialogLayout;
class FieldEdit;
class FileInput;
class FindLine;
class LongRun;
class MapWindow;
class WorkbenchMirror;

// The application icon in every size the window system may ask for.
QIcon korvexIcon();

class CKorvexDlg : public QDialog {
    Q_OBJECT
public:
    // Command of the About entry in the system menu.
    static constexpr unsigned IDM_ABOUTBOX = 0x0010;
    // Client area of the window at start-up, in dialog units; the window can
    // be made larger (or maximised) but never smaller, unless the screen is
    // smaller (fitScreen).
    static constexpr int kWidthDlu = 533;
    static constexpr int kHeightDlu = 371;

    // The entries that Result's context menu adds after Copy and Select All.
    static constexpr char16_t kClearResultEntry[] = u"Clear Result";
    static constexpr char16_t kSaveResultEntry[] = u"Save Result as…";

    explicit CKorvexDlg(QWidget* parent = nullptr);
    ~CKorvexDlg() override;

    Workbench& workbench() { return wb_; }
    FieldEdit* edit(Field field) const { return edits_[static_cast<int>(field)]; }
    QListWidget* menuList() const { return menu_; }
    QListWidget* itemList() const { return item_; }
    QPushButton* startCalcButton() const { return startCalc_; }
    QPushButton* clearInputAButton() const { return clearInputA_; }
    QPushButton* exitButton() const { return exit_; }
    // The find line beside the "Menu" label (FindLine) and its matches.
    QLineEdit* findLine() const;
    QListWidget* matchList() const;
    const DialogUnits& units() const;
    const QFont& mainFont() const { return mainFont_; }
    const QIcon& icon() const { return m_hIcon; }
    // Items that read files: runs away from this thread, drops and
    // "Replace with file as hex…".
    LongRun* longRun() const { return longRun_; }
    FileInput* fileInput() const { return fileInput_; }
    // The memory map picture of the last "镜像信息" run; nullptr before the
    // first.
    MapWindow* mapWindow() const { return mapWindow_; }
    // The widgets in tab order.
    QList<QWidget*> tabOrder() const;
    // What the last run came to, from its outcome (never read from Result):
    // "F5 / Ctrl+Enter" before the first run, "done", or the refusal's
    // reason. "StartCalc" shows it as its tooltip and tells it to screen
    // readers; the caption stays "Korvex".
    QString runStatus() const { return runStatus_; }

    // Button and list handlers: each hands over to the Workbench.
    void OnStartCalc();
    void OnClearInputA();
    void OnExit();
    void OnMenuSelChange();
    void OnItemSelChange();
    // The About entry (system menu, context menu or F1).
    void OnAbout();
    // Ctrl+F: to the find line, its text selected.
    void OnFind();
    // Ctrl+Enter or F5, from any box: "StartCalc", unless a long run holds
    // the window.
    void OnRunKey();
    // "Clear Result" (Ctrl+L or Result's context menu): empties Result as one
    // step of its undo stack, so Ctrl+Z in Result brings the text back as it
    // was. Nothing while a long run holds the window.
    void OnClearResult();
    // Makes the window fit `available` (a screen's free area) with its frame:
    // where the starting size does not fit, the window may be smaller, down
    // to four fifths of it, and the layout scales (Result and the inputs
    // scroll); elsewhere the starting size stays the least (DialogLayout).
    void fitScreen(const QRect& available);
    // Chooses the match in row `row` of the match list as a click on its
    // category and then on the item would, and empties the find line.
    void chooseMatch(int row);
    // "Save Result as…": asks for a file (askSavePath) and writes Result to
    // it as UTF-8, its line breaks as they are; a failure is shown in a
    // message box and changes nothing.
    void OnSaveResult();
    // Writes Result to `path`; false with the reason in `error` on failure.
    bool saveResult(const QString& path, QString* error) const;

    // What "exit" does: ends the process at once with the given status.
    // Tests replace it to watch it instead.
    std::function<void(int)> exitProcess;
    // Where "Save Result as…" writes: the platform's save dialog by default,
    // an empty text when the user cancels. Tests replace it.
    std::function<QString()> askSavePath;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
#ifdef Q_OS_WIN
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void fitMenuList(QWidget* itemLabel);

    void DoDataExchange();
    bool OnInitDialog();
    // Draws an item's map of addresses in the map window.
    void showAddressMap(const AddressMap& map);
    // The category chosen in Menu, "" when none is.
    std::u16string menuCategory() const;

    QIcon m_hIcon;
    Workbench wb_;
    DialogLayout* layout_ = nullptr;  // owned by the window
    QFont mainFont_;
    std::array<FieldEdit*, kFieldCount> edits_{};
    std::array<QLabel*, kFieldCount> labels_{};
    QListWidget* menu_ = nullptr;
    QListWidget* item_ = nullptr;
    QPushButton* startCalc_ = nullptr;
    QPushButton* clearInputA_ = nullptr;
    QPushButton* exit_ = nullptr;
    LongRun* longRun_ = nullptr;
    QString runStatus_;
    void showRunStatus(RunResult result, const std::u16string& reason);
    FileInput* fileInput_ = nullptr;
    MapWindow* mapWindow_ = nullptr;
    // Go with the members, before the base class deletes the widgets they
    // watch.
    std::unique_ptr<WorkbenchMirror> mirror_;
    std::unique_ptr<FindLine> find_;
    // The category whose item drew the memory map: choosing an item of
    // another category closes the map window.
    std::u16string mapCategory_;
    QString lastSavePath_;  // offered again by the next save, for this run only
#ifdef Q_OS_WIN
    bool systemMenuExtended_ = false;
#endif
};

}  // namespace korvex
