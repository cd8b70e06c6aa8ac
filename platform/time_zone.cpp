/*
 * Answers time-zone questions from ICU's data. Both lookups by id first settle its spelling
 * against the system zones, and an id that fails gives an empty result. Nothing is kept between
 * calls, so each one repeats that search.
 */
#include "platform/time_zone.h"

#include <memory>

#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace korvex::platform {
namespace {

// The canonical system id of `id`, or empty. ICU takes ids as typed only
// in their exact case, so an id that fails is looked up again among the
// system zones without regard to case.
std::optional<icu::UnicodeString> canonicalId(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return std::nullopt;
    const icu::UnicodeString typed =
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool system = false;
    icu::TimeZone::getCanonicalID(typed, canonical, system, status);
    // The typed id is returned, not `canonical`, so an alias keeps its own name.
    if (U_SUCCESS(status) && system)
        return typed;
    // ICU calls return at once when status already holds a failure, so it is reset before reuse.
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> all(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_ANY, nullptr, nullptr, status));
    if (U_FAILURE(status) || !all)
        return std::nullopt;
    while (const icu::UnicodeString* next = all->snext(status)) {
        if (U_FAILURE(status))
            return std::nullopt;
        if (next->caseCompare(typed, 0) == 0)
            return *next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> zoneName(std::string_view id)
{
    const std::optional<icu::UnicodeString> found = canonicalId(id);
    if (!found)
        return std::nullopt;
    std::string name;
    found->toUTF8String(name);
    return name;
}

std::optional<ZoneOffset> zoneOffsetAt(std::string_view id, std::int64_t posixSeconds)
{
    const std::optional<icu::UnicodeString> found = canonicalId(id);
    if (!found)
        return std::nullopt;
    // createTimeZone gives an unknown id a GMT-like zone rather than null, so the check above is
    // what rejects it.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(*found));
    if (!zone)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    // UDate counts milliseconds; false means the time is UTC, not local.
    zone->getOffset(static_cast<UDate>(posixSeconds) * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Berlin in summer: raw 3600000 and dst 3600000 give total 7200, dst 3600.
    return ZoneOffset{raw / 1000 + dst / 1000, dst / 1000};
}

std::string zoneDataVersion()
{
    UErrorCode status = U_ZERO_ERROR;
    const char* version = icu::TimeZone::getTZDataVersion(status);
    return U_SUCCESS(status) && version ? version : "";
}

}  // namespace korvex::platform
