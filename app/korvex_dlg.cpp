#include "app/korvex_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImageReader>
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
#include "app/field_edit.h"
#include "app/field_text.h"
#include "app/file_input.h"
#include "app/long_run.h"
#include "app/map_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/find.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// The icon lives in a static library; its resources must be registered by name.
static void initKorvexResources()
{
    Q_INIT_RESOURCE(korvex);
}

namespace korvex {
namespace {

QString qstr(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Text of the About entry of the system menu (and of the context menu where
// there is no system menu to extend).
const char16_t kAboutEntry[] = u"&About Korvex...";

// Property of a list: the height of its rows in pixels.
const char kRowHeight[] = "korvexRowHeight";

using Across = CKorvexDlg::Across;
using Down = CKorvexDlg::Down;

// A control's place at the starting size, in dialog units, and how it
// follows a larger window.
struct FieldPlacement {
    int x, y, w, h;
    Across across = Across::Fixed;
    Down down = Down::Result;
};

// Where each field's edit box stands.
constexpr FieldPlacement kEditPlacement[kFieldCount] = {
    {7, 17, 315, 85, Across::Fields, Down::Result},       // Result
    {7, 113, 315, 45, Across::Fields, Down::RowA},        // InputA
    {7, 171, 315, 42, Across::Fields, Down::RowB},        // InputB
    {7, 226, 151, 42, Across::LeftHalf, Down::RowCD},     // InputC
    {171, 228, 151, 40, Across::RightHalf, Down::RowCD},  // InputD
    {7, 284, 150, 35, Across::LeftHalf, Down::RowEF},     // InputE
    {172, 284, 148, 34, Across::RightHalf, Down::RowEF},  // InputF
    {7, 332, 148, 32, Across::LeftHalf, Down::RowGH},     // InputG
    {172, 333, 147, 31, Across::RightHalf, Down::RowGH},  // InputH
};

// The label over each field's box.
constexpr FieldPlacement kLabelPlacement[kFieldCount] = {
    // Taller than the dialog's 8 units, each into the free strip over its
    // box: a field's name in Chinese ("InputB 密钥") falls back to a CJK
    // face whose glyphs reach lower than the Latin letters.
    {7, 7, 312, 9, Across::Fixed, Down::Result},                // "Result"
    {7, 102, 313, 10, Across::Fixed, Down::RowA},               // "InputA"
    {7, 159, 314, 11, Across::Fixed, Down::RowB},               // "InputB"
    {7, 214, 144, 11, Across::Fixed, Down::RowCD},              // "InputC"
    {171, 216, 143, 11, Across::BesideRightHalf, Down::RowCD},  // "InputD"
    {12, 270, 143, 11, Across::Fixed, Down::RowEF},             // "InputE"
    {173, 271, 143, 11, Across::BesideRightHalf, Down::RowEF},  // "InputF"
    {7, 320, 145, 11, Across::Fixed, Down::RowGH},              // "InputG"
    {173, 320, 143, 11, Across::BesideRightHalf, Down::RowGH},  // "InputH"
};

}  // namespace

QIcon korvexIcon()
{
    // Once the application has the icon (CKorvexApp sets it first), every
    // window shares it instead of decoding the pictures again.
    if (QIcon shared = QGuiApplication::windowIcon(); !shared.isNull())
        return shared;
    initKorvexResources();
    // The sizes title bars, task bars and window switchers take. The larger
    // pictures (128 and 256) are left to the icon theme, where the package
    // installs them: decoding them at every start cost more than a tenth of
    // the start-up. Each is read as PNG by name: left to guess the format,
    // the reader would load and ask every image format plug-in first.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/korvex-%1.png").arg(size), QByteArrayLiteral("png"));
        icon.addPixmap(QPixmap::fromImage(reader.read()));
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
    units_ = dialogUnitsFor(font());
    startSize_ = QSize(units_.toPixelsX(kWidthDlu), units_.toPixelsY(kHeightDlu));
    setMinimumSize(startSize_);
    resize(startSize_);
    DoDataExchange();
    OnInitDialog();
    longRun_ = new LongRun(*this);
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
    wb_.setHost(nullptr);
    for (FieldEdit* e : edits_)
        e->document()->disconnect(this);
    menu_->disconnect(this);
    item_->disconnect(this);
    find_->disconnect(this);
    matches_->disconnect(this);
    qApp->disconnect(this);
    find_->removeEventFilter(this);
}

void CKorvexDlg::DoDataExchange()
{
    auto makeEdit = [this](Field f) {
        auto* e = new FieldEdit(f, this);
        const FieldPlacement& p = kEditPlacement[static_cast<int>(f)];
        place(e, p.x, p.y, p.w, p.h, p.across, p.down, true);
        edits_[static_cast<int>(f)] = e;
        connect(e->document(), &QTextDocument::contentsChange, this,
                [this, f](int pos, int removed, int added) { widgetEdited(f, pos, removed, added); });
    };
    auto makeLabel = [this](const QString& text, const QString& name, const FieldPlacement& p) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        place(l, p.x, p.y, p.w, p.h, p.across, p.down, false);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto makeFieldLabel = [&](Field f) {
        const QString name = qstr(fieldName(f));
        labels_[static_cast<int>(f)] =
            makeLabel(name, QStringLiteral("label") + name, kLabelPlacement[static_cast<int>(f)]);
    };
    auto makeList = [this](const QString& name, const FieldPlacement& p) {
        auto* l = new QListWidget(this);
        l->setObjectName(name);
        place(l, p.x, p.y, p.w, p.h, p.across, p.down, true);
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
    auto makeButton = [this](const QString& text, const FieldPlacement& p) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        place(b, p.x, p.y, p.w, p.h, p.across, p.down, false);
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

    // The find line stands in the free strip right of the "Menu" label, so
    // no control of the window moves for it. It is reached by Ctrl+F or a
    // click, not by Tab, so the tab order stays that of the dialog.
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("find"));
    find_->setPlaceholderText(qstr(kFindPlaceholder));
    find_->setClearButtonEnabled(false);
    find_->setFocusPolicy(Qt::ClickFocus);
    place(find_, 356, 3, 170, 13, Across::Lists, Down::Menu, false);
    find_->installEventFilter(this);
    // The matches cover both lists while there are any; the focus stays in
    // the find line.
    matches_ = makeList(QStringLiteral("matches"), {331, 18, 195, 290, Across::Lists, Down::BothLists});
    matches_->setFocusPolicy(Qt::NoFocus);
    matches_->hide();
    matches_->raise();

    const QList<QWidget*> order = tabOrder();
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(startCalc_, &QPushButton::clicked, this, &CKorvexDlg::OnStartCalc);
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
    connect(find_, &QLineEdit::textChanged, this, &CKorvexDlg::findTextChanged);
    connect(matches_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* entry) { chooseMatch(matches_->row(entry)); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == find_ && old && old != find_ && isAncestorOf(old))
            returnFocus_ = old;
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

void CKorvexDlg::place(QWidget* widget, int x, int y, int w, int h, Across across, Down down, bool grows)
{
    const QRect base = units_.map(x, y, w, h);
    widget->setGeometry(base);
    anchored_.push_back({widget, base, across, down, grows});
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
    int extra = 0;
    for (Anchored& a : anchored_)
        if (a.widget == menu_)
            extra = std::max(0, need - a.base.height());
    if (extra == 0)
        return;
    for (Anchored& a : anchored_) {
        if (a.widget == menu_) {
            a.base.setHeight(a.base.height() + extra);
        } else if (a.widget == itemLabel) {
            a.base.translate(0, extra);
        } else if (a.widget == item_) {
            a.base.translate(0, extra);
            a.base.setHeight(a.base.height() - extra);
        } else {
            continue;
        }
        a.widget->setGeometry(a.base);
    }
}

void CKorvexDlg::layoutControls()
{
    // Below the starting size (a small screen, fitScreen) every edge scales
    // with the window; a label or the find line keeps its height, for its
    // text, and a field's label stays over its box (below).
    const double sx = std::min(1.0, static_cast<double>(width()) / startSize_.width());
    const double sy = std::min(1.0, static_cast<double>(height()) / startSize_.height());
    auto scaled = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
    // Extra room over the starting size; at the starting size every control
    // stands exactly where the dialog units put it.
    const int dx = std::max(0, width() - startSize_.width());
    const int dy = std::max(0, height() - startSize_.height());
    const int fields = dx * 3 / 4;
    const int leftHalf = fields / 2;
    const int lists = dx - fields;
    const int result = dy * 2 / 3;
    // Top of input row i (0 = InputA .. 4 = InputG/InputH) and of the row after it.
    auto rowTop = [&](int i) { return result + (dy - result) * i / 5; };
    const int menu = dy * 2 / 5;

    for (const Anchored& a : anchored_) {
        int x = scaled(a.base.x(), sx);
        int w = scaled(a.base.x() + a.base.width(), sx) - x;
        int y = scaled(a.base.y(), sy);
        int h = scaled(a.base.y() + a.base.height(), sy) - y;
        if (sx < 1 || sy < 1) {
            if (qobject_cast<QLabel*>(a.widget) || qobject_cast<QLineEdit*>(a.widget)) {
                y = std::max(0, y + h - a.base.height());
                h = a.base.height();
                w = std::max(w, std::min(a.base.width(), a.widget->sizeHint().width()));
            }
        }
        switch (a.across) {
        case Across::Fixed:
            break;
        case Across::Fields:
            w += fields;
            break;
        case Across::LeftHalf:
            w += leftHalf;
            break;
        case Across::RightHalf:
            x += leftHalf;
            w += fields - leftHalf;
            break;
        case Across::BesideRightHalf:
            x += leftHalf;
            break;
        case Across::BesideLists:
            x += fields;
            break;
        case Across::Lists:
            x += fields;
            w += lists;
            break;
        case Across::RightEdge:
            x += dx;
            break;
        }
        int top = 0, extra = 0;
        switch (a.down) {
        case Down::Result:
            extra = result;
            break;
        case Down::RowA:
        case Down::RowB:
        case Down::RowCD:
        case Down::RowEF:
        case Down::RowGH: {
            const int i = static_cast<int>(a.down) - static_cast<int>(Down::RowA);
            top = rowTop(i);
            extra = rowTop(i + 1) - top;
            break;
        }
        case Down::Menu:
            extra = menu;
            break;
        case Down::Item:
            top = menu;
            extra = dy - menu;
            break;
        case Down::Bottom:
            top = dy;
            break;
        case Down::BothLists:
            extra = dy;
            break;
        }
        a.widget->setGeometry(x, y + top, w, h + (a.grows ? extra : 0));
    }
    if (sy >= 1)
        return;
    // A field's label keeps its gap over its box, scaled, but never reaches
    // into the box above it, whose bottom scales too.
    constexpr Field kAbove[kFieldCount] = {Field::Result, Field::Result, Field::InputA, Field::InputB, Field::InputB,
                                           Field::InputC, Field::InputD, Field::InputE, Field::InputF};
    for (Field f : kAllFields) {
        QLabel* label = labels_[static_cast<int>(f)];
        const QRect base = units_.map(kLabelPlacement[static_cast<int>(f)].x, kLabelPlacement[static_cast<int>(f)].y,
                                      kLabelPlacement[static_cast<int>(f)].w, kLabelPlacement[static_cast<int>(f)].h);
        const QRect boxBase = units_.map(kEditPlacement[static_cast<int>(f)].x, kEditPlacement[static_cast<int>(f)].y,
                                         kEditPlacement[static_cast<int>(f)].w, kEditPlacement[static_cast<int>(f)].h);
        const int gap = scaled(boxBase.top() - (base.top() + base.height()), sy);
        const int boxTop = edit(f)->geometry().top();
        const int floor = f == Field::Result ? 0 : edit(kAbove[static_cast<int>(f)])->geometry().bottom() + 1;
        // Where the strip has grown too narrow for the label's full height
        // (kept for the glyphs of a Chinese name), the label gives up its
        // gap and then height, down to its font's own.
        QRect r = label->geometry();
        r.setHeight(std::clamp(boxTop - floor, label->fontMetrics().height(), base.height()));
        r.moveTop(std::max(floor, boxTop - std::max(0, std::min(gap, boxTop - floor - r.height())) - r.height()));
        label->setGeometry(r);
    }
}

void CKorvexDlg::fitScreen(const QRect& available)
{
    // The frame around the client area: known once the window is shown,
    // else at least a title bar.
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame = isVisible() && outer != inner
                               ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                          outer.right() - inner.right(), outer.bottom() - inner.bottom())
                               : QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
    const QSize room = available.size().shrunkBy(frame);
    // Below four fifths a label would no longer fit between its box and the
    // box above it.
    const QSize least = startSize_.boundedTo(room).expandedTo(startSize_ * 4 / 5);
    setMinimumSize(least);
    resize(size().boundedTo(room).expandedTo(least));
    layoutControls();
}

void CKorvexDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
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
    wb_.setHost(this);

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

// --- Workbench to widgets ----------------------------------------------------

void CKorvexDlg::showFieldText(Field field)
{
    FieldEdit* box = edit(field);
    const QString text = fieldtext::toDisplay(wb_.field(field));
    ++showingText_;
    if (field == Field::Result) {
        clearedResultValid_ = false;
        box->setPlainText(text);
    } else if (box->document()->toRawText() != text) {
        // A write into an input box (an item's examples, "clear inputA", an
        // item's output) replaces the text as one step of the box's undo
        // stack, so Ctrl+Z brings back what the user had there.
        QTextCursor cursor(box->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        if (text.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(text);
        cursor.endEditBlock();
    }
    --showingText_;
}

void CKorvexDlg::fieldChanged(Field field)
{
    if (fromWidget_ == static_cast<int>(field))
        return;
    showFieldText(field);
}

void CKorvexDlg::resultAppended(std::u16string_view text)
{
    FieldEdit* box = edit(Field::Result);
    const std::u16string& result = wb_.field(Field::Result);
    // A CR that ended the previous text and an LF that starts this one make
    // one CR LF, already shown as a line break.
    if (!text.empty() && text.front() == u'\n' && result.size() > text.size() &&
        result[result.size() - text.size() - 1] == u'\r')
        text.remove_prefix(1);

    clearedResultValid_ = false;
    ++showingText_;
    QTextDocument* doc = box->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // Appended output is not an undo step of the user's.
    doc->setUndoRedoEnabled(false);
    cursor.insertText(fieldtext::toDisplay(text));
    doc->setUndoRedoEnabled(true);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    --showingText_;
}

void CKorvexDlg::syncList(QListWidget* list, const std::vector<std::u16string>& entries, int selection)
{
    ++syncingLists_;
    const int shown = list->count();
    bool prefix = shown <= static_cast<int>(entries.size());
    for (int i = 0; prefix && i < shown; ++i)
        prefix = list->item(i)->text() == qstr(entries[static_cast<std::size_t>(i)]);
    if (!prefix)
        list->clear();
    const int rowHeight = list->property(kRowHeight).toInt();
    for (std::size_t i = static_cast<std::size_t>(list->count()); i < entries.size(); ++i) {
        auto* entry = new QListWidgetItem(qstr(entries[i]), list);
        entry->setSizeHint(QSize(1, rowHeight));
    }
    if (selectedRow(list) != selection) {
        if (selection < 0) {
            list->clearSelection();
            list->setCurrentItem(nullptr);
        } else {
            list->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
        }
    }
    --syncingLists_;
}

void CKorvexDlg::listsChanged()
{
    syncList(menu_, wb_.menuEntries(), wb_.menuSelection());
    syncList(item_, wb_.itemEntries(), wb_.itemSelection());
    const int row = wb_.itemSelection();
    showFieldNames(row < 0 || row >= static_cast<int>(wb_.itemEntries().size())
                       ? nullptr
                       : findCatalogueItem(wb_.itemEntries()[static_cast<std::size_t>(row)]));
}

std::u16string CKorvexDlg::menuCategory() const
{
    const int row = wb_.menuSelection();
    return row < 0 || row >= static_cast<int>(wb_.menuEntries().size())
               ? std::u16string()
               : wb_.menuEntries()[static_cast<std::size_t>(row)];
}

// Each input's label names what the chosen item takes there ("InputB 密钥"),
// its rule is the tooltip and the empty box's placeholder, and the labels of
// boxes the item does not use are dimmed. The letters stay: guidance and
// scripts speak of them.
void CKorvexDlg::showFieldNames(const CatalogueItem* item)
{
    if (item == shownFieldsOf_)
        return;
    shownFieldsOf_ = item;
    for (Field f : kAllFields) {
        if (f == Field::Result)
            continue;
        QLabel* label = labels_[static_cast<int>(f)];
        FieldEdit* box = edits_[static_cast<int>(f)];
        const FieldUse* use = nullptr;
        if (item)
            for (const FieldUse& u : item->fields)
                if (u.field == f)
                    use = &u;
        QString text = qstr(fieldName(f));
        QString rule;
        if (use) {
            text += QStringLiteral(" ") + qstr(use->decl->zh);
            rule = qstr(use->decl->ruleZh);
            if (!use->read())
                rule = QStringLiteral("结果写在这里");
        }
        label->setText(text);
        label->setToolTip(rule);
        box->setToolTip(rule);
        box->setPlaceholderText(rule);
        label->setEnabled(item == nullptr || use != nullptr);
    }
    // A scaled-down label is as wide as its new text needs.
    if (width() < startSize_.width())
        layoutControls();
}

void CKorvexDlg::addressMap(const AddressMap& map)
{
    if (!mapWindow_) {
        mapWindow_ = new MapWindow(this);
        mapWindow_->setFont(mainFont_);
        mapWindow_->setWindowIcon(m_hIcon);
    }
    mapCategory_ = menuCategory();
    mapWindow_->showMap(map);
}

void CKorvexDlg::messageBox(std::u16string_view text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvex"), fieldtext::toMessageText(text), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// --- widgets to Workbench ----------------------------------------------------

void CKorvexDlg::widgetEdited(Field field, int pos, int removed, int added)
{
    if (showingText_)
        return;
    const std::u16string& old = wb_.field(field);
    const QString before = fieldtext::toDisplay(old);
    const QString after = edit(field)->document()->toRawText();

    // The document reports the span it changed; where that span does not
    // account for the new text (it may cover the document's closing block),
    // the change is found from the texts themselves.
    std::u16string updated;
    bool exact = pos >= 0 && removed >= 0 && added >= 0 && pos + removed <= before.size() &&
                 pos + added <= after.size() && before.size() - removed + added == after.size();
    if (exact) {
        updated = fieldtext::splice(old, pos, removed, QStringView(after).mid(pos, added));
        exact = fieldtext::toDisplay(updated) == after;
    }
    if (!exact) {
        const fieldtext::Edit e = fieldtext::diff(before, after);
        updated = fieldtext::splice(old, e.pos, e.removed, QStringView(after).mid(e.pos, e.added));
    }
    // Undoing "Clear Result" gives back the text as it was, not its display form.
    if (field == Field::Result && clearedResultValid_ && old.empty() && after == fieldtext::toDisplay(clearedResult_))
        updated = clearedResult_;
    if (updated == old)
        return;
    fromWidget_ = static_cast<int>(field);
    wb_.setField(field, updated);
    fromWidget_ = -1;
}

bool CKorvexDlg::keepSelection(QListWidget* list, int selection)
{
    // A single-selection list box cannot be emptied of its selection by the
    // user; Qt's Ctrl+click (or Ctrl+Space) on the selected row would do just
    // that and report "Err List index". The selection is put back instead.
    if (selectedRow(list) >= 0 || selection < 0 || selection >= list->count())
        return false;
    ++syncingLists_;
    list->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
    --syncingLists_;
    return true;
}

int CKorvexDlg::selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// --- handlers ------------------------------------------------------------------

void CKorvexDlg::OnStartCalc()
{
    if (longRun_->startIfLong())
        return;
    korvex::OnStartCalc(wb_);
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
    FieldEdit* box = edit(Field::Result);
    if (box->isReadOnly() || wb_.field(Field::Result).empty())
        return;
    // An edit of the box, as the user's own would be: one undo step, and the
    // Workbench follows through widgetEdited.
    clearedResult_ = wb_.field(Field::Result);
    clearedResultValid_ = true;
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void CKorvexDlg::OnExit()
{
    // At once: the window is not closed first and nothing is asked.
    if (exitProcess)
        exitProcess(0);
}

void CKorvexDlg::OnMenuSelChange()
{
    if (syncingLists_ || keepSelection(menu_, wb_.menuSelection()))
        return;
    wb_.setMenuSelection(selectedRow(menu_));
    korvex::OnMenuSelChange(wb_);
}

void CKorvexDlg::OnItemSelChange()
{
    if (syncingLists_ || keepSelection(item_, wb_.itemSelection()))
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
    messageBox(text);
}

// --- find ----------------------------------------------------------------------

void CKorvexDlg::OnFind()
{
    find_->setFocus(Qt::ShortcutFocusReason);
    find_->selectAll();
}

void CKorvexDlg::findTextChanged(const QString& text)
{
    matches_->clear();
    found_.clear();
    const QString part = text.trimmed();
    const int rowHeight = matches_->property(kRowHeight).toInt();
    for (const ItemMatch& match : findItems(catalogue(), part.toStdU16String())) {
        const CatalogueItem& item = *match.item;
        found_.push_back({match.category->name, item.name});
        const QString name = qstr(item.name);
        const QString alias = QString::fromLatin1(item.alias.data(), static_cast<qsizetype>(item.alias.size()));
        QString shown = name + QStringLiteral("  (") + qstr(match.category->name);
        if (alias.compare(name, Qt::CaseInsensitive) != 0)
            shown += QStringLiteral(", ") + alias;
        shown += QLatin1Char(')');
        auto* entry = new QListWidgetItem(shown, matches_);
        entry->setSizeHint(QSize(1, rowHeight));
    }
    if (found_.empty()) {
        if (part.isEmpty()) {
            matches_->hide();
            return;
        }
        // Nothing to choose: one row that says so, not selectable.
        auto* none = new QListWidgetItem(qstr(kNoMatch), matches_);
        none->setFlags(Qt::NoItemFlags);
        none->setSizeHint(QSize(1, matches_->property(kRowHeight).toInt()));
        matches_->show();
        return;
    }
    matches_->setCurrentRow(0);
    matches_->show();
}

void CKorvexDlg::chooseMatch(int row)
{
    if (row < 0 || row >= static_cast<int>(found_.size()))
        return;
    const Match match = found_[static_cast<std::size_t>(row)];
    find_->clear();
    returnFocus_ = nullptr;
    // As the user's clicks: a list whose row is already selected reports no
    // change, so the category's intro and the item's guidance come exactly
    // when a click would bring them.
    auto rowOf = [](const std::vector<std::u16string>& entries, std::u16string_view name) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == name)
                return static_cast<int>(i);
        return -1;
    };
    const int category = rowOf(wb_.menuEntries(), match.category);
    if (category < 0)
        return;
    item_->setFocus(Qt::OtherFocusReason);
    if (selectedRow(menu_) != category)
        menu_->setCurrentRow(category, QItemSelectionModel::ClearAndSelect);
    const int item = rowOf(wb_.itemEntries(), match.item);
    if (item >= 0 && selectedRow(item_) != item)
        item_->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
    if (item >= 0)
        item_->scrollToItem(item_->item(item));
}

void CKorvexDlg::leaveFind()
{
    find_->clear();
    QWidget* back = returnFocus_ ? returnFocus_.data() : item_;
    returnFocus_ = nullptr;
    back->setFocus(Qt::OtherFocusReason);
}

bool CKorvexDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != find_)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int rows = static_cast<int>(found_.size());
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (rows == 0)
                return true;
            const int page = std::max(1, matches_->viewport()->height() / std::max(1, matches_->sizeHintForRow(0)) - 1);
            int row = matches_->currentRow();
            switch (key->key()) {
            case Qt::Key_Up:
                row -= 1;
                break;
            case Qt::Key_Down:
                row += 1;
                break;
            case Qt::Key_PageUp:
                row -= page;
                break;
            default:
                row += page;
                break;
            }
            matches_->setCurrentRow(std::clamp(row, 0, rows - 1));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseMatch(matches_->isVisible() && !found_.empty() ? matches_->currentRow() : -1);
            return true;
        case Qt::Key_Escape:
            leaveFind();
            return true;
        default:
            break;
        }
        if (key->matches(QKeySequence::Cancel)) {
            leaveFind();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // The matches cover the lists only while the find line is in use.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            matches_->hide();
        break;
    case QEvent::FocusIn:
        if (matches_->count() > 0)
            matches_->show();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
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
