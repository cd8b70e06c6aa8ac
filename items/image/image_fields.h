// What the firmware image items share: the readers of their fields (paths,
// formats, ranges, fills), the reading of an input with its refusal lines,
// the writing of an output and the texts every item prints the same way.
// Internal to items/image; the items themselves are in image_items.h.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_edit.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace korvex::image_fields {

using namespace image;

// At most this many ranges of each kind are listed by image-diff, and
// segments, gaps and map lines by image-info (the totals stay exact).
constexpr std::size_t kMaxListedRanges = 100;

std::string fieldUtf8(const Workbench& wb, Field f);
std::u16string u16(std::string_view s);
std::u16string line(std::u16string_view text);

// Lines go to Result through this: the refusal and the report alike.
class Report {
public:
    explicit Report(Workbench* wb) : wb_(wb) {}
    Outcome refuse(std::u16string_view text)
    {
        if (wb_) {
            wb_->noteRefusal(text);
            wb_->appendResult(line(text));
        }
        return Outcome::Failed;
    }
    void add(std::u16string_view text) { out_ += line(text); }
    // Under a list cut short: how many lines were left out (none: nothing).
    void addMore(std::uint64_t notListed)
    {
        if (notListed)
            add(u"\u2026" + formatAscii(" and %" PRIu64 " more", notListed));
    }
    void flush()
    {
        if (wb_ && !out_.empty())
            wb_->appendResult(out_);
        out_.clear();
    }
    Workbench* wb() const { return wb_; }

private:
    Workbench* wb_;
    std::u16string out_;
};

struct InputPath {
    std::u16string shown;
    std::filesystem::path path;
    std::optional<std::uint64_t> base;  // path@address: a raw binary there
};

enum class PathUse { Input, Output };

// --- paths ---------------------------------------------------------------------

std::optional<InputPath> readPath(std::u16string_view typed, Field f, std::u16string& why,
                                  PathUse use = PathUse::Input);
std::optional<InputPath> readPath(const Workbench& wb, Field f, std::u16string& why, PathUse use = PathUse::Input);
std::vector<std::u16string_view> pathLines(const Workbench& wb, Field f);
std::uint64_t fileSizeOf(const Workbench& wb, Field f);

// --- formats -------------------------------------------------------------------

std::optional<Format> readFormat(const Workbench& wb, Field f);

// What an output format field asks for: the format (Unknown when it leaves
// it to the name) and the words after it.
struct OutputFormat {
    Format format = Format::Unknown;
    bool lf = false;         // "lf": LF line ends ("crlf", the default, CR LF)
    bool wideTiTxt = false;  // "wide": TI-TXT addresses past 0xFFFFF
};

std::optional<OutputFormat> readOutputFormatField(const Workbench& wb, Field f);
std::optional<Format> outputFormatFor(const OutputFormat& asked, Field f, const InputPath& out, Report& rep);

// --- texts ---------------------------------------------------------------------

std::u16string hexAddress(std::uint64_t a, int digits = 8);
std::u16string rangeText(std::uint64_t first, std::uint64_t last, int digits = 8);
std::u16string sizeText(std::uint64_t n);

// --- inputs --------------------------------------------------------------------

std::u16string readFailure(const std::u16string& shown, const ReadResult& r,
                           std::optional<Field> formatField = std::nullopt);
Format inputFormat(const InputPath& in, Format given);
std::optional<ReadResult> readInput(Workbench& wb, const InputPath& in, Format forced, Report& rep,
                                    std::optional<Field> formatField = std::nullopt);
bool refusedForNoData(const InputPath& in, const ReadResult& r, Report& rep);
std::u16string summary(const std::u16string& shown, const ReadResult& r);

// --- ranges and fills ----------------------------------------------------------

std::optional<std::uint8_t> readFill(const Workbench& wb, Field f, bool& bad);
std::optional<Range> readRange(const Workbench& wb, Field f, bool& bad);
std::optional<Selection> readSelection(const Workbench& wb, Field range, Field fill, std::u16string_view forms,
                                       Report& rep);

// The ranges kept and the fills of an output, as srec_cat's -crop and -fill
// take them: several ranges, several fills each over its own ranges.
struct Shaping {
    std::optional<std::vector<Range>> keep;
    std::vector<FillRule> fills;
};

std::optional<Shaping> readShaping(const Workbench& wb, Field range, Field fill, Report& rep);
std::optional<std::vector<Piece>> shapedPieces(const Image& img, const Shaping& sh, bool binary,
                                               std::optional<std::uint8_t>& fillAll, Report& rep);
std::vector<Range> spanOf(const std::vector<Piece>& pieces);
std::vector<Piece> filledAll(std::vector<Piece> pieces, const Shaping& sh, std::optional<std::uint8_t> fillAll,
                             bool binary);

// --- outputs -------------------------------------------------------------------

bool writeOutput(const InputPath& out, const std::vector<Piece>& pieces, const WriteOptions& o, Report& rep);
std::string arrayNameFor(const std::filesystem::path& p);
bool fillTooLarge(const std::vector<Piece>& pieces, Report& rep);
bool outputIsAnInput(const InputPath& out, const std::vector<const InputPath*>& ins, Field outField, Report& rep);
std::u16string outputLine(std::u16string_view head, const InputPath& out, Format f, const std::vector<Piece>& pieces);

// An output path and its format, as image-convert reads them: the field
// (with lf or wide after it), else the path's extension; nullopt after
// refusing either.
struct Output {
    InputPath path;
    Format format = Format::Unknown;
    OutputFormat asked;
};

std::optional<Output> readOutput(const Workbench& wb, Field path, Field format, Report& rep);
WriteOptions writeOptionsFor(const Image& img, const Output& o, const InputPath& out);

}  // namespace korvex::image_fields
