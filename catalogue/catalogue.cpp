/*
 * Builds the item table once, on first use, from ten category functions, and serves lookups, list
 * filling and guidance from that single copy. Choosing a category goes through OnMenuSelChange,
 * which refills the Item list; choosing an item goes through OnItemSelChange to applyGuidance,
 * which writes the example values and then appends the guidance lines. Selections are turned back
 * into table rows by comparing the displayed text, so the names in the lists must match the table
 * exactly. The Workbench holds all the changing state, while the table stays constant once built.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <ctime>

#include "catalogue/rows.h"
#include "korvex_version.h"
#include "platform/local_time.h"
#include "platform/module_dir.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

// A row that declares out(InputB) and out(InputC) ends up with both in `outputs`; the search first
// keeps a field already listed by hand from appearing twice.
std::vector<Category> buildCatalogue()
{
    // Menu order: the first five as the tool has always had them, then the
    // categories added since, each at the end (scripts and users find a
    // category where it always was).
    std::vector<Category> cats = {
        rows::checksAndText(),   rows::encodings(),    rows::digestsAndCiphers(), rows::chineseCiphers(),
        rows::donate(),          rows::crcAndFiles(),  rows::firmwareImages(),    rows::keysAndCertificates(),
        rows::numbersAndBytes(), rows::timeAndTiming()};
    // The fields a row declares as written are its outputs.
    for (Category& cat : cats)
        for (CatalogueItem& item : cat.items)
            for (const FieldUse& use : item.fields)
                if (use.written() &&
                    std::find(item.outputs.begin(), item.outputs.end(), use.field) == item.outputs.end())
                    item.outputs.push_back(use.field);
    return cats;
}

}  // namespace

const std::u16string_view kBannerLines[3] = {
    u"算法验证，最多10k字节，部分源码可移植到单片机\r\n",
    u"如果发现问题或好的建议可以联系\r\n",
    u"Korvex V1.05, 20220806, release " KORVEX_VERSION_U16 u", https://korvex.example.org/issues\r\n",
};

const std::vector<Category>& catalogue()
{
    // Initialised on the first call and never changed afterwards, so the item pointers handed out
    // by the find functions stay valid.
    static const std::vector<Category> cats = buildCatalogue();
    return cats;
}

const CatalogueItem* findCatalogueItem(std::u16string_view name)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (item.name == name)
                return &item;
    return nullptr;
}

const CatalogueItem* findCatalogueItemByAlias(std::string_view alias)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (item.alias == alias)
                return &item;
    return nullptr;
}

std::u16string joinLines(std::span<const std::u16string_view> lines)
{
    std::u16string joined;
    for (std::u16string_view line : lines) {
        joined += line;
        joined += u"\r\n";
    }
    return joined;
}

std::u16string localTimeText()
{
    // When the local time can't be had, the zeroed tm gives "1900-01-00-00-00-00" rather than
    // stopping the guidance.
    const std::tm local = platform::localTime(std::time(nullptr)).value_or(std::tm{});
    return formatAscii("%4d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

void startUp(Workbench& wb)
{
    for (std::u16string_view line : kBannerLines)
        wb.appendResult(line);
    for (const Category& cat : catalogue())
        wb.addMenuEntry(cat.name);
    fillItemList(wb, catalogue().front().name);
    wb.setMenuSelection(-1);
    wb.setItemSelection(-1);
}

// Appends without clearing, so a caller that switches category must empty the list first. An
// unknown category adds nothing.
void fillItemList(Workbench& wb, std::u16string_view category)
{
    for (const Category& cat : catalogue())
        if (cat.name == category)
            for (const CatalogueItem& item : cat.items)
                wb.addItemEntry(item.name);
}

void OnMenuSelChange(Workbench& wb)
{
    if (wb.menuSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return;
    }
    // The entry's text is kept in a string of its own before the lists are touched, and the table
    // is then searched by it.
    const std::u16string text = wb.menuEntries()[static_cast<std::size_t>(wb.menuSelection())];
    wb.clearItemList();
    for (const Category& cat : catalogue()) {
        if (cat.name != text)
            continue;
        if (!cat.intro.empty())
            wb.appendResult(joinLines(cat.intro));
        fillItemList(wb, cat.name);
        return;
    }
}

void OnItemSelChange(Workbench& wb)
{
    if (wb.itemSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return;
    }
    const std::u16string text = wb.itemEntries()[static_cast<std::size_t>(wb.itemSelection())];
    applyGuidance(wb, text);
}

// The writes run in row order, before any guidance line is appended. An unknown name changes
// nothing.
bool applyGuidance(Workbench& wb, std::u16string_view itemName)
{
    const CatalogueItem* item = findCatalogueItem(itemName);
    if (!item)
        return false;
    for (const FieldWrite& w : item->examples) {
        switch (w.kind) {
        case FieldWrite::Kind::Literal:
            wb.setField(w.field, w.text);
            break;
        case FieldWrite::Kind::LocalTime:
            wb.setField(w.field, localTimeText());
            break;
        // NOLINTNEXTLINE(bugprone-branch-clone): the executable's path and its image differ on Windows only
        case FieldWrite::Kind::ExecutablePath:
            wb.setField(w.field, platform::displayPath(platform::executablePath()));
            break;
        case FieldWrite::Kind::ExecutableImage:
#if defined(_WIN32)
            wb.setField(w.field, platform::displayPath(platform::executablePath()) + u"@0x0");
#else
            wb.setField(w.field, platform::displayPath(platform::executablePath()));
#endif
            break;
        case FieldWrite::Kind::CopyOf: {
            // Reads the source at this point in the sequence, so a CopyOf sees what earlier writes
            // of the same row put there.
            const std::u16string copy = wb.field(w.source);
            wb.setField(w.field, copy);
            break;
        }
        }
    }
    if (!item->guidance.empty())
        wb.appendResult(joinLines(item->guidance));
    return true;
}

}  // namespace korvex
