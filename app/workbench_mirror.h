// WorkbenchMirror: keeps the window's widgets and the Workbench in step. It
// is the Workbench's host: what an item appends, clears or writes goes into
// the boxes incrementally, and what the user types goes back into the
// Workbench, each without being mirrored back to where it came from. The
// labels over the boxes name what the chosen item takes there.
#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "workbench/workbench.h"

class QLabel;
class QListWidget;
class QWidget;

namespace korvex {

class FieldEdit;
struct CatalogueItem;

// Property of a list: the height of its rows in pixels.
inline constexpr char kRowHeight[] = "korvexRowHeight";

// The selected row of a single-selection list, -1 when none is.
int selectedRow(const QListWidget* list);

class WorkbenchMirror : public QObject, public WorkbenchHost {
    Q_OBJECT
public:
    struct Widgets {
        std::array<FieldEdit*, kFieldCount> edits;
        std::array<QLabel*, kFieldCount> labels;
        QListWidget* menu;
        QListWidget* item;
    };
    // Mirrors `wb` into `widgets` of `window` (the parent of its message
    // boxes). It becomes the host of `wb` with attach().
    WorkbenchMirror(Workbench& wb, QWidget* window, const Widgets& widgets);
    ~WorkbenchMirror() override;
    void attach();

    // "Clear Result": empties Result as one step of its undo stack, so Ctrl+Z
    // in Result brings the text back as it was. Nothing while the box is
    // read-only.
    void clearResult();
    // True while the lists are being brought in step with the Workbench, so
    // their selection signals are not the user's.
    bool syncingLists() const { return syncingLists_ != 0; }
    // A single-selection list box cannot be emptied of its selection by the
    // user; where `list` has been, its `selection` is put back (true).
    bool keepSelection(QListWidget* list, int selection);
    // Each input's label names what `item` takes there.
    void showFieldNames(const CatalogueItem* item);

    // Called after showFieldNames changed the labels' texts.
    std::function<void()> labelsChanged;
    // What addressMap hands on: the window draws the map.
    std::function<void(const AddressMap&)> showMap;

    // WorkbenchHost
    void messageBox(std::u16string_view text) override;
    void resultAppended(std::u16string_view text) override;
    void fieldChanged(Field field) override;
    void listsChanged() override;
    void addressMap(const AddressMap& map) override;

private:
    void showFieldText(Field field);
    void widgetEdited(Field field, int pos, int removed, int added);
    void syncList(QListWidget* list, const std::vector<std::u16string>& entries, int selection);

    Workbench& wb_;
    QWidget* window_;
    Widgets w_;
    const CatalogueItem* shownFieldsOf_ = nullptr;
    // Result's text as "Clear Result" found it, until Result next changes
    // otherwise: the box's undo gives back its display form, this the exact
    // text (lone CR and LF kept).
    std::u16string clearedResult_;
    bool clearedResultValid_ = false;
    // Set while the mirror writes into a widget or the Workbench, so that the
    // change is not mirrored back to where it came from.
    int showingText_ = 0;
    int syncingLists_ = 0;
    int fromWidget_ = -1;  // field whose widget is being copied into the Workbench
};

}  // namespace korvex
