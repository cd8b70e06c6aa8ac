// The file checks' CRCs through the parametric CRC engine (crc/): any
// catalogued model, carry-less multiplication where the processor has it.
#include "algo/filecheck/crc_streams.h"

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"

namespace korvex::filecheck {
namespace {

// The engine is immutable once built: one per model serves every stream.
class EngineStream : public CrcStream {
public:
    explicit EngineStream(const crc::Engine& engine) : engine_(engine), reg_(engine.start()) {}
    void update(const std::uint8_t* data, std::size_t n) override { reg_ = engine_.update(reg_, data, n); }
    std::uint64_t value() const override { return engine_.finish(reg_); }
    int width() const override { return engine_.model().width; }

private:
    const crc::Engine& engine_;
    std::uint64_t reg_;
};

// Same as above but owning its engine, for a model chosen by name.
class OwnedEngineStream : public CrcStream {
public:
    explicit OwnedEngineStream(const crc::Model& model) : engine_(model), stream_(engine_) {}
    void update(const std::uint8_t* data, std::size_t n) override { stream_.update(data, n); }
    std::uint64_t value() const override { return stream_.value(); }
    int width() const override { return stream_.width(); }

private:
    crc::Engine engine_;
    EngineStream stream_;
};

const crc::Engine& namedEngine(const char* name)
{
    return *new crc::Engine(crc::findCatalogueModel(name)->model);
}

}  // namespace

std::unique_ptr<CrcStream> makeCrc32()
{
    static const crc::Engine& engine = namedEngine("CRC-32/ISO-HDLC");
    return std::make_unique<EngineStream>(engine);
}

std::unique_ptr<CrcStream> makeCrc32c()
{
    static const crc::Engine& engine = namedEngine("CRC-32/ISCSI");
    return std::make_unique<EngineStream>(engine);
}

std::unique_ptr<CrcStream> makeCatalogueCrc(std::string_view name, std::string& canonicalName)
{
    const crc::CatalogueModel* m = crc::findCatalogueModel(name);
    if (!m || !m->supported)
        return nullptr;
    canonicalName = std::string(m->row->name);
    return std::make_unique<OwnedEngineStream>(m->model);
}

}  // namespace korvex::filecheck
