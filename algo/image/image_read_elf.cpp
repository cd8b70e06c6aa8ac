// The ELF reader: 32- and 64-bit files of either byte order, by sections or,
// without section headers, by PT_LOAD segments.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

std::uint64_t field(const std::uint8_t* p, int n, bool little)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint64_t{p[little ? i : n - 1 - i]} << (8 * i);
    return v;
}

struct ProgramHeader {
    std::uint32_t type = 0;
    std::uint64_t offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0;
};

constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint32_t kPtTls = 7;
constexpr std::uint32_t kShtNull = 0;
constexpr std::uint32_t kShtStrtab = 3;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint64_t kShfAlloc = 0x2;
constexpr std::uint64_t kShfTls = 0x400;

// A section name as shown: printable ASCII kept, anything else '?', long
// names cut.
std::string shownName(std::string_view n)
{
    constexpr std::size_t kMax = 64;
    std::string s;
    for (std::size_t i = 0; i < n.size() && i < kMax; ++i)
        s.push_back(n[i] >= 0x20 && n[i] < 0x7f ? n[i] : '?');
    if (n.size() > kMax)
        s += "...";
    return s;
}

class ElfReader {
public:
    ElfReader(Source& src, ReadResult& res, const ReadOptions& o) : src_(src), res_(res), o_(o), r_(res, 0) {}

    // ELF (System V ABI, generic ABI 4.1). What a programmer gets is what
    // the linker put in sections: every allocated section with contents
    // (SHF_ALLOC, not SHT_NOBITS, not empty) at its load address. Bytes of a
    // PT_LOAD segment outside them (the ELF and program headers of a file
    // linked with large pages, alignment padding) are not the program's and
    // stay gaps. Only a file without section headers is read by segments.
    void run()
    {
        if (!header())
            return;
        if (type_ == 1) {  // ET_REL
            r_.error(0, "ELF header: a relocatable object (ET_REL): its sections have no addresses yet; link it first");
            return;
        }
        if (!programHeaders())
            return;
        res_.image.entry = entry_;
        if (shoff_ == 0 && shnum_ == 0)
            segments();
        else
            sections();
        if (!r_.stopped() && res_.status == ReadResult::Status::Ok) {
            std::optional<std::uint64_t> e = res_.image.entry;
            res_.image = r_.builder().finish();
            res_.image.entry = e;
        }
    }

private:
    std::uint64_t get(const std::uint8_t* p, int n) const { return field(p, n, little_); }

    bool header()
    {
        std::uint8_t h[64] = {};
        int err = 0;
        const long long got = src_.readAt(0, h, sizeof h, err);
        if (got < 16 || h[0] != 0x7f || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') {
            r_.error(0, "ELF header: not an ELF file");
            return false;
        }
        is64_ = h[4] == 2;
        little_ = h[5] == 1;
        if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) {
            r_.error(0, printf8("ELF header: unknown class %u or byte order %u", h[4], h[5]));
            return false;
        }
        if (got < (is64_ ? 64 : 52)) {
            r_.error(0, "ELF header: the file ends inside the header");
            return false;
        }
        type_ = static_cast<unsigned>(get(h + 16, 2));
        entry_ = is64_ ? get(h + 24, 8) : get(h + 24, 4);
        phoff_ = is64_ ? get(h + 32, 8) : get(h + 28, 4);
        shoff_ = is64_ ? get(h + 40, 8) : get(h + 32, 4);
        phentsize_ = static_cast<unsigned>(get(h + (is64_ ? 54 : 42), 2));
        phnum_ = static_cast<unsigned>(get(h + (is64_ ? 56 : 44), 2));
        shentsize_ = static_cast<unsigned>(get(h + (is64_ ? 58 : 46), 2));
        shnum_ = get(h + (is64_ ? 60 : 48), 2);
        shstrndx_ = get(h + (is64_ ? 62 : 50), 2);
        limit_ = is64_ ? UINT64_MAX : kAddressSpace32;
        return true;
    }

    bool programHeaders()
    {
        const unsigned need = is64_ ? 56 : 32;
        if (phnum_ == 0xffff) {
            r_.error(0, "ELF header: more than 65534 program headers");
            return false;
        }
        if (phnum_ > 0 && phentsize_ < need) {
            r_.error(0, printf8("ELF header: program header size %u, at least %u expected", phentsize_, need));
            return false;
        }
        ph_.reserve(phnum_);
        for (unsigned i = 0; i < phnum_; ++i) {
            const std::uint64_t at = phoff_ + std::uint64_t{i} * phentsize_;
            std::uint8_t p[56] = {};
            int err = 0;
            if (phoff_ > src_.size() || at + need > src_.size() || src_.readAt(at, p, need, err) != need) {
                r_.error(0, printf8("ELF program header %u: beyond the end of the file", i));
                return false;
            }
            ProgramHeader h;
            h.type = static_cast<std::uint32_t>(get(p, 4));
            h.offset = is64_ ? get(p + 8, 8) : get(p + 4, 4);
            h.vaddr = is64_ ? get(p + 16, 8) : get(p + 8, 4);
            h.paddr = is64_ ? get(p + 24, 8) : get(p + 12, 4);
            h.filesz = is64_ ? get(p + 32, 8) : get(p + 16, 4);
            h.memsz = is64_ ? get(p + 40, 8) : get(p + 20, 4);
            ph_.push_back(h);
        }
        return true;
    }

    // Bytes of the file put at `address`; what goes wrong with them (an
    // overlap) is told as `what`'s.
    bool load(std::uint64_t offset, std::uint64_t n, std::uint64_t address, const std::string& what)
    {
        if (n > kMaxDataBytes || r_.builder().dataBytes() + n > kMaxDataBytes) {
            res_.status = ReadResult::Status::TooMuchData;
            return false;
        }
        if (offset > src_.size() || n > src_.size() - offset) {
            r_.error(0, what + printf8(": its %" PRIu64 " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                       n, offset));
            return true;
        }
        if (address >= limit_ || n > limit_ - address) {
            r_.error(0, what + printf8(": address overflow: %" PRIu64 " bytes at 0x%" PRIX64, n, address));
            return true;
        }
        const std::size_t before = res_.diagnostics.size();
        if (!copyBytes(src_, offset, n, address, r_, res_, o_, done_, limit_))
            return false;
        for (std::size_t k = before; k < res_.diagnostics.size(); ++k)
            res_.diagnostics[k].text = what + ": " + res_.diagnostics[k].text;
        return true;
    }

    // The file bytes of each PT_LOAD program header at its physical address;
    // the rest of a segment (p_memsz beyond p_filesz) is zeroed at run time
    // and holds nothing to program.
    void segments()
    {
        for (unsigned i = 0; i < ph_.size() && !r_.stopped(); ++i) {
            const ProgramHeader& h = ph_[i];
            if (h.type != kPtLoad || h.filesz == 0)
                continue;
            ++res_.recordCounts[0];
            if (!load(h.offset, h.filesz, h.paddr, printf8("ELF program header %u", i)))
                return;
        }
    }

    // The load address of an allocated section with contents, as the GNU
    // tools give it: within the segment whose file bytes and addresses hold
    // it, at the segment's physical address plus the section's place in the
    // segment's file bytes (a segment may pack sections of several run
    // addresses one after the other); else, and when every p_paddr is 0 (some
    // linkers leave them so), its own address.
    std::uint64_t loadAddress(std::uint64_t flags, std::uint64_t addr, std::uint64_t offset, std::uint64_t size) const
    {
        bool anyPaddr = false;
        for (const ProgramHeader& h : ph_)
            anyPaddr |= h.paddr != 0;
        if (!anyPaddr)
            return addr;
        const std::uint32_t want = (flags & kShfTls) ? kPtTls : kPtLoad;
        for (const ProgramHeader& h : ph_) {
            if (h.type != want || offset < h.offset || addr < h.vaddr)
                continue;
            const std::uint64_t inFile = offset - h.offset, inMemory = addr - h.vaddr;
            if (inFile <= h.filesz && size <= h.filesz - inFile && inMemory <= h.memsz && size <= h.memsz - inMemory)
                return h.paddr + inFile;
        }
        return addr;
    }

    struct SectionHeader {
        std::uint64_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0;
    };

    bool sectionHeader(std::uint64_t i, SectionHeader& s)
    {
        const unsigned need = is64_ ? 64 : 40;
        // The table is read in blocks: a file may have many thousands. An
        // entry larger than a block is read alone (only its first bytes mean
        // anything).
        const std::uint64_t perBlock = std::max<std::uint64_t>(1, sizeof block_ / shentsize_);
        const std::uint64_t first = i / perBlock * perBlock;
        if (!blockValid_ || first != blockFirst_) {
            const std::uint64_t n =
                perBlock == 1 ? need : std::min<std::uint64_t>(perBlock, count_ - first) * shentsize_;
            int err = 0;
            if (src_.readAt(shoff_ + first * shentsize_, block_, static_cast<std::size_t>(n), err) !=
                static_cast<long long>(n)) {
                res_.status = ReadResult::Status::OpenFailed;
                res_.reason = printf8("read error at byte %" PRIu64, shoff_ + first * shentsize_);
                return false;
            }
            blockFirst_ = first;
            blockValid_ = true;
        }
        const std::uint8_t* p = block_ + (i - first) * shentsize_;
        s.name = get(p, 4);
        s.type = get(p + 4, 4);
        s.flags = is64_ ? get(p + 8, 8) : get(p + 8, 4);
        s.addr = is64_ ? get(p + 16, 8) : get(p + 12, 4);
        s.offset = is64_ ? get(p + 24, 8) : get(p + 16, 4);
        s.size = is64_ ? get(p + 32, 8) : get(p + 20, 4);
        s.link = is64_ ? get(p + 40, 4) : get(p + 24, 4);
        return true;
    }

    // Faults of the section header table refuse the file: its sections
    // cannot be trusted, and its segments hold bytes no section does.
    void sections()
    {
        const unsigned need = is64_ ? 64 : 40;
        if (shoff_ == 0) {
            r_.error(0, printf8("ELF header: %" PRIu64 " section headers at file offset 0", shnum_));
            return;
        }
        if (shentsize_ < need) {
            r_.error(0, printf8("ELF header: section header size %u, at least %u expected", shentsize_, need));
            return;
        }
        if (shoff_ > src_.size() || src_.size() - shoff_ < shentsize_) {
            r_.error(0, printf8("ELF header: the section headers at file offset 0x%" PRIX64 " pass the end of the file",
                                shoff_));
            return;
        }
        count_ = 1;
        SectionHeader zero;
        if (!sectionHeader(0, zero))
            return;
        // More than 0xff00 sections: the count and the name table's index
        // are kept in section 0 (generic ABI, "Extended Section Indexes").
        count_ = shnum_ != 0 ? shnum_ : zero.size;
        if (shstrndx_ == 0xffff)
            shstrndx_ = zero.link;
        blockValid_ = false;
        if (count_ == 0) {
            r_.error(0, "ELF header: section headers without a count");
            return;
        }
        if (count_ > (src_.size() - shoff_) / shentsize_) {
            r_.error(0, printf8("ELF header: %" PRIu64 " section headers of %u bytes at file offset 0x%" PRIX64
                                " pass the end of the file",
                                count_, shentsize_, shoff_));
            return;
        }
        std::string names;
        bool haveNames = false;
        if (shstrndx_ != 0) {
            if (shstrndx_ >= count_) {
                r_.error(0, printf8("ELF header: section name table %" PRIu64 ", but the file has %" PRIu64 " sections",
                                    shstrndx_, count_));
                return;
            }
            SectionHeader t;
            if (!sectionHeader(shstrndx_, t))
                return;
            if (t.type != kShtStrtab) {
                r_.error(0, printf8("ELF section %" PRIu64 ": the section name table is of type %" PRIu64
                                    ", not SHT_STRTAB",
                                    shstrndx_, t.type));
                return;
            }
            if (t.offset > src_.size() || t.size > src_.size() - t.offset || t.size > kMaxDataBytes) {
                r_.error(0, printf8("ELF section %" PRIu64 ": the section name table's %" PRIu64
                                    " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                    shstrndx_, t.size, t.offset));
                return;
            }
            names.resize(static_cast<std::size_t>(t.size));
            int err = 0;
            if (t.size > 0 && src_.readAt(t.offset, reinterpret_cast<std::uint8_t*>(names.data()), names.size(), err) !=
                                  static_cast<long long>(names.size())) {
                res_.status = ReadResult::Status::OpenFailed;
                res_.reason = printf8("read error at byte %" PRIu64, t.offset);
                return;
            }
            haveNames = true;
        }
        for (std::uint64_t i = 1; i < count_ && !r_.stopped(); ++i) {
            SectionHeader s;
            if (!sectionHeader(i, s))
                return;
            std::string name;
            if (haveNames) {
                if (s.name >= names.size()) {
                    r_.error(0, printf8("ELF section %" PRIu64 ": name at 0x%" PRIX64
                                        " outside the section name table of %zu bytes",
                                        i, s.name, names.size()));
                    continue;
                }
                const std::size_t from = static_cast<std::size_t>(s.name);
                const std::size_t end = names.find('\0', from);
                if (end == std::string::npos) {
                    r_.error(
                        0, printf8("ELF section %" PRIu64 ": its name runs past the end of the section name table", i));
                    continue;
                }
                name = shownName(std::string_view(names).substr(from, end - from));
            }
            const std::string what = printf8("ELF section %" PRIu64, i) + (name.empty() ? "" : " (" + name + ")");
            const bool contents = s.type != kShtNull && s.type != kShtNobits && s.size > 0;
            if (contents && (s.offset > src_.size() || s.size > src_.size() - s.offset)) {
                r_.error(0,
                         what + printf8(": its %" PRIu64 " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                        s.size, s.offset));
                continue;
            }
            if (!contents || !(s.flags & kShfAlloc))
                continue;
            const std::uint64_t lma = loadAddress(s.flags, s.addr, s.offset, s.size);
            ++res_.recordCounts[1];
            if (res_.sections.size() < kMaxListedSections)
                res_.sections.push_back({name, lma, s.addr, s.size});
            if (!load(s.offset, s.size, lma, what))
                return;
        }
        for (const ProgramHeader& h : ph_)
            if (h.type == kPtLoad && h.filesz > 0)
                ++res_.recordCounts[0];
    }

    Source& src_;
    ReadResult& res_;
    const ReadOptions& o_;
    NoLines r_;
    bool is64_ = false, little_ = true;
    unsigned type_ = 0, phentsize_ = 0, phnum_ = 0, shentsize_ = 0;
    std::uint64_t entry_ = 0, phoff_ = 0, shoff_ = 0, shnum_ = 0, shstrndx_ = 0, limit_ = 0;
    std::uint64_t count_ = 0;
    std::vector<ProgramHeader> ph_;
    std::uint64_t done_ = 0;  // bytes copied, for the progress
    std::uint8_t block_[16384];
    std::uint64_t blockFirst_ = 0;
    bool blockValid_ = false;
};

}  // namespace

void readElf(Source& src, ReadResult& res, const ReadOptions& o)
{
    ElfReader(src, res, o).run();
}

}  // namespace korvex::image::read_internal
