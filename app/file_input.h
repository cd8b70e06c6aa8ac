// Files into the window's fields: a file dropped on the window or on InputA
// puts its path into InputA; the context menu of every input box offers
// "Insert file as hex…", which inserts a file's bytes as hex text at the
// cursor (refused, with one line in Result, when the file is larger than a
// field takes).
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
    static QString insertEntryText();

    // What "Insert file as hex…" does once a file is chosen. False when
    // nothing was inserted (the reason is in Result).
    bool insertFileAsHex(Field field, const QString& path);
    // Puts a dropped file's path into InputA.
    void takeDroppedPath(const QString& path);

    // Asks for the file to insert; tests replace it.
    std::function<QString()> chooseFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(Field field, const QPoint& pos);

    CKorvexDlg& dlg_;
};

}  // namespace korvex
