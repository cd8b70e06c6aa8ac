#include "app/field_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

namespace korvex {

FieldEdit::FieldEdit(Field field, QWidget* parent) : QPlainTextEdit(parent), field_(field)
{
    setObjectName(QString::fromUtf16(fieldName(field).data(), static_cast<qsizetype>(fieldName(field).size())));
    // Multi-line, vertical scroll bar, long lines wrapped at the box width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setUndoRedoEnabled(true);
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter is the window's: it runs the chosen item.
        if (shift && !ctrl && !isReadOnly())
            insertPlainText(QStringLiteral("\n"));
        // Plain Enter inserts nothing and goes no further: it must not reach
        // the dialog as an OK that would close the window.
        event->accept();
        return;
    case Qt::Key_Tab:
        if (ctrl && !isReadOnly()) {
            insertPlainText(QStringLiteral("\t"));
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (extendContextMenu)
        extendContextMenu(*menu);
    menu->exec(event->globalPos());
}

}  // namespace korvex
