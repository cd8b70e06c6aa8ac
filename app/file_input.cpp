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
    chooseFile = [this] { return QFileDialog::getOpenFileName(&dlg_, replaceEntryText()); };
    dlg.setAcceptDrops(true);
    dlg.installEventFilter(this);
    for (Field f : kAllFields) {
        if (f == Field::Result)
            continue;
        FieldEdit* e = dlg.edit(f);
        // Before the box's own drop handling, which would insert the file's
        // URL as text.
        e->viewport()->installEventFilter(this);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, f](const QPoint& pos) { showContextMenu(f, pos); });
    }
}

QString FileInput::replaceEntryText()
{
    return QStringLiteral("Replace with file as hex…");
}

bool FileInput::replaceWithFileAsHex(Field field, const QString& path)
{
    const FileHex hex = fileAsHex(std::filesystem::path(text16(path)));
    if (!hex.ok) {
        dlg_.workbench().appendResult(hex.line);
        return false;
    }
    // A field write, which the window shows as one step of the box's undo
    // stack: Ctrl+Z brings back what was there (an item's example).
    dlg_.workbench().setField(field, hex.text);
    return true;
}

void FileInput::takeDroppedPath(Field field, const QString& path)
{
    dlg_.workbench().setField(field, text16(path));
}

Field FileInput::dropTarget(const QObject* watched) const
{
    for (Field f : kAllFields)
        if (f != Field::Result && watched == dlg_.edit(f)->viewport())
            return f;
    return Field::InputA;
}

void FileInput::showContextMenu(Field field, const QPoint& pos)
{
    FieldEdit* e = dlg_.edit(field);
    std::unique_ptr<QMenu> menu(e->createStandardContextMenu(pos));
    menu->addSeparator();
    QAction* replace = menu->addAction(replaceEntryText());
    replace->setEnabled(!e->isReadOnly());
    bool chosen = false;
    connect(replace, &QAction::triggered, this, [&chosen] { chosen = true; });
    menu->exec(e->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    const QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty())
        replaceWithFileAsHex(field, path);
}

bool FileInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData()).isEmpty() || dlg_.edit(dropTarget(watched))->isReadOnly())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        const Field target = dropTarget(watched);
        if (path.isEmpty() || dlg_.edit(target)->isReadOnly())
            return false;
        takeDroppedPath(target, path);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace korvex
