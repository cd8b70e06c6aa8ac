#include "app/korvex_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/about_dlg.h"
#include "app/dialog_layout.h"
#include "app/field_edit.h"
#include "app/field_text.h"
#include "app/file_input.h"
#include "app/find_line.h"
#include "app/icons/korvex_icon_pixels.h"
#include "app/long_run.h"
#include "app/map_window.h"
#include "app/workbench_mirror.h"
#include "catalogue/catalogue.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace korvex {
namespace {

QString qstr(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Text of the About entry of the system menu (and of the context menu where
// there is no system menu to extend).
const char16_t kAboutEntry[] = u"&About Korvex...";

using Across = DialogLayout::Across;
using Down = DialogLayout::Down;
using Placement = DialogLayout::Placement;

}  // namespace

QIcon korvexIcon()
{
    // Once the application has the icon (CKorvexApp sets it first), every
    // window shares it instead of building it again.
    if (QIcon shared = QGuiApplication::windowIcon(); !shared.isNull())
        return shared;
    // The pictures' pixels are compiled in (app/icons/korvex_icon_pixels.cpp):
    // no PNG is inflated at start-up. Each QImage reads the constant array in
    // place; QPixmap::fromImage copies it into the pixmap.
    QIcon icon;
    for (const IconPixels& picture : kIconPixels) {
        const QImage image(reinterpret_cast<const uchar*>(picture.argb.data()), picture.size, picture.size,
                           static_cast<qsizetype>(picture.size) * 4,
                           picture.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

CKorvexDlg::CKorvexDlg(QWidget* parent) : QDialog(parent), m_hIcon(korvexIcon()), wb_(nullptr)
{
    exitProcess = [](int status) { std::exit(status); };
    askSavePath = [this] {
        const QString start =
            lastSavePath_.isEmpty() ? QDir::home().filePath(QStringLiteral("result.txt")) : lastSavePath_;
        QString path = QFileDialog::getSaveFileName(this, qstr(kSaveResultEntry).remove(QChar(u'…')), start,
                                                    QStringLiteral("Text files (*.txt);;All files (*)"));
        if (!path.isEmpty())
            lastSavePath_ = path;
        return path;
    };
    // A top-level window with caption, system menu, sizing border, minimise
    // and maximise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korvex"));
    setFont(dialogFont());
    layout_ = new DialogLayout(this, dialogUnitsFor(font()), kWidthDlu, kHeightDlu);
    DoDataExchange();
    OnInitDialog();
    longRun_ = new LongRun(*this);
    connect(longRun_, &LongRun::finished, this,
            [this] { showRunStatus(longRun_->lastResult(), longRun_->lastReason()); });
    fileInput_ = new FileInput(*this);
    if (const QScreen* s = screen())
        fitScreen(s->availableGeometry());
    // Typing starts in InputA, where every item takes its main data.
    edit(Field::InputA)->setFocus(Qt::OtherFocusReason);
}

CKorvexDlg::~CKorvexDlg()
{
    // The widgets outlive this part of the object (the base class deletes
    // them): nothing they emit while going may reach the handlers.
    // The mirror and the find line go with the members, before the widgets.
    wb_.setHost(nullptr);
    menu_->disconnect(this);
    item_->disconnect(this);
}

void CKorvexDlg::DoDataExchange()
{
    auto makeEdit = [this](Field f) {
        auto* e = new FieldEdit(f, this);
        layout_->placeBox(f, e);
        edits_[static_cast<int>(f)] = e;
    };
    auto newLabel = [this](const QString& text, const QString& name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto makeLabel = [&](const QString& text, const QString& name, const Placement& p) {
        QLabel* l = newLabel(text, name);
        layout_->place(l, p, false);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto makeFieldLabel = [&](Field f) {
        const QString name = qstr(fieldName(f));
        QLabel* l = newLabel(name, QStringLiteral("label") + name);
        layout_->placeLabel(f, l);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels_[static_cast<int>(f)] = l;
    };
    auto makeList = [this](const QString& name, const Placement& p) {
        auto* l = new QListWidget(this);
        l->setObjectName(name);
        layout_->place(l, p, true);
        l->setSortingEnabled(false);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Rows of one height that fits the CJK face the list falls back to
        // for Chinese names, underscores included (a row measured on a
        // Latin-only name would clip them).
        l->addItem(QStringLiteral("国密_Agjy"));
        l->setProperty(kRowHeight, l->sizeHintForRow(0));
        l->clear();
        l->setUniformItemSizes(true);
        return l;
    };
    auto makeButton = [this](const QString& text, const Placement& p) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        layout_->place(b, p, false);
        // No default button, and Enter on a button does not press it:
        // Enter never acts on the window.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };

    // Created in the order of the dialog layout, which also gives the
    // stacking; the tab order is set explicitly below.
    makeEdit(Field::InputD);
    makeEdit(Field::Result);
    makeEdit(Field::InputA);
    makeEdit(Field::InputB);
    makeEdit(Field::InputC);
    for (Field f : {Field::Result, Field::InputA, Field::InputB, Field::InputC, Field::InputD})
        makeFieldLabel(f);
    QLabel* itemLabel = makeLabel(QStringLiteral("Item"), QStringLiteral("labelItem"),
                                  {332, 105, 16, 8, Across::BesideLists, Down::Item});
    makeLabel(QStringLiteral("Menu"), QStringLiteral("labelMenu"), {332, 7, 18, 8, Across::BesideLists, Down::Menu});
    menu_ = makeList(QStringLiteral("Menu"), {332, 18, 194, 83, Across::Lists, Down::Menu});
    item_ = makeList(QStringLiteral("Item"), {331, 114, 195, 194, Across::Lists, Down::Item});
    fitMenuList(itemLabel);
    startCalc_ = makeButton(QStringLiteral("StartCalc"), {331, 314, 97, 50, Across::BesideLists, Down::Bottom});
    clearInputA_ = makeButton(QStringLiteral("clear inputA"), {436, 313, 90, 25, Across::RightEdge, Down::Bottom});
    exit_ = makeButton(QStringLiteral("exit"), {436, 340, 90, 24, Across::RightEdge, Down::Bottom});
    makeEdit(Field::InputE);
    makeFieldLabel(Field::InputE);
    makeFieldLabel(Field::InputF);
    makeEdit(Field::InputF);
    makeEdit(Field::InputG);
    makeEdit(Field::InputH);
    makeFieldLabel(Field::InputG);
    makeFieldLabel(Field::InputH);

    mirror_ = std::make_unique<WorkbenchMirror>(wb_, this, WorkbenchMirror::Widgets{edits_, labels_, menu_, item_});
    // A scaled-down label is as wide as its new text needs.
    mirror_->labelsChanged = [this] { layout_->textChanged(); };
    mirror_->showMap = [this](const AddressMap& map) { showAddressMap(map); };

    // The find line stands in the free strip right of the "Menu" label, so
    // no control of the window moves for it; the matches cover both lists.
    auto* line = new QLineEdit(this);
    line->setObjectName(QStringLiteral("find"));
    layout_->place(line, {356, 3, 170, 13, Across::Lists, Down::Menu}, false);
    QListWidget* matches = makeList(QStringLiteral("matches"), {331, 18, 195, 290, Across::Lists, Down::BothLists});
    find_ = std::make_unique<FindLine>(line, matches, menu_, item_, wb_);

    const QList<QWidget*> order = tabOrder();
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(startCalc_, &QPushButton::clicked, this, &CKorvexDlg::OnStartCalc);
    runStatus_ = QStringLiteral("F5 / Ctrl+Enter");
    startCalc_->setToolTip(runStatus_);
    connect(clearInputA_, &QPushButton::clicked, this, &CKorvexDlg::OnClearInputA);
    connect(exit_, &QPushButton::clicked, this, &CKorvexDlg::OnExit);
    connect(menu_, &QListWidget::itemSelectionChanged, this, &CKorvexDlg::OnMenuSelChange);
    connect(item_, &QListWidget::itemSelectionChanged, this, &CKorvexDlg::OnItemSelChange);
    // Enter in the Item list chooses the row under the cursor (which Tab into
    // the list does not select) as a click would; it never runs the item.
    connect(item_, &QListWidget::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && selectedRow(item_) != index.row())
            item_->setCurrentRow(index.row(), QItemSelectionModel::ClearAndSelect);
    });
}

QList<QWidget*> CKorvexDlg::tabOrder() const
{
    // Reading order: the left column top to bottom (Result, InputA, InputB,
    // InputC beside InputD, ...), then the right one (the lists, the buttons).
    return {edit(Field::Result),
            edit(Field::InputA),
            edit(Field::InputB),
            edit(Field::InputC),
            edit(Field::InputD),
            edit(Field::InputE),
            edit(Field::InputF),
            edit(Field::InputG),
            edit(Field::InputH),
            menu_,
            item_,
            startCalc_,
            clearInputA_,
            exit_};
}

QLineEdit* CKorvexDlg::findLine() const
{
    return find_->line();
}

QListWidget* CKorvexDlg::matchList() const
{
    return find_->matches();
}

const DialogUnits& CKorvexDlg::units() const
{
    return layout_->units();
}

void CKorvexDlg::fitMenuList(QWidget* itemLabel)
{
    // Every category in view at the starting size, without scrolling. Where
    // the table's categories need more rows than the dialog-unit height holds
    // (a taller CJK face, as under Windows with Microsoft YaHei UI, or more
    // categories), the Menu list grows by the difference and the "Item" label
    // and list below it move down by as much, the Item list giving the room.
    const int rows = static_cast<int>(catalogue().size());
    const int need = rows * menu_->property(kRowHeight).toInt() + 2 * menu_->frameWidth();
    layout_->growDown(menu_, need, itemLabel, item_);
}

void CKorvexDlg::fitScreen(const QRect& available)
{
    layout_->fitScreen(available);
}

void CKorvexDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout follows a resize before this handler, unless a request to
    // lay out again is still waiting in the event queue; then it is done now,
    // so that the controls stand where the window's size puts them.
    layout_->activate();
    // A long run's progress bar and Cancel stand over "StartCalc" and go
    // where it goes.
    if (longRun_ && longRun_->progressBar()->isVisible()) {
        const QRect r = startCalc_->geometry();
        const int half = r.height() / 2;
        longRun_->progressBar()->setGeometry(r.x(), r.y(), r.width(), half);
        longRun_->cancelButton()->setGeometry(r.x(), r.y() + half, r.width(), r.height() - half);
    }
}

bool CKorvexDlg::OnInitDialog()
{
    // The About entry: in the system menu where the window system lets an
    // application extend it (showEvent), elsewhere in a context menu on the
    // window's background; F1 opens the About box everywhere.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CKorvexDlg::OnAbout);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &CKorvexDlg::OnFind);
    // The keys of the whole window, whichever control has the focus.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)}) {
        auto* run = new QShortcut(key, this);
        connect(run, &QShortcut::activated, this, &CKorvexDlg::OnRunKey);
    }
    auto* clear = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(clear, &QShortcut::activated, this, &CKorvexDlg::OnClearResult);

    setWindowIcon(m_hIcon);
    mirror_->attach();

    bool found = false;
    mainFont_ = korvex::mainFont(QFontDatabase::families(), &found);
    if (!found)
        mainFont_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (Field f : {Field::Result, Field::InputA, Field::InputB, Field::InputC, Field::InputD})
        edit(f)->setFont(mainFont_);
    edit(Field::Result)->extendContextMenu = [this](QMenu& menu) {
        menu.addSeparator();
        QAction* clearEntry = menu.addAction(qstr(kClearResultEntry), this, &CKorvexDlg::OnClearResult);
        clearEntry->setObjectName(QStringLiteral("clearResult"));
        // Shown beside the entry; the window's own shortcut does the work.
        clearEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        clearEntry->setShortcutContext(Qt::WidgetShortcut);
        clearEntry->setEnabled(!edit(Field::Result)->isReadOnly());
        QAction* save = menu.addAction(qstr(kSaveResultEntry), this, &CKorvexDlg::OnSaveResult);
        save->setObjectName(QStringLiteral("saveResult"));
    };

    // Banner, categories and the first category's items, nothing selected.
    korvex::startUp(wb_);
    return true;
}

std::u16string CKorvexDlg::menuCategory() const
{
    const int row = wb_.menuSelection();
    return row < 0 || row >= static_cast<int>(wb_.menuEntries().size())
               ? std::u16string()
               : wb_.menuEntries()[static_cast<std::size_t>(row)];
}

void CKorvexDlg::showAddressMap(const AddressMap& map)
{
    if (!mapWindow_) {
        mapWindow_ = new MapWindow(this);
        mapWindow_->setFont(mainFont_);
        mapWindow_->setWindowIcon(m_hIcon);
    }
    mapCategory_ = menuCategory();
    mapWindow_->showMap(map);
}

// --- handlers ------------------------------------------------------------------

void CKorvexDlg::OnStartCalc()
{
    if (longRun_->startIfLong())
        return;
    std::u16string reason;
    const RunResult result = korvex::OnStartCalc(wb_, reason);
    showRunStatus(result, reason);
}

void CKorvexDlg::showRunStatus(RunResult result, const std::u16string& reason)
{
    switch (result) {
    case RunResult::Ok:
        runStatus_ = QStringLiteral("done");
        break;
    case RunResult::Failed:
    case RunResult::Trouble:
        runStatus_ =
            (result == RunResult::Trouble ? QStringLiteral("could not judge: ") : QStringLiteral("refused: ")) +
            (reason.empty() ? QStringLiteral("see Result") : QString::fromStdU16String(reason));
        break;
    case RunResult::NoOp:
    case RunResult::NotFound:
        runStatus_ = QStringLiteral("nothing to calculate");
        break;
    }
    startCalc_->setToolTip(runStatus_);
    startCalc_->setAccessibleDescription(runStatus_);
}

void CKorvexDlg::OnClearInputA()
{
    wb_.OnClearInputA();
}

void CKorvexDlg::OnRunKey()
{
    if (!startCalc_->isEnabled() || longRun_->running())
        return;
    OnStartCalc();
}

void CKorvexDlg::OnClearResult()
{
    mirror_->clearResult();
}

void CKorvexDlg::OnExit()
{
    // At once: the window is not closed first and nothing is asked.
    if (exitProcess)
        exitProcess(0);
}

void CKorvexDlg::OnMenuSelChange()
{
    if (mirror_->syncingLists() || mirror_->keepSelection(menu_, wb_.menuSelection()))
        return;
    wb_.setMenuSelection(selectedRow(menu_));
    korvex::OnMenuSelChange(wb_);
}

void CKorvexDlg::OnItemSelChange()
{
    if (mirror_->syncingLists() || mirror_->keepSelection(item_, wb_.itemSelection()))
        return;
    wb_.setItemSelection(selectedRow(item_));
    korvex::OnItemSelChange(wb_);
    // The map belongs to the image items: choosing another item puts it away.
    if (wb_.itemSelection() >= 0 && mapWindow_ && mapWindow_->isVisible() && menuCategory() != mapCategory_)
        mapWindow_->hide();
}

void CKorvexDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// --- saving Result ---------------------------------------------------------------

bool CKorvexDlg::saveResult(const QString& path, QString* error) const
{
    // The Workbench text, not the box's: its CR LF, lone CR and lone LF stay
    // as they are. A lone surrogate has no UTF-8 form and is written as
    // U+FFFD.
    const QByteArray bytes = qstr(wb_.field(Field::Result)).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void CKorvexDlg::OnSaveResult()
{
    const QString path = askSavePath ? askSavePath() : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (saveResult(path, &error))
        return;
    const std::u16string text =
        u"Result not saved to " + QDir::toNativeSeparators(path).toStdU16String() + u"\r\n" + error.toStdU16String();
    mirror_->messageBox(text);
}

// --- find ----------------------------------------------------------------------

void CKorvexDlg::OnFind()
{
    find_->open();
}

void CKorvexDlg::chooseMatch(int row)
{
    find_->choose(row);
}

void CKorvexDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc would be the dialog's OK and Cancel and close the window,
    // losing what was typed into the fields; here they do nothing.
    // The platform's Cancel sequence (Esc, and Cmd+. on macOS) is the
    // dialog's reject too.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CKorvexDlg::contextMenuEvent(QContextMenuEvent* event)
{
#ifdef Q_OS_WIN
    QDialog::contextMenuEvent(event);
#else
    QMenu menu(this);
    menu.addAction(qstr(kAboutEntry), this, &CKorvexDlg::OnAbout);
    menu.exec(event->globalPos());
#endif
}

#ifdef Q_OS_WIN
void CKorvexDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (systemMenuExtended_)
        return;
    systemMenuExtended_ = true;
    HMENU systemMenu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (systemMenu && kAboutEntry[0] != u'\0') {
        AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, reinterpret_cast<const wchar_t*>(kAboutEntry));
    }
}

bool CKorvexDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

}  // namespace korvex
