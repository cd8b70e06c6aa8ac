// The file an image is read from: opened through the one file opener
// (regular files only, the type checked on the open descriptor) and read at
// offsets as the readers ask.
#include <cstdint>
#include <system_error>
#include <utility>

#include "algo/image/image_read_common.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"

namespace korvex::image {
namespace {

using namespace read_internal;

class FileSource : public Source {
public:
    explicit FileSource(platform::ReadOnlyFile file) : file_(std::move(file)) {}
    std::uint64_t size() const override { return file_.size(); }
    long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int& error) override
    {
        return file_.readAt(offset, out, n, error);
    }

private:
    platform::ReadOnlyFile file_;
};

}  // namespace

ReadResult readImageFile(const std::filesystem::path& path, const ReadOptions& options)
{
    platform::ReadOnlyFile file(path);
    if (!file.isOpen()) {
        ReadResult r;
        r.status = ReadResult::Status::OpenFailed;
        r.refusal = file.refusal();
        r.error = file.error();
        r.reason = platform::refusalReason(file.refusal(), file.error());
        return r;
    }
    FileSource src(std::move(file));
    std::uint8_t head[kDetectHead];
    int err = 0;
    const long long h = src.readAt(0, head, sizeof head, err);
    if (h < 0) {
        ReadResult r;
        r.status = ReadResult::Status::OpenFailed;
        r.reason = std::generic_category().message(err);
        return r;
    }
    return readFrom(src, head, static_cast<std::size_t>(h), options);
}

}  // namespace korvex::image
