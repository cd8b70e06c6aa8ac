// Field text as the Workbench keeps it and as a text widget shows it.
//
// The Workbench holds UTF-16 text whose line breaks are CR LF, with a lone CR
// or LF possible (item output, PEM keys written with LF). A QTextDocument
// holds blocks: CR LF, lone CR and lone LF each become one block break, so the
// widget cannot keep the field's text or its length. These helpers convert
// between the two forms and carry a user's edit of the widget back into the
// Workbench text without touching the line breaks outside the edited span.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvex::fieldtext {

// Field text as a QTextDocument shows it, one character per document
// position: every CR LF, lone CR, lone LF (and U+2029, U+FDD0, U+FDD1, which
// QTextCursor::insertText also turns into blocks) is one U+2029.
QString toDisplay(std::u16string_view text);

// Text the user typed or pasted, as the document holds it, in field form:
// every block or line break (U+2029, U+2028, CR LF, lone CR, lone LF) becomes
// CR LF, the line break of the fields.
std::u16string fromDisplay(QStringView display);

// The offset in `text` where document position `pos` falls (positions past
// the end give text.size()).
std::size_t textOffset(std::u16string_view text, qsizetype pos);

// `text` with the document span [pos, pos + removed) replaced by `inserted`
// (document form). Line breaks outside the span are kept as they were.
std::u16string splice(std::u16string_view text, qsizetype pos, qsizetype removed, QStringView inserted);

// The edit that turns `before` into `after` (both document form), as the
// shortest span between their common prefix and suffix.
struct Edit {
    qsizetype pos = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
};
Edit diff(QStringView before, QStringView after);

// Message-box form: each line break one '\n'.
QString toMessageText(std::u16string_view text);

}  // namespace korvex::fieldtext
