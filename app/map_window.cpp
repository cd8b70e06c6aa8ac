#include "app/map_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace korvex {
namespace {

constexpr int kMargin = 10;       // around the bar, in pixels
constexpr int kTick = 4;          // length of an axis tick
constexpr int kAxisTicks = 4;     // parts the axis is cut into by its labels
constexpr int kMinDataWidth = 3;  // pixels of the narrowest segment drawn

QString qstr(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString hexAddress(std::uint64_t a, int digits)
{
    return QStringLiteral("0x") + QString::number(a, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString lengthText(std::uint64_t n)
{
    return QStringLiteral("%1 bytes (0x%2)").arg(n).arg(QString::number(n, 16).toUpper());
}

QString plural(std::size_t n, const char* one)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

MapView::MapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapView"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize MapView::sizeHint() const
{
    return {640, 72 + fontMetrics().height()};
}

QSize MapView::minimumSizeHint() const
{
    return {160, 32 + fontMetrics().height()};
}

int MapView::barLeft() const
{
    return kMargin;
}

int MapView::barWidth() const
{
    return std::max(1, width() - 2 * kMargin);
}

void MapView::setMap(const AddressMap& map)
{
    map_ = map;
    lo_ = map_.spans.empty() ? 0 : map_.spans.front().start;
    hi_ = map_.spans.empty() ? 0 : map_.spans.back().last();
    digits_ = hi_ > 0xffffffffu ? 16 : 8;
    shown_.clear();
    computeColumns();
    update();
}

// Column c starts at lo + floor(c * span / width), span = hi - lo + 1 (up to
// 2^64, so it is carried as quotient and remainder by the width).
std::uint64_t MapView::columnStart(int c, int width) const
{
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t d = hi_ - lo_;
    std::uint64_t q = d / w;
    std::uint64_t r = d % w + 1;
    if (r == w) {
        ++q;
        r = 0;
    }
    const std::uint64_t k = static_cast<std::uint64_t>(c);
    return lo_ + q * k + r * k / w;
}

std::uint64_t MapView::columnLast(int c, int width) const
{
    if (c + 1 >= width)
        return hi_;
    const std::uint64_t first = columnStart(c, width), next = columnStart(c + 1, width);
    return next > first ? next - 1 : first;
}

std::size_t MapView::spanFrom(std::uint64_t address) const
{
    const auto it = std::lower_bound(map_.spans.begin(), map_.spans.end(), address,
                                     [](const AddressMap::Span& s, std::uint64_t a) { return s.last() < a; });
    return static_cast<std::size_t>(it - map_.spans.begin());
}

int MapView::columnOf(std::uint64_t address) const
{
    const int w = barWidth();
    int a = 0, b = w - 1;  // the first column whose last address reaches `address`
    while (a < b) {
        const int m = a + (b - a) / 2;
        if (columnLast(m, w) < address)
            a = m + 1;
        else
            b = m;
    }
    return a;
}

void MapView::computeColumns()
{
    const int w = barWidth();
    data_.assign(static_cast<std::size_t>(w), kNoData);
    if (map_.spans.empty())
        return;
    for (int c = 0; c < w; ++c) {
        const std::uint64_t first = columnStart(c, w), last = columnLast(c, w);
        const std::size_t i = spanFrom(first);
        if (i < map_.spans.size() && map_.spans[i].start <= last)
            // Segments never touch: one segment covers the column or it
            // holds a gap too.
            data_[static_cast<std::size_t>(c)] =
                map_.spans[i].start <= first && map_.spans[i].last() >= last ? kAllData : kSomeData;
    }
}

QString MapView::describeAt(int x) const
{
    const int w = barWidth();
    const int c = x - barLeft();
    if (map_.spans.empty() || c < 0 || c >= w)
        return {};
    const std::uint64_t first = columnStart(c, w), last = columnLast(c, w);
    const std::size_t i = spanFrom(first);
    if (i < map_.spans.size() && map_.spans[i].start <= last) {
        // A column drawn as data names the segment in it, even one narrower
        // than the column, and the pointer is taken to be on its bytes.
        const AddressMap::Span& s = map_.spans[i];
        return QStringLiteral("segment %1 of %2: %3-%4, %5; pointer at %6")
            .arg(i + 1)
            .arg(map_.spans.size())
            .arg(hexAddress(s.start, digits_), hexAddress(s.last(), digits_), lengthText(s.size),
                 hexAddress(std::max(first, s.start), digits_));
    }
    // Between two segments: lo and hi are both data, so i is neither the
    // first span nor past the last (unless the spans were not in order).
    if (i == 0 || i >= map_.spans.size())
        return {};
    const std::uint64_t gapFirst = map_.spans[i - 1].last() + 1, gapLast = map_.spans[i].start - 1;
    return QStringLiteral("gap: %1-%2, %3; pointer at %4")
        .arg(hexAddress(gapFirst, digits_), hexAddress(gapLast, digits_), lengthText(gapLast - gapFirst + 1),
             hexAddress(first, digits_));
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    computeColumns();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    hoverX_ = event->position().toPoint().x();
    const QString text = describeAt(hoverX_);
    if (text != shown_) {
        shown_ = text;
        emit hovered(shown_);
        update();
    }
}

void MapView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hoverX_ = -1;
    if (!shown_.isEmpty()) {
        shown_.clear();
        emit hovered(shown_);
        update();
    }
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int w = barWidth();
    const int top = kMargin;
    const int barHeight = std::max(8, height() - 2 * kMargin - kTick - fm.height());
    const QColor dataColour(0x2f, 0x6d, 0xb5);
    const QColor gapColour(0xb0, 0xb0, 0xb0);
    const QColor someDataColour(0x9c, 0xbc, 0xe0);
    p.fillRect(barLeft(), top, w, barHeight, palette().base());
    if (map_.spans.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(barLeft(), top, w, barHeight), Qt::AlignCenter, QStringLiteral("no data"));
        return;
    }
    // Runs of columns alike, one rectangle each, over the hatched gaps.
    // Columns that hold data and a gap are lighter, so that a gap narrower
    // than a column still shows between two segments; a run of data is at
    // least kMinDataWidth pixels wide, so that a lone byte is seen.
    p.fillRect(barLeft(), top, w, barHeight, QBrush(gapColour, Qt::BDiagPattern));
    const auto at = [this](int c) { return data_[static_cast<std::size_t>(c)]; };
    for (int c = 0; c < w;) {
        int e = c + 1;
        while (e < w && (at(e) == kNoData) == (at(c) == kNoData))
            ++e;
        if (at(c) != kNoData && e - c < kMinDataWidth) {
            const int grow = kMinDataWidth - (e - c);
            const int a = std::max(0, c - grow / 2), b = std::min(w, e + (grow + 1) / 2);
            p.fillRect(barLeft() + a, top, b - a, barHeight, someDataColour);
        }
        c = e;
    }
    for (int c = 0; c < w;) {
        int e = c + 1;
        while (e < w && at(e) == at(c))
            ++e;
        if (at(c) != kNoData)
            p.fillRect(barLeft() + c, top, e - c, barHeight, at(c) == kAllData ? dataColour : someDataColour);
        c = e;
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(barLeft() - 1, top - 1, w + 1, barHeight + 1);

    // The segment or gap under the pointer, outlined.
    if (!shown_.isEmpty()) {
        const int hovered = hoverX_ - barLeft();
        if (hovered >= 0 && hovered < w) {
            const std::uint64_t first = columnStart(hovered, w);
            const std::size_t i = spanFrom(first);
            std::uint64_t a, b;
            if (i < map_.spans.size() && map_.spans[i].start <= columnLast(hovered, w)) {
                a = map_.spans[i].start;
                b = map_.spans[i].last();
            } else {
                a = map_.spans[i - 1].last() + 1;
                b = map_.spans[i].start - 1;
            }
            const int c0 = columnOf(a), c1 = columnOf(b);
            p.setPen(QPen(QColor(0xe0, 0x80, 0x00), 2));
            p.drawRect(barLeft() + c0, top + 1, c1 - c0 + 1, barHeight - 2);
        }
    }

    // The address axis: ticks and labels at the ends and between, where
    // the labels have room.
    const int axis = top + barHeight + 1;
    const int room = fm.horizontalAdvance(QLatin1Char(' ')) * 2;
    p.setPen(palette().color(QPalette::WindowText));
    auto tick = [&](int c, std::uint64_t address, int left) {
        const int x = barLeft() + c;
        p.drawLine(x, axis, x, axis + kTick);
        p.drawText(left, axis + kTick + fm.ascent(), hexAddress(address, digits_));
    };
    const int lw = fm.horizontalAdvance(hexAddress(hi_, digits_));  // every label is as wide
    const int lastLeft = std::max(0, barLeft() + w - lw);
    tick(0, lo_, 0);
    if (w > 1)
        tick(w - 1, hi_, lastLeft);
    int freeFrom = lw;  // the labels drawn so far end here
    for (int k = 1; k < kAxisTicks; ++k) {
        const int c = static_cast<int>(static_cast<long long>(w) * k / kAxisTicks);
        const int left = barLeft() + c - lw / 2;
        if (left < freeFrom + room || left + lw + room > lastLeft)
            continue;  // no room: the ends matter more
        tick(c, columnStart(c, w), left);
        freeFrom = left + lw;
    }
}

MapWindow::MapWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mapWindow"));
    setModal(false);
    setSizeGripEnabled(true);
    // Shown beside the main window without taking the keyboard from it: the
    // next StartCalc is one key away.
    setAttribute(Qt::WA_ShowWithoutActivating);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("mapSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view_ = new MapView(this);
    hover_ = new QLabel(qstr(kHint), this);
    hover_->setObjectName(QStringLiteral("mapHover"));
    hover_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(view_, 1);
    layout->addWidget(hover_);
    connect(view_, &MapView::hovered, this,
            [this](const QString& text) { hover_->setText(text.isEmpty() ? qstr(kHint) : text); });
}

void MapWindow::placeBeside(const QRect& mainFrame, const QRect& screen)
{
    if (screen.isEmpty())
        return;
    constexpr int kGap = 8;
    // The frame around the client area, as far as the window system has
    // told it (nothing before the first show).
    const QSize frame = frameGeometry().size() - size();
    const QSize want = frameGeometry().size();
    // The free strips of the screen right of, below, left of and above the
    // main window, in that order of preference.
    const QRect rooms[] = {
        QRect(QPoint(mainFrame.right() + 1 + kGap, screen.top()), screen.bottomRight()),
        QRect(QPoint(screen.left(), mainFrame.bottom() + 1 + kGap), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(mainFrame.left() - 1 - kGap, screen.bottom())),
        QRect(screen.topLeft(), QPoint(screen.right(), mainFrame.top() - 1 - kGap)),
    };
    int best = -1;
    for (int i = 0; i < 4 && best < 0; ++i)
        if (rooms[i].width() >= want.width() && rooms[i].height() >= want.height())
            best = i;
    QSize size = want;
    if (best < 0) {
        // No strip holds the whole window: the largest one, the window made
        // smaller to fit it.
        auto area = [](const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : qint64(0); };
        best = 0;
        for (int i = 1; i < 4; ++i)
            if (area(rooms[i]) > area(rooms[best]))
                best = i;
        if (area(rooms[best]) == 0)
            return;  // the main window covers the screen: the window system decides
        resize((want.boundedTo(rooms[best].size()) - frame).expandedTo(minimumSizeHint()));
        size = this->size() + frame;
    }
    const QRect& room = rooms[best];
    // Level with the main window where the strip lets it, else as close as it can.
    auto clampTo = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    const int alongX = clampTo(mainFrame.left(), room.left(), room.right() + 1 - size.width());
    const int alongY = clampTo(mainFrame.top(), room.top(), room.bottom() + 1 - size.height());
    switch (best) {
    case 0:
        move(room.left(), alongY);
        break;
    case 1:
        move(alongX, room.top());
        break;
    case 2:
        move(room.right() + 1 - size.width(), alongY);
        break;
    default:
        move(alongX, room.bottom() + 1 - size.height());
        break;
    }
}

void MapWindow::showMap(const AddressMap& map)
{
    setWindowTitle(qstr(kTitle) + QStringLiteral(": ") + qstr(map.title));
    view_->setMap(map);
    const std::size_t n = map.spans.size();
    if (n == 0) {
        summary_->setText(QStringLiteral("no data"));
    } else {
        std::uint64_t bytes = 0;
        for (const AddressMap::Span& s : map.spans)
            bytes += s.size;
        summary_->setText(QStringLiteral("%1, %2, %3 of data, %4-%5")
                              .arg(plural(n, "segment"), plural(n - 1, "gap"), lengthText(bytes),
                                   hexAddress(map.spans.front().start, view_->digits()),
                                   hexAddress(map.spans.back().last(), view_->digits())));
    }
    hover_->setText(qstr(kHint));
    if (!isVisible()) {
        // Beside the main window, never over it: where the user last left it
        // if that is still clear of the main window, else placed anew.
        QWidget* main = parentWidget();
        if (main && main->isVisible() && (!placed_ || frameGeometry().intersects(main->frameGeometry()))) {
            adjustSize();
            placeBeside(main->frameGeometry(), main->screen() ? main->screen()->availableGeometry() : QRect());
            placed_ = true;
        }
        show();
    }
    raise();
}

}  // namespace korvex
