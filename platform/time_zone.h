// Time-zone offsets from the zone data ICU carries (IANA names such as
// "Asia/Shanghai", "Europe/Berlin"), for the items that show local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::platform {

// A zone's offset from UTC at an instant: the whole offset and the part of
// it that is daylight-saving time, in seconds.
struct ZoneOffset {
    std::int32_t total = 0;
    std::int32_t dst = 0;
};

// The zone's name as the zone data spells it ("Asia/Shanghai"), when `id`
// names a zone of the data (case as typed does not matter); empty
// otherwise. Custom ids such as "GMT+8" are not zones of the data.
std::optional<std::string> zoneName(std::string_view id);

// The offset of zone `id` at `posixSeconds` (seconds since 1970-01-01
// 00:00:00 UTC, leap seconds not counted); empty for an unknown zone.
std::optional<ZoneOffset> zoneOffsetAt(std::string_view id, std::int64_t posixSeconds);

// The version of the zone data ("2022e").
std::string zoneDataVersion();

}  // namespace korvex::platform
