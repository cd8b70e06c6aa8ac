// Files into the window's fields: a file dropped on an input box puts its
// path into that box, one dropped anywhere else into InputA; the context menu
// of every input box offers "Replace with file as hex…", which replaces the
// box's text with a file's bytes as hex text, one step of the box's undo
// stack (refused, with one line in Result, when the file is larger than a
// field takes). Replaced, not inserted: choosing an item has just filled the
// box with its example, which must not end up in front of the file's bytes.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "workbench/workbench.h"

class QMenu;

namespace korvex {

class CKorvexDlg;

class FileInput : public QObject {
    Q_OBJECT
public:
    // Installs itself on the window's background and on the input boxes.
    explicit FileInput(CKorvexDlg& dlg);

    // The text of the context-menu entry.
    static QString replaceEntryText();

    // What "Replace with file as hex…" does once a file is chosen. False
    // when nothing was replaced (the reason is in Result).
    bool replaceWithFileAsHex(Field field, const QString& path);
    // Puts a dropped file's path into `field`.
    void takeDroppedPath(Field field, const QString& path);

    // Asks for the file whose bytes go into the box; tests replace it.
    std::function<QString()> chooseFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(Field field, const QPoint& pos);
    // The input box whose viewport is `watched`; InputA for the window's
    // background and anything else that passes a drop up to it.
    Field dropTarget(const QObject* watched) const;

    CKorvexDlg& dlg_;
};

}  // namespace korvex
