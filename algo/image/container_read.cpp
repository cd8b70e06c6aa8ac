// Reading a bootloader container: its bytes go into the image as they are
// flashed (at the base address), and its structure is checked over them.
#include <cstdint>
#include <span>
#include <string>

#include "algo/image/container_esp.h"
#include "algo/image/container_mcuboot.h"
#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {

Format detectContainer(const std::uint8_t* head, std::size_t n)
{
    if (looksLikeMcuboot(head, n))
        return Format::McuBoot;
    if (looksLikeEspImage(head, n))
        return Format::EspApp;
    return Format::Unknown;
}

void readContainer(Source& src, ReadResult& res, const ReadOptions& o)
{
    readBinary(src, res, o);
    if (res.status != ReadResult::Status::Ok)
        return;
    std::span<const std::uint8_t> bytes;
    if (res.image.segmentCount() == 1) {
        const Segment s = res.image.segment(0);
        bytes = {s.data, static_cast<std::size_t>(s.size)};
    }
    ContainerCheck c = res.format == Format::McuBoot ? checkMcuboot(bytes) : checkEspImage(bytes);
    res.container = std::move(c.lines);
    auto keep = [&res](const std::string& text, bool error) {
        (error ? res.errors : res.notes) += 1;
        if (res.diagnostics.size() < kMaxDiagnostics)
            res.diagnostics.push_back({0, error, text});
    };
    for (const std::string& e : c.errors)
        keep(e, true);
    for (const std::string& n : c.notes)
        keep(n, false);
}

}  // namespace korvex::image::read_internal
