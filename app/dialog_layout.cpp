#include "app/dialog_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

namespace korvex {
namespace {

using Across = DialogLayout::Across;
using Down = DialogLayout::Down;
using Placement = DialogLayout::Placement;

// Where each field's edit box stands.
constexpr Placement kEditPlacement[kFieldCount] = {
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
constexpr Placement kLabelPlacement[kFieldCount] = {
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

// The box above each field's box, whose bottom its label never reaches over.
constexpr Field kAbove[kFieldCount] = {Field::Result, Field::Result, Field::InputA, Field::InputB, Field::InputB,
                                       Field::InputC, Field::InputD, Field::InputE, Field::InputF};

int scaled(int v, double s)
{
    return static_cast<int>(std::lround(v * s));
}

}  // namespace

DialogLayout::DialogLayout(QWidget* window, const DialogUnits& units, int widthDlu, int heightDlu)
    : QLayout(window), window_(window), units_(units),
      startSize_(units.toPixelsX(widthDlu), units.toPixelsY(heightDlu)), laidOut_(QPoint(0, 0), startSize_)
{
    // The window's own minimum size and fitScreen decide how small it gets;
    // the layout never sets it.
    setSizeConstraint(QLayout::SetNoConstraint);
    setContentsMargins(0, 0, 0, 0);
    window->setMinimumSize(startSize_);
    window->resize(startSize_);
}

DialogLayout::~DialogLayout()
{
    for (const Anchored& a : anchored_)
        delete a.item;
}

void DialogLayout::place(QWidget* widget, const Placement& p, bool grows)
{
    const QRect base = units_.map(p.x, p.y, p.w, p.h);
    widget->setGeometry(base);
    if (laidOut_ != QRect(QPoint(0, 0), startSize_))
        laidOut_ = QRect();
    addChildWidget(widget);
    const bool keepsText = qobject_cast<QLabel*>(widget) || qobject_cast<QLineEdit*>(widget);
    anchored_.push_back({new QWidgetItem(widget), base, p.across, p.down, grows, keepsText});
}

void DialogLayout::placeBox(Field field, QWidget* box)
{
    place(box, kEditPlacement[static_cast<int>(field)], true);
    boxes_[static_cast<std::size_t>(field)] = box;
}

void DialogLayout::placeLabel(Field field, QWidget* label)
{
    place(label, kLabelPlacement[static_cast<int>(field)], false);
    labels_[static_cast<std::size_t>(field)] = label;
}

DialogLayout::Anchored* DialogLayout::find(const QWidget* widget)
{
    for (Anchored& a : anchored_)
        if (a.item->widget() == widget)
            return &a;
    return nullptr;
}

void DialogLayout::growDown(QWidget* widget, int height, QWidget* moved, QWidget* giver)
{
    Anchored* grown = find(widget);
    Anchored* follower = find(moved);
    Anchored* taken = find(giver);
    if (!grown || !follower || !taken)
        return;
    const int extra = std::max(0, height - grown->base.height());
    if (extra == 0)
        return;
    grown->base.setHeight(grown->base.height() + extra);
    follower->base.translate(0, extra);
    taken->base.translate(0, extra);
    taken->base.setHeight(taken->base.height() - extra);
    for (const Anchored* a : {grown, follower, taken})
        a->item->widget()->setGeometry(a->base);
    if (laidOut_ != QRect(QPoint(0, 0), startSize_))
        laidOut_ = QRect();
}

void DialogLayout::fitScreen(const QRect& available)
{
    // The frame around the client area: known once the window is shown,
    // else at least a title bar.
    const QRect outer = window_->frameGeometry(), inner = window_->geometry();
    const QMargins frame =
        window_->isVisible() && outer != inner
            ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom())
            : QMargins(0, window_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window_), 0, 0);
    const QSize room = available.size().shrunkBy(frame);
    // Below four fifths a label would no longer fit between its box and the
    // box above it.
    const QSize least = startSize_.boundedTo(room).expandedTo(startSize_ * 4 / 5);
    window_->setMinimumSize(least);
    window_->resize(window_->size().boundedTo(room).expandedTo(least));
    setGeometry(window_->rect());
}

void DialogLayout::textChanged()
{
    if (window_->width() < startSize_.width())
        setGeometry(window_->rect());
}

void DialogLayout::addItem(QLayoutItem* item)
{
    // An item added without a place stays where it stands.
    anchored_.push_back({item, item->geometry(), Across::Fixed, Down::Result, false, false});
}

QLayoutItem* DialogLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? anchored_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* DialogLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = anchored_[static_cast<std::size_t>(index)].item;
    anchored_.erase(anchored_.begin() + index);
    for (QWidget*& w : boxes_)
        if (w == item->widget())
            w = nullptr;
    for (QWidget*& w : labels_)
        if (w == item->widget())
            w = nullptr;
    return item;
}

int DialogLayout::count() const
{
    return static_cast<int>(anchored_.size());
}

QSize DialogLayout::sizeHint() const
{
    return startSize_;
}

void DialogLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // At or over the starting size the places depend on the window's size
    // alone: laid out for this size already, every control stands where it
    // belongs (Qt asks again at every show and after every text change).
    if (rect == laidOut_ && rect.width() >= startSize_.width() && rect.height() >= startSize_.height())
        return;
    laidOut_ = rect;
    // Below the starting size (a small screen, fitScreen) every edge scales
    // with the window; a label or the find line keeps its height, for its
    // text, and a field's label stays over its box (below).
    const double sx = std::min(1.0, static_cast<double>(rect.width()) / startSize_.width());
    const double sy = std::min(1.0, static_cast<double>(rect.height()) / startSize_.height());
    // Extra room over the starting size; at the starting size every control
    // stands exactly where the dialog units put it.
    const int dx = std::max(0, rect.width() - startSize_.width());
    const int dy = std::max(0, rect.height() - startSize_.height());
    const int fields = dx * 3 / 4;
    const int leftHalf = fields / 2;
    const int lists = dx - fields;
    const int result = dy * 2 / 3;
    // Top of input row i (0 = InputA .. 4 = InputG/InputH) and of the row after it.
    auto rowTop = [&](int i) { return result + (dy - result) * i / 5; };
    const int menu = dy * 2 / 5;

    for (const Anchored& a : anchored_) {
        QWidget* widget = a.item->widget();
        if (!widget)
            continue;
        int x = scaled(a.base.x(), sx);
        int w = scaled(a.base.x() + a.base.width(), sx) - x;
        int y = scaled(a.base.y(), sy);
        int h = scaled(a.base.y() + a.base.height(), sy) - y;
        if ((sx < 1 || sy < 1) && a.keepsText) {
            y = std::max(0, y + h - a.base.height());
            h = a.base.height();
            w = std::max(w, std::min(a.base.width(), widget->sizeHint().width()));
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
        widget->setGeometry(rect.x() + x, rect.y() + y + top, w, h + (a.grows ? extra : 0));
    }
    if (sy < 1)
        placeLabelsOverBoxes(rect, sy);
}

void DialogLayout::placeLabelsOverBoxes(const QRect& rect, double sy)
{
    // A field's label keeps its gap over its box, scaled, but never reaches
    // into the box above it, whose bottom scales too.
    for (Field f : kAllFields) {
        const auto i = static_cast<std::size_t>(f);
        QWidget* label = labels_[i];
        QWidget* box = boxes_[i];
        QWidget* above = f == Field::Result ? nullptr : boxes_[static_cast<std::size_t>(kAbove[i])];
        if (!label || !box || (f != Field::Result && !above))
            continue;
        const Placement& l = kLabelPlacement[i];
        const Placement& b = kEditPlacement[i];
        const QRect base = units_.map(l.x, l.y, l.w, l.h);
        const QRect boxBase = units_.map(b.x, b.y, b.w, b.h);
        const int gap = scaled(boxBase.top() - (base.top() + base.height()), sy);
        const int boxTop = box->geometry().top();
        const int floor = above ? above->geometry().bottom() + 1 : rect.top();
        // Where the strip has grown too narrow for the label's full height
        // (kept for the glyphs of a Chinese name), the label gives up its
        // gap and then height, down to its font's own.
        QRect r = label->geometry();
        r.setHeight(std::clamp(boxTop - floor, label->fontMetrics().height(), base.height()));
        r.moveTop(std::max(floor, boxTop - std::max(0, std::min(gap, boxTop - floor - r.height())) - r.height()));
        label->setGeometry(r);
    }
}

}  // namespace korvex
