// A multi-line edit box of the Korvex window, keyed as the dialog's edit
// boxes are: Tab moves the focus, Ctrl+Tab inserts a tab, Enter inserts
// nothing (the boxes do not take Enter as a line break), Shift+Enter inserts
// a line break, and Esc and Ctrl+Enter (which runs the item) are left to the
// dialog.
#pragma once

#include <QPlainTextEdit>
#include <functional>

class QMenu;

#include "workbench/workbench.h"

namespace korvex {

class FieldEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    FieldEdit(Field field, QWidget* parent);
    Field field() const { return field_; }

    // Adds entries of the window's own after the standard ones (Undo ...
    // Select All) of the box's context menu.
    std::function<void(QMenu&)> extendContextMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Field field_;
};

}  // namespace korvex
