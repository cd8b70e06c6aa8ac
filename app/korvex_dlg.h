// CKorvexDlg: the Korvex main window. A shell over the Workbench: the
// Workbench holds the nine fields and the list state and runs every handler;
// this window shows them and hands the user's actions to it.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

#include "app/dialog_units.h"
#include "workbench/workbench.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvex {

class FieldEdit;
struct CatalogueItem;
class FileInput;
class LongRun;
class MapWindow;

// The application icon in every size the window system may ask for.
QIcon korvexIcon();

class CKorvexDlg : public QDialog, public WorkbenchHost {
    Q_OBJECT
public:
    // Command of the About entry in the system menu.
    static constexpr unsigned IDM_ABOUTBOX = 0x0010;
    // Client area of the window at start-up, in dialog units; the window can
    // be made larger (or maximised) but never smaller, unless the screen is
    // smaller (fitScreen).
    static constexpr int kWidthDlu = 533;
    static constexpr int kHeightDlu = 371;

    // How a control follows a larger window. Horizontally: the field boxes
    // share three quarters of the extra width (the half-width boxes half of
    // that each), the lists the rest. Vertically: Result takes two thirds of
    // the extra height and the five rows of input boxes share the rest; Menu
    // takes two fifths of it, Item the rest, and the buttons stay at the bottom.
    // Labels and buttons keep their sizes and move with their controls.
    enum class Across { Fixed, Fields, LeftHalf, RightHalf, BesideRightHalf, BesideLists, Lists, RightEdge };
    enum class Down { Result, RowA, RowB, RowCD, RowEF, RowGH, Menu, Item, Bottom, BothLists };

    // The find line beside the "Menu" label: a part of an item's name or of
    // its ASCII alias, any case, lists the matching items of every category
    // over the lists, then the items one of whose keywords holds it
    // (findItems); Up/Down move through them, Enter or a click chooses one.
    static constexpr char16_t kFindPlaceholder[] = u"find item (Ctrl+F)";
    // The one row of the match list when no item matches.
    static constexpr char16_t kNoMatch[] = u"no match";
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
    QLineEdit* findLine() const { return find_; }
    QListWidget* matchList() const { return matches_; }
    const DialogUnits& units() const { return units_; }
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
    // scroll); elsewhere the starting size stays the least.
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

    // WorkbenchHost
    void messageBox(std::u16string_view text) override;
    void resultAppended(std::u16string_view text) override;
    void fieldChanged(Field field) override;
    void listsChanged() override;
    void showFieldNames(const CatalogueItem* item);
    void addressMap(const AddressMap& map) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
#ifdef Q_OS_WIN
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    struct Anchored {
        QWidget* widget;
        QRect base;  // geometry at the starting size
        Across across;
        Down down;
        bool grows;  // false: keeps its height and moves with the top of its row
    };
    void place(QWidget* widget, int x, int y, int w, int h, Across across, Down down, bool grows);
    void layoutControls();
    void fitMenuList(QWidget* itemLabel);

    void DoDataExchange();
    bool OnInitDialog();
    void showFieldText(Field field);
    void findTextChanged(const QString& text);
    void leaveFind();
    void widgetEdited(Field field, int pos, int removed, int added);
    void syncList(QListWidget* list, const std::vector<std::u16string>& entries, int selection);
    bool keepSelection(QListWidget* list, int selection);
    static int selectedRow(const QListWidget* list);
    // The category chosen in Menu, "" when none is.
    std::u16string menuCategory() const;

    QIcon m_hIcon;
    Workbench wb_;
    DialogUnits units_;
    QFont mainFont_;
    std::array<FieldEdit*, kFieldCount> edits_{};
    std::array<QLabel*, kFieldCount> labels_{};
    const CatalogueItem* shownFieldsOf_ = nullptr;
    QListWidget* menu_ = nullptr;
    QListWidget* item_ = nullptr;
    QPushButton* startCalc_ = nullptr;
    QPushButton* clearInputA_ = nullptr;
    QPushButton* exit_ = nullptr;
    LongRun* longRun_ = nullptr;
    FileInput* fileInput_ = nullptr;
    MapWindow* mapWindow_ = nullptr;
    QLineEdit* find_ = nullptr;
    QListWidget* matches_ = nullptr;
    struct Match {
        std::u16string_view category;
        std::u16string_view item;
    };
    std::vector<Match> found_;       // one per row of matches_
    QPointer<QWidget> returnFocus_;  // where Esc in the find line goes back to
    // Result's text as "Clear Result" found it, until Result next changes
    // otherwise: the box's undo gives back its display form, this the exact
    // text (lone CR and LF kept).
    std::u16string clearedResult_;
    bool clearedResultValid_ = false;
    // The category whose item drew the memory map: choosing an item of
    // another category closes the map window.
    std::u16string mapCategory_;
    QString lastSavePath_;  // offered again by the next save, for this run only
    std::vector<Anchored> anchored_;
    QSize startSize_;
    // Set while this window writes into a widget or the Workbench, so that the
    // change is not mirrored back to where it came from.
    int showingText_ = 0;
    int syncingLists_ = 0;
    int fromWidget_ = -1;  // field whose widget is being copied into the Workbench
#ifdef Q_OS_WIN
    bool systemMenuExtended_ = false;
#endif
};

}  // namespace korvex
