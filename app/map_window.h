// The memory map of a firmware image as a picture: one bar along an address
// axis from the lowest to the highest address, segments filled, gaps
// hatched; the pointer names the segment or gap under it with its addresses.
// A small window of its own beside the main one, never over it and never
// modal: "镜像信息" fills it on each run; Esc, the window's close button or
// choosing an item of another category puts it away.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "workbench/workbench.h"

class QLabel;

namespace korvex {

// The bar and its axis. Each pixel column stands for a run of addresses; a
// column with any data in it is drawn as data, so a one-byte segment in a
// 4 GiB span still shows. Drawing and hovering go through the columns
// (computed once per size), never through every segment, so a map of
// millions of segments paints as fast as one of two.
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    void setMap(const AddressMap& map);
    const AddressMap& map() const { return map_; }
    // What hovering at `x` (in this widget's coordinates) shows: the segment
    // or gap there with its addresses and length, and the address under the
    // pointer; "" outside the bar or for an empty map.
    QString describeAt(int x) const;
    // The bar's left edge and width in pixels.
    int barLeft() const;
    int barWidth() const;
    // The first pixel column of the bar that shows the address (for tests
    // and for pointing at a segment).
    int columnOf(std::uint64_t address) const;
    // Hex digits of the addresses shown: 8, or 16 past 32 bits.
    int digits() const { return digits_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text under the pointer changed ("" when it left the bar).
    void hovered(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // First address of column c of `width` columns (c < width).
    std::uint64_t columnStart(int c, int width) const;
    // Last address of column c (inclusive).
    std::uint64_t columnLast(int c, int width) const;
    // Index of the first span whose last address is at or after `address`.
    std::size_t spanFrom(std::uint64_t address) const;
    void computeColumns();

    AddressMap map_;
    std::uint64_t lo_ = 0;
    std::uint64_t hi_ = 0;
    int digits_ = 8;
    // Per column of the bar: what its addresses hold.
    enum ColumnData : unsigned char { kNoData, kSomeData, kAllData };
    std::vector<ColumnData> data_;
    QString shown_;    // the text under the pointer
    int hoverX_ = -1;  // where the pointer is over this widget
};

class MapWindow : public QDialog {
    Q_OBJECT
public:
    explicit MapWindow(QWidget* parent = nullptr);

    // Shows `map` (the window title names its file); the window is shown,
    // without taking the focus from the main window.
    void showMap(const AddressMap& map);

    MapView* view() const { return view_; }
    // "5 segments, 4 gaps, 131072 data bytes (0x20000), 0x08000000-0x0803FFFF".
    QLabel* summary() const { return summary_; }
    // What the pointer is over; a hint while it is over nothing.
    QLabel* hover() const { return hover_; }

    static constexpr char16_t kTitle[] = u"镜像信息 map";
    static constexpr char16_t kHint[] = u"point at the bar for addresses; Esc closes";

    // Moves the window into the free part of `screen` right of, below, left
    // of or above `mainFrame` (the first that holds it), made smaller to fit
    // the largest of them where none does.
    void placeBeside(const QRect& mainFrame, const QRect& screen);

private:
    MapView* view_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* hover_ = nullptr;
    bool placed_ = false;  // placed once; then where the user leaves it, while clear of the main window
};

}  // namespace korvex
