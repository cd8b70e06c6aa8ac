// DialogLayout: the Korvex window's controls at rectangles given in dialog
// units, following a larger window by fixed shares of the extra room and
// scaling with a smaller one (a small screen, fitScreen).
#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <array>
#include <vector>

#include "app/dialog_units.h"
#include "workbench/workbench.h"

namespace korvex {

class DialogLayout : public QLayout {
    Q_OBJECT
public:
    // How a control follows a larger window. Horizontally: the field boxes
    // share three quarters of the extra width (the half-width boxes half of
    // that each), the lists the rest. Vertically: Result takes two thirds of
    // the extra height and the five rows of input boxes share the rest; Menu
    // takes two fifths of it, Item the rest, and the buttons stay at the bottom.
    // Labels and buttons keep their sizes and move with their controls.
    enum class Across { Fixed, Fields, LeftHalf, RightHalf, BesideRightHalf, BesideLists, Lists, RightEdge };
    enum class Down { Result, RowA, RowB, RowCD, RowEF, RowGH, Menu, Item, Bottom, BothLists };

    // A control's place at the starting size, in dialog units, and how it
    // follows a larger window.
    struct Placement {
        int x, y, w, h;
        Across across = Across::Fixed;
        Down down = Down::Result;
    };

    // Lays out `window`, whose starting size is widthDlu x heightDlu dialog
    // units of `units`; the window is made that size.
    DialogLayout(QWidget* window, const DialogUnits& units, int widthDlu, int heightDlu);
    ~DialogLayout() override;

    const DialogUnits& units() const { return units_; }
    // The client area at start-up, in pixels.
    QSize startSize() const { return startSize_; }

    // Puts `widget` at `p`; `grows`: false keeps its height and moves it with
    // the top of its row.
    void place(QWidget* widget, const Placement& p, bool grows);
    // A field's box and the label over it, where the window's template puts
    // them. Below the starting size the label keeps its gap over the box,
    // scaled, but never reaches into the box above.
    void placeBox(Field field, QWidget* box);
    void placeLabel(Field field, QWidget* label);
    // Makes `widget` at least `height` pixels high at the starting size;
    // `moved` and `giver` below it move down by as much, `giver` giving the
    // room.
    void growDown(QWidget* widget, int height, QWidget* moved, QWidget* giver);
    // Makes the window fit `available` (a screen's free area) with its frame:
    // where the starting size does not fit, the window may be smaller, down
    // to four fifths of it, and the layout scales; elsewhere the starting
    // size stays the least.
    void fitScreen(const QRect& available);
    // A control's text changed: below the starting size a label is as wide
    // as its new text needs, so the controls are placed again there.
    void textChanged();

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Anchored {
        QLayoutItem* item;
        QRect base;  // geometry at the starting size
        Across across;
        Down down;
        bool grows;      // false: keeps its height and moves with the top of its row
        bool keepsText;  // a label or a line: below the starting size it keeps its height
    };
    Anchored* find(const QWidget* widget);
    void placeLabelsOverBoxes(const QRect& rect, double sy);

    QWidget* window_;
    DialogUnits units_;
    QSize startSize_;
    QRect laidOut_;  // the rectangle the controls stand in now, empty when unknown
    std::vector<Anchored> anchored_;
    std::array<QWidget*, kFieldCount> boxes_{};
    std::array<QWidget*, kFieldCount> labels_{};
};

}  // namespace korvex
