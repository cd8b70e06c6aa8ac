// The CRCs that the file checks compute, as streams: a register fed chunk by
// chunk and read once at the end. The file checks need only this much of a
// CRC engine, so the engine behind it can change without touching them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvex::filecheck {

class CrcStream {
public:
    virtual ~CrcStream() = default;
    virtual void update(const std::uint8_t* data, std::size_t n) = 0;
    // The CRC of everything fed so far; the stream may go on afterwards.
    virtual std::uint64_t value() const = 0;
    virtual int width() const = 0;
};

// CRC-32/ISO-HDLC (the CRC of zlib, PKZIP and Ethernet; check 0xcbf43926).
std::unique_ptr<CrcStream> makeCrc32();
// CRC-32/ISCSI, "CRC-32C" (Castagnoli; check 0xe3069283).
std::unique_ptr<CrcStream> makeCrc32c();

// A model of the CRC catalogue by name (or former name, case ignored).
// nullptr when no model has that name; `canonicalName` then stays as it was.
std::unique_ptr<CrcStream> makeCatalogueCrc(std::string_view name, std::string& canonicalName);

}  // namespace korvex::filecheck
