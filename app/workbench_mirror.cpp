#include "app/workbench_mirror.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/field_edit.h"
#include "app/field_text.h"
#include "catalogue/catalogue.h"

namespace korvex {
namespace {

QString qstr(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

WorkbenchMirror::WorkbenchMirror(Workbench& wb, QWidget* window, const Widgets& widgets)
    : wb_(wb), window_(window), w_(widgets)
{
    for (Field f : kAllFields)
        connect(w_.edits[static_cast<std::size_t>(f)]->document(), &QTextDocument::contentsChange, this,
                [this, f](int pos, int removed, int added) { widgetEdited(f, pos, removed, added); });
}

WorkbenchMirror::~WorkbenchMirror()
{
    if (wb_.host() == this)
        wb_.setHost(nullptr);
}

void WorkbenchMirror::attach()
{
    wb_.setHost(this);
}

// --- Workbench to widgets ----------------------------------------------------

void WorkbenchMirror::showFieldText(Field field)
{
    FieldEdit* box = w_.edits[static_cast<std::size_t>(field)];
    const QString text = fieldtext::toDisplay(wb_.field(field));
    ++showingText_;
    if (field == Field::Result) {
        clearedResultValid_ = false;
        box->setPlainText(text);
    } else if (box->document()->toRawText() != text) {
        // A write into an input box (an item's examples, "clear inputA", an
        // item's output) replaces the text as one step of the box's undo
        // stack, so Ctrl+Z brings back what the user had there.
        QTextCursor cursor(box->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        if (text.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(text);
        cursor.endEditBlock();
    }
    --showingText_;
}

void WorkbenchMirror::fieldChanged(Field field)
{
    if (fromWidget_ == static_cast<int>(field))
        return;
    showFieldText(field);
}

void WorkbenchMirror::resultAppended(std::u16string_view text)
{
    FieldEdit* box = w_.edits[static_cast<std::size_t>(Field::Result)];
    const std::u16string& result = wb_.field(Field::Result);
    // A CR that ended the previous text and an LF that starts this one make
    // one CR LF, already shown as a line break.
    if (!text.empty() && text.front() == u'\n' && result.size() > text.size() &&
        result[result.size() - text.size() - 1] == u'\r')
        text.remove_prefix(1);

    clearedResultValid_ = false;
    ++showingText_;
    QTextDocument* doc = box->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // Appended output is not an undo step of the user's.
    doc->setUndoRedoEnabled(false);
    cursor.insertText(fieldtext::toDisplay(text));
    doc->setUndoRedoEnabled(true);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    --showingText_;
}

void WorkbenchMirror::syncList(QListWidget* list, const std::vector<std::u16string>& entries, int selection)
{
    ++syncingLists_;
    const int shown = list->count();
    bool prefix = shown <= static_cast<int>(entries.size());
    for (int i = 0; prefix && i < shown; ++i)
        prefix = list->item(i)->text() == qstr(entries[static_cast<std::size_t>(i)]);
    if (!prefix)
        list->clear();
    const int rowHeight = list->property(kRowHeight).toInt();
    for (std::size_t i = static_cast<std::size_t>(list->count()); i < entries.size(); ++i) {
        auto* entry = new QListWidgetItem(qstr(entries[i]), list);
        entry->setSizeHint(QSize(1, rowHeight));
    }
    if (selectedRow(list) != selection) {
        if (selection < 0) {
            list->clearSelection();
            list->setCurrentItem(nullptr);
        } else {
            list->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
        }
    }
    --syncingLists_;
}

void WorkbenchMirror::listsChanged()
{
    syncList(w_.menu, wb_.menuEntries(), wb_.menuSelection());
    syncList(w_.item, wb_.itemEntries(), wb_.itemSelection());
    const int row = wb_.itemSelection();
    showFieldNames(row < 0 || row >= static_cast<int>(wb_.itemEntries().size())
                       ? nullptr
                       : findCatalogueItem(wb_.itemEntries()[static_cast<std::size_t>(row)]));
}

// Each input's label names what the chosen item takes there ("InputB 密钥"),
// its rule is the tooltip and the empty box's placeholder, and the labels of
// boxes the item does not use are dimmed. The letters stay: guidance and
// scripts speak of them.
void WorkbenchMirror::showFieldNames(const CatalogueItem* item)
{
    if (item == shownFieldsOf_)
        return;
    shownFieldsOf_ = item;
    for (Field f : kAllFields) {
        if (f == Field::Result)
            continue;
        QLabel* label = w_.labels[static_cast<std::size_t>(f)];
        FieldEdit* box = w_.edits[static_cast<std::size_t>(f)];
        const FieldUse* use = nullptr;
        if (item)
            for (const FieldUse& u : item->fields)
                if (u.field == f)
                    use = &u;
        QString text = qstr(fieldName(f));
        QString rule;
        if (use) {
            text += QStringLiteral(" ") + qstr(use->decl->zh);
            rule = qstr(use->decl->ruleZh);
            if (!use->read())
                rule = QStringLiteral("结果写在这里");
        }
        label->setText(text);
        label->setToolTip(rule);
        box->setToolTip(rule);
        box->setPlaceholderText(rule);
        label->setEnabled(item == nullptr || use != nullptr);
    }
    if (labelsChanged)
        labelsChanged();
}

void WorkbenchMirror::addressMap(const AddressMap& map)
{
    if (showMap)
        showMap(map);
}

void WorkbenchMirror::messageBox(std::u16string_view text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvex"), fieldtext::toMessageText(text), QMessageBox::Ok,
                    window_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// --- widgets to Workbench ----------------------------------------------------

void WorkbenchMirror::widgetEdited(Field field, int pos, int removed, int added)
{
    if (showingText_)
        return;
    const std::u16string& old = wb_.field(field);
    const QString before = fieldtext::toDisplay(old);
    const QString after = w_.edits[static_cast<std::size_t>(field)]->document()->toRawText();

    // The document reports the span it changed; where that span does not
    // account for the new text (it may cover the document's closing block),
    // the change is found from the texts themselves.
    std::u16string updated;
    bool exact = pos >= 0 && removed >= 0 && added >= 0 && pos + removed <= before.size() &&
                 pos + added <= after.size() && before.size() - removed + added == after.size();
    if (exact) {
        updated = fieldtext::splice(old, pos, removed, QStringView(after).mid(pos, added));
        exact = fieldtext::toDisplay(updated) == after;
    }
    if (!exact) {
        const fieldtext::Edit e = fieldtext::diff(before, after);
        updated = fieldtext::splice(old, e.pos, e.removed, QStringView(after).mid(e.pos, e.added));
    }
    // Undoing "Clear Result" gives back the text as it was, not its display form.
    if (field == Field::Result && clearedResultValid_ && old.empty() && after == fieldtext::toDisplay(clearedResult_))
        updated = clearedResult_;
    if (updated == old)
        return;
    fromWidget_ = static_cast<int>(field);
    wb_.setField(field, updated);
    fromWidget_ = -1;
}

void WorkbenchMirror::clearResult()
{
    FieldEdit* box = w_.edits[static_cast<std::size_t>(Field::Result)];
    if (box->isReadOnly() || wb_.field(Field::Result).empty())
        return;
    // An edit of the box, as the user's own would be: one undo step, and the
    // Workbench follows through widgetEdited.
    clearedResult_ = wb_.field(Field::Result);
    clearedResultValid_ = true;
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

bool WorkbenchMirror::keepSelection(QListWidget* list, int selection)
{
    // Qt's Ctrl+click (or Ctrl+Space) on the selected row would empty the
    // selection and report "Err List index".
    if (selectedRow(list) >= 0 || selection < 0 || selection >= list->count())
        return false;
    ++syncingLists_;
    list->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
    --syncingLists_;
    return true;
}

}  // namespace korvex
