// What the firmware image items share: the declarations of their fields
// (seen by their rows too), the readers of their fields (paths, formats,
// ranges, fills), the reading of an input with its refusal lines, the
// writing of an output and the texts every item prints the same way. The
// items themselves are in image_items.h.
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
#include "workbench/field_decl.h"
#include "workbench/field_readers.h"
#include "workbench/workbench.h"

namespace korvex::fields {
// The rows are laid out by hand, a field at a time.
// clang-format off

inline const FieldDecl kImageFile{.zh = u"镜像文件", .en = "image file", .option = "input", .kind = FieldKind::Path,
                                  .ruleZh = u"hex、srec、titxt、elf、uf2、dfu或bin文件的路径，bin写成 路径@地址",
                                  .ruleEn = "a hex, srec, titxt, elf, uf2, dfu or bin file's path; a raw binary as path@address"};
inline const FieldDecl kImageFileB{.zh = u"镜像文件B", .en = "image file B", .option = "input-b", .kind = FieldKind::Path,
                                   .ruleZh = u"第二个镜像文件的路径，bin写成 路径@地址",
                                   .ruleEn = "the second image file's path; a raw binary as path@address"};
inline const FieldDecl kMergeInput{.zh = u"镜像文件", .en = "image file", .option = "input-2", .kind = FieldKind::Path,
                                   .ruleZh = u"要合并的镜像文件路径，可空", .ruleEn = "an image file to merge, may be empty",
                                   .optional = true};
inline const FieldDecl kMergeInput3{.zh = u"镜像文件", .en = "image file", .option = "input-3", .kind = FieldKind::Path,
                                    .ruleZh = u"要合并的镜像文件路径，可空", .ruleEn = "an image file to merge, may be empty",
                                    .optional = true};
inline const FieldDecl kMergeInputs{.zh = u"镜像文件", .en = "image files", .option = "inputs", .kind = FieldKind::Path,
                                    .ruleZh = u"要合并的镜像文件路径，每行一个，个数不限，可空",
                                    .ruleEn = "image files to merge, one path a line, any number, may be empty",
                                    .optional = true};
inline const FieldDecl kImageOutput{.zh = u"输出文件", .en = "output file", .option = "output", .kind = FieldKind::OutputPath,
                                    .ruleZh = u"要写入的文件路径，不能带@地址", .ruleEn = "the file to write; no @address"};
inline const FieldDecl kImageOutputOptional{.zh = u"输出文件", .en = "output file", .option = "output",
                                            .kind = FieldKind::OutputPath, .ruleZh = u"写入校验值时要写的文件路径，可空",
                                            .ruleEn = "the file to write with the value stored, may be empty",
                                            .optional = true};
inline const FieldDecl kSplitOutput{.zh = u"输出文件名", .en = "output names", .option = "output", .kind = FieldKind::OutputPath,
                                    .ruleZh = u"带一个%d的文件名，%d换成部分的序号", .ruleEn = "a file name with one %d, the part's number"};
inline const FieldDecl kInputFormat{.zh = u"输入格式", .en = "input format", .option = "input-format", .kind = FieldKind::Text,
                                    .ruleZh = u"hex、srec、titxt、elf、uf2、dfu或bin，空则按内容判断",
                                    .ruleEn = "hex, srec, titxt, elf, uf2, dfu or bin; empty: found from the contents", .optional = true};
inline const FieldDecl kBinaryBase{.zh = u"起始地址", .en = "base address", .option = "base", .kind = FieldKind::Number,
                                   .ruleZh = u"bin文件的起始地址，空则为0", .ruleEn = "a binary's first address; empty: 0",
                                   .optional = true};
inline const FieldDecl kOutputFormat{.zh = u"输出格式", .en = "output format", .option = "format", .kind = FieldKind::Text,
                                     .ruleZh = u"hex、srec、titxt、bin、c、uf2或dfu，可加lf、wide；uf2可加family=名称或编号、not-main-flash；"
                                             u"dfu可加vid=、pid=、bcd=、per-range；空则按扩展名",
                                     .ruleEn = "hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 with family=name or number, "
                                               "not-main-flash; dfu with vid=, pid=, bcd=, per-range; empty: from the output's name",
                                     .optional = true};
inline const FieldDecl kKeepRanges{.zh = u"地址范围", .en = "address ranges", .option = "ranges", .kind = FieldKind::Text,
                                   .ruleZh = u"如0x08000000-0x0803FFFF或0x08000000+0x40000，多个用逗号隔开，空则全部",
                                   .ruleEn = "like 0x08000000-0x0803FFFF or 0x08000000+0x40000, several with commas; empty: all",
                                   .optional = true};
inline const FieldDecl kRange{.zh = u"地址范围", .en = "address range", .option = "range", .kind = FieldKind::Text,
                              .ruleZh = u"如0x08000000-0x0803FFFB，空则从最低到最高地址",
                              .ruleEn = "like 0x08000000-0x0803FFFB; empty: lowest to highest address", .optional = true};
inline const FieldDecl kFills{.zh = u"填充", .en = "fill", .option = "fill", .kind = FieldKind::Text,
                              .ruleZh = u"空隙填充字节如0xFF，可跟范围，多组用分号隔开",
                              .ruleEn = "a fill byte like 0xFF, maybe followed by ranges, groups with ';'", .optional = true};
inline const FieldDecl kFillByte{.zh = u"填充字节", .en = "fill byte", .option = "fill", .kind = FieldKind::Number,
                                 .ruleZh = u"0x00~0xFF，空则为0xFF", .ruleEn = "0x00 to 0xFF; empty: 0xFF", .optional = true,
                                 .whenEmpty = u"0xFF", .limits = {.max = 0xff}};
inline const FieldDecl kDiffFill{.zh = u"填充字节", .en = "fill byte", .option = "fill", .kind = FieldKind::Number,
                                 .ruleZh = u"0x00~0xFF，填了则空隙按它比较，空则不比较空隙",
                                 .ruleEn = "0x00 to 0xFF: gaps compare as it; empty: gaps are not compared", .optional = true,
                                 .limits = {.max = 0xff}};
inline const FieldDecl kOffset{.zh = u"地址偏移", .en = "offset", .option = "offset", .kind = FieldKind::Number,
                               .ruleZh = u"可为负，如-0x08000000，空则为0", .ruleEn = "may be negative, like -0x08000000; empty: 0",
                               .optional = true};
inline const FieldDecl kRecordBytes{.zh = u"每条字节数", .en = "bytes per record", .option = "record-bytes",
                                    .kind = FieldKind::Number, .ruleZh = u"每条记录的数据字节数，hex默认16，srec默认32",
                                    .ruleEn = "data bytes a record; empty: 16 for hex, 32 for srec", .optional = true,
                                    .limits = {.min = 1, .max = 4096}};
inline const FieldDecl kChecksumMethod{.zh = u"校验算法", .en = "method", .option = "method", .kind = FieldKind::Text,
                                       .ruleZh = u"CRC模型名、width=…参数、sum8/16/32（-neg）、sha256或sm3",
                                       .ruleEn = "a CRC model's name, width=... parameters, sum8/16/32 (-neg), sha256 or sm3"};
inline const FieldDecl kValueAddress{.zh = u"存放地址", .en = "value address", .option = "at", .kind = FieldKind::Number,
                                     .ruleZh = u"存放校验值的地址，空则只计算", .ruleEn = "where the value is stored; empty: compute only",
                                     .optional = true};
inline const FieldDecl kChecksumOptions{.zh = u"选项", .en = "options", .option = "options", .kind = FieldKind::Text,
                                        .ruleZh = u"le或be（默认le）、verify、word", .ruleEn = "le or be (default le), verify, word",
                                        .optional = true};
inline const FieldDecl kLastWins{.zh = u"重叠", .en = "overlaps", .option = "overlaps", .kind = FieldKind::Choice,
                                 .ruleZh = u"last则后面的覆盖前面的，空则内容不同时拒绝",
                                 .ruleEn = "last: later inputs win; empty: differing overlaps are refused",
                                 .choices = {{u"", u"内容不同时拒绝", "refuse differing overlaps"},
                                             {u"last", u"后面的覆盖前面的", "later inputs win"}},
                                 .optional = true};
inline const FieldDecl kWordSize{.zh = u"字长", .en = "word size", .option = "word", .kind = FieldKind::Number,
                                 .ruleZh = u"2、4或8字节（或16、32、64位）", .ruleEn = "2, 4 or 8 bytes (or 16, 32, 64 bits)",
                                 .limits = {.oneOf = {2, 4, 8, 16, 32, 64}}};
inline const FieldDecl kPartSize{.zh = u"每部分字节数", .en = "part size", .option = "part-size", .kind = FieldKind::Number,
                                 .ruleZh = u"如0x10000", .ruleEn = "like 0x10000", .limits = {.min = 1}};

// clang-format on
}  // namespace korvex::fields

namespace korvex::image_fields {

using namespace image;

// At most this many ranges of each kind are listed by image-diff, and
// segments, gaps and map lines by image-info (the totals stay exact).
constexpr std::size_t kMaxListedRanges = 100;

std::string fieldUtf8(const Workbench& wb, Field f);
std::u16string u16(std::string_view s);
std::u16string line(std::u16string_view text);

// Lines go to Result through this: the refusal and the report alike. The
// fields are read through its FieldReader, so a refusal of a field's form
// is the standard line and every refusal, the reader's or the item's own,
// becomes the outcome's reason.
class Report {
public:
    explicit Report(Workbench& wb) : wb_(wb), fields_(wb) {}
    // An item's own refusal line: appended to Result, the run refused.
    Outcome refuse(std::u16string_view text)
    {
        note(text);
        wb_.appendResult(line(text));
        return refusal();
    }
    // The first reason of the run, for lines appended by other means.
    void note(std::u16string_view text)
    {
        wb_.noteRefusal(text);
        if (reason_.empty())
            reason_ = text;
    }
    // The outcome of the refusal given (by a reader or refuse()).
    Outcome refusal(Outcome::Status status = Outcome::Failed) const
    {
        return Outcome::refused(fields_.refused() ? fields_.refusal().reason() : reason_, status);
    }
    FieldReader& fields() { return fields_; }
    void add(std::u16string_view text) { out_ += line(text); }
    // Under a list cut short: how many lines were left out (none: nothing).
    void addMore(std::uint64_t notListed)
    {
        if (notListed)
            add(u"\u2026" + formatAscii(" and %" PRIu64 " more", notListed));
    }
    void flush()
    {
        if (!out_.empty())
            wb_.appendResult(out_);
        out_.clear();
    }
    Workbench& wb() const { return wb_; }

private:
    Workbench& wb_;
    FieldReader fields_;
    std::u16string reason_;
    std::u16string out_;
};

struct InputPath {
    std::u16string shown;
    std::filesystem::path path;
    std::optional<std::uint64_t> base;  // path@address: a raw binary there
};

enum class PathUse { Input, Output };

// --- paths ---------------------------------------------------------------------

// The path of a field, or of one line of it (`typed`); nullopt after the
// refusal.
std::optional<InputPath> readPath(Report& rep, Field f, const FieldDecl& decl, PathUse use = PathUse::Input);
std::optional<InputPath> readPath(Report& rep, std::u16string_view typed, Field f, const FieldDecl& decl,
                                  PathUse use = PathUse::Input);
// The same without refusing (what a run would read, before it runs).
std::optional<InputPath> parsePath(std::u16string_view typed);
std::vector<std::u16string_view> pathLines(const Workbench& wb, Field f);
std::uint64_t fileSizeOf(const Workbench& wb, Field f);

// --- formats -------------------------------------------------------------------

// An input format field: "" gives Unknown; nullopt after the refusal.
std::optional<Format> readFormat(Report& rep, Field f, const FieldDecl& decl);

// What an output format field asks for: the format (Unknown when it leaves
// it to the name) and the words after it.
struct OutputFormat {
    Format format = Format::Unknown;
    bool lf = false;         // "lf": LF line ends ("crlf", the default, CR LF)
    bool wideTiTxt = false;  // "wide": TI-TXT addresses past 0xFFFFF
    // UF2: "family=RP2040" or "family=0xE48BFF56", "not-main-flash".
    std::optional<std::uint32_t> uf2Family;
    bool uf2NotMainFlash = false;
    // DfuSe: "vid=", "pid=", "bcd=" (0xFFFF, any, when not given) and
    // "per-range": a target for each address range kept.
    std::optional<std::uint16_t> dfuVendor, dfuProduct, dfuDevice;
    bool dfuPerRange = false;
    bool uf2Words() const { return uf2Family || uf2NotMainFlash; }
    bool dfuWords() const { return dfuVendor || dfuProduct || dfuDevice || dfuPerRange; }
};

// The container settings asked for, into the write options.
void applyContainerWords(WriteOptions& wo, const OutputFormat& asked);

// nullopt after the refusal (a word that is none, or elf).
std::optional<OutputFormat> readOutputFormatField(Report& rep, Field f, const FieldDecl& decl);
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

// The address range and fill byte of a selection (either may be empty);
// nullopt after refusing either. The range's refusal shows `forms`.
std::optional<Selection> readSelection(Report& rep, Field range, const FieldDecl& rangeDecl, Field fill,
                                       const FieldDecl& fillDecl, std::u16string_view forms);

// The ranges kept and the fills of an output, as srec_cat's -crop and -fill
// take them: several ranges, several fills each over its own ranges.
struct Shaping {
    std::optional<std::vector<Range>> keep;
    std::vector<FillRule> fills;
};

std::optional<Shaping> readShaping(Report& rep, Field range, const FieldDecl& rangeDecl, Field fill,
                                   const FieldDecl& fillDecl);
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

std::optional<Output> readOutput(Report& rep, Field path, const FieldDecl& pathDecl, Field format,
                                 const FieldDecl& formatDecl);
WriteOptions writeOptionsFor(const Image& img, const Output& o, const InputPath& out);

}  // namespace korvex::image_fields
