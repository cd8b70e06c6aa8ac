/*
 * Brings files into the fields in two ways: a drop hands the file's path to InputA through the
 * Workbench, and a context menu entry inserts the file's content as hex through the edit widget.
 * The constructor hooks into the window and its boxes, so the edit boxes must exist before this
 * object is created.
 */
#include "app/file_input.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "app/field_edit.h"
#include "app/korvex_dlg.h"
#include "text/file_hex.h"

namespace korvex {
namespace {

// The first local file among the dragged URLs; empty when there is none.
QString droppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

std::u16string text16(const QString& s)
{
    // The explicit length keeps embedded NULs, which a terminated copy would cut at.
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

}  // namespace

FileInput::FileInput(CKorvexDlg& dlg) : QObject(&dlg), dlg_(dlg)
{
    setObjectName(QStringLiteral("fileInput"));
    chooseFile = [this] { return QFileDialog::getOpenFileName(&dlg_, insertEntryText()); };
    dlg.setAcceptDrops(true);
    dlg.installEventFilter(this);
    // Drag events over the text area arrive at the viewport, not the edit itself; filtering there
    // gets them before the edit's own drop handling.
    dlg.edit(Field::InputA)->viewport()->installEventFilter(this);
    for (Field f : kAllFields) {
        if (f == Field::Result)
            continue;
        FieldEdit* e = dlg.edit(f);
        // With this policy Qt emits the signal instead of calling FieldEdit::contextMenuEvent, so
        // extendContextMenu does not run for these boxes.
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, f](const QPoint& pos) { showContextMenu(f, pos); });
    }
}

QString FileInput::insertEntryText()
{
    return QStringLiteral("Insert file as hex…");
}

bool FileInput::insertFileAsHex(Field field, const QString& path)
{
    const FileHex hex = fileAsHex(std::filesystem::path(text16(path)));
    if (!hex.ok) {
        dlg_.workbench().appendResult(hex.line);
        return false;
    }
    // At the cursor, as typing would put it: the widget's edit reaches the
    // Workbench through the window's usual binding.
    FieldEdit* e = dlg_.edit(field);
    // Inserting also replaces a selection, if there is one.
    e->insertPlainText(QString::fromUtf16(hex.text.data(), static_cast<qsizetype>(hex.text.size())));
    return true;
}

void FileInput::takeDroppedPath(const QString& path)
{
    dlg_.workbench().setField(Field::InputA, text16(path));
}

void FileInput::showContextMenu(Field field, const QPoint& pos)
{
    FieldEdit* e = dlg_.edit(field);
    std::unique_ptr<QMenu> menu(e->createStandardContextMenu(pos));
    menu->addSeparator();
    QAction* insert = menu->addAction(insertEntryText());
    // insertPlainText works even on a read-only box, so the entry has to be disabled here.
    insert->setEnabled(!e->isReadOnly());
    bool chosen = false;
    // Only records the choice; the file dialog opens after the menu has closed. exec() blocks, so
    // the captured local is still alive when the action fires.
    connect(insert, &QAction::triggered, this, [&chosen] { chosen = true; });
    menu->exec(e->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    // A cancelled dialog and an unset chooseFile both give an empty path, which inserts nothing.
    const QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty())
        insertFileAsHex(field, path);
}

bool FileInput::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // InputA's state decides even for drags over the window background, because the path ends
        // up there. Returning false passes the event on to the watched widget.
        if (droppedFile(drag->mimeData()).isEmpty() || dlg_.edit(Field::InputA)->isReadOnly())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        // Checked again at the drop itself, with the same conditions as for the drag.
        if (path.isEmpty() || dlg_.edit(Field::InputA)->isReadOnly())
            return false;
        takeDroppedPath(path);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace korvex
