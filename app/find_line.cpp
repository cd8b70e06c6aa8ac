#include "app/find_line.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "app/workbench_mirror.h"
#include "catalogue/catalogue.h"
#include "catalogue/find.h"
#include "workbench/workbench.h"

namespace korvex {
namespace {

QString qstr(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FindLine::FindLine(QLineEdit* line, QListWidget* matches, QListWidget* menu, QListWidget* item, const Workbench& wb)
    : line_(line), matches_(matches), menu_(menu), item_(item), wb_(wb)
{
    // Reached by Ctrl+F or a click, not by Tab, so the tab order stays that
    // of the dialog.
    line_->setPlaceholderText(qstr(kPlaceholder));
    line_->setClearButtonEnabled(false);
    line_->setFocusPolicy(Qt::ClickFocus);
    line_->installEventFilter(this);
    // The matches cover both lists while there are any; the focus stays in
    // the find line.
    matches_->setFocusPolicy(Qt::NoFocus);
    matches_->hide();
    matches_->raise();

    connect(line_, &QLineEdit::textChanged, this, &FindLine::textChanged);
    connect(matches_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* entry) { choose(matches_->row(entry)); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == line_ && old && old != line_ && line_->parentWidget()->isAncestorOf(old))
            returnFocus_ = old;
    });
}

FindLine::~FindLine()
{
    line_->removeEventFilter(this);
}

void FindLine::open()
{
    line_->setFocus(Qt::ShortcutFocusReason);
    line_->selectAll();
}

void FindLine::textChanged(const QString& text)
{
    matches_->clear();
    found_.clear();
    const QString part = text.trimmed();
    const int rowHeight = matches_->property(kRowHeight).toInt();
    for (const ItemMatch& match : findItems(catalogue(), part.toStdU16String())) {
        const CatalogueItem& item = *match.item;
        found_.push_back({match.category->name, item.name});
        const QString name = qstr(item.name);
        const QString alias = QString::fromLatin1(item.alias.data(), static_cast<qsizetype>(item.alias.size()));
        QString shown = name + QStringLiteral("  (") + qstr(match.category->name);
        if (alias.compare(name, Qt::CaseInsensitive) != 0)
            shown += QStringLiteral(", ") + alias;
        shown += QLatin1Char(')');
        auto* entry = new QListWidgetItem(shown, matches_);
        entry->setSizeHint(QSize(1, rowHeight));
    }
    if (found_.empty()) {
        if (part.isEmpty()) {
            matches_->hide();
            return;
        }
        // Nothing to choose: one row that says so, not selectable.
        auto* none = new QListWidgetItem(qstr(kNoMatch), matches_);
        none->setFlags(Qt::NoItemFlags);
        none->setSizeHint(QSize(1, matches_->property(kRowHeight).toInt()));
        matches_->show();
        return;
    }
    matches_->setCurrentRow(0);
    matches_->show();
}

void FindLine::choose(int row)
{
    if (row < 0 || row >= static_cast<int>(found_.size()))
        return;
    const Match match = found_[static_cast<std::size_t>(row)];
    line_->clear();
    returnFocus_ = nullptr;
    // As the user's clicks: a list whose row is already selected reports no
    // change, so the category's intro and the item's guidance come exactly
    // when a click would bring them.
    auto rowOf = [](const std::vector<std::u16string>& entries, std::u16string_view name) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == name)
                return static_cast<int>(i);
        return -1;
    };
    const int category = rowOf(wb_.menuEntries(), match.category);
    if (category < 0)
        return;
    item_->setFocus(Qt::OtherFocusReason);
    if (selectedRow(menu_) != category)
        menu_->setCurrentRow(category, QItemSelectionModel::ClearAndSelect);
    const int item = rowOf(wb_.itemEntries(), match.item);
    if (item >= 0 && selectedRow(item_) != item)
        item_->setCurrentRow(item, QItemSelectionModel::ClearAndSelect);
    if (item >= 0)
        item_->scrollToItem(item_->item(item));
}

void FindLine::leave()
{
    line_->clear();
    QWidget* back = returnFocus_ ? returnFocus_.data() : item_;
    returnFocus_ = nullptr;
    back->setFocus(Qt::OtherFocusReason);
}

bool FindLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != line_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int rows = static_cast<int>(found_.size());
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (rows == 0)
                return true;
            const int page = std::max(1, matches_->viewport()->height() / std::max(1, matches_->sizeHintForRow(0)) - 1);
            int row = matches_->currentRow();
            switch (key->key()) {
            case Qt::Key_Up:
                row -= 1;
                break;
            case Qt::Key_Down:
                row += 1;
                break;
            case Qt::Key_PageUp:
                row -= page;
                break;
            default:
                row += page;
                break;
            }
            matches_->setCurrentRow(std::clamp(row, 0, rows - 1));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(matches_->isVisible() && !found_.empty() ? matches_->currentRow() : -1);
            return true;
        case Qt::Key_Escape:
            leave();
            return true;
        default:
            break;
        }
        if (key->matches(QKeySequence::Cancel)) {
            leave();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // The matches cover the lists only while the find line is in use.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            matches_->hide();
        break;
    case QEvent::FocusIn:
        if (matches_->count() > 0)
            matches_->show();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korvex
