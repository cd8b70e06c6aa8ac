// FindLine: the find line beside the "Menu" label. A part of an item's name
// or of its ASCII alias, any case, lists the matching items of every
// category over the lists, then the items one of whose keywords holds it
// (findItems); Up/Down move through them, Enter or a click chooses one, as a
// click on its category and then on the item would.
#pragma once

#include <QObject>
#include <QPointer>
#include <string_view>
#include <vector>

class QLineEdit;
class QListWidget;
class QWidget;

namespace korvex {

class Workbench;

class FindLine : public QObject {
    Q_OBJECT
public:
    static constexpr char16_t kPlaceholder[] = u"find item (Ctrl+F)";
    // The one row of the match list when no item matches.
    static constexpr char16_t kNoMatch[] = u"no match";

    // `line` and `matches` are the window's; the matches cover `menu` and
    // `item`, the lists a chosen match is chosen in.
    FindLine(QLineEdit* line, QListWidget* matches, QListWidget* menu, QListWidget* item, const Workbench& wb);
    ~FindLine() override;

    QLineEdit* line() const { return line_; }
    QListWidget* matches() const { return matches_; }

    // Ctrl+F: to the find line, its text selected.
    void open();
    // Chooses the match in row `row` of the match list and empties the line.
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged(const QString& text);
    void leave();

    QLineEdit* line_;
    QListWidget* matches_;
    QListWidget* menu_;
    QListWidget* item_;
    const Workbench& wb_;
    struct Match {
        std::u16string_view category;
        std::u16string_view item;
    };
    std::vector<Match> found_;       // one per row of matches_
    QPointer<QWidget> returnFocus_;  // where Esc in the find line goes back to
};

}  // namespace korvex
