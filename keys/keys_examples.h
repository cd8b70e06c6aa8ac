// Example values of the key and certificate items, so that "StartCalc"
// shows a worked example at once: an SM2 self-signed certificate, its key
// (a demonstration key, made for these examples and used nowhere else) and
// an SM2 signature by it of "abc" under the ID "1234567812345678".
#pragma once

#include <string_view>

namespace korvex {

inline constexpr std::u16string_view kSm2ExampleCertificatePem =
    u"-----BEGIN CERTIFICATE-----\r\n"
    u"MIIB3DCCAYGgAwIBAgIUC5eNklG/5N8oNC++1mYyADCqVeMwCgYIKoEcz1UBg3Uw\r\n"
    u"OzELMAkGA1UEBhMCQ04xDzANBgNVBAoMBktvcnZleDEbMBkGA1UEAwwSS29ydmV4\r\n"
    u"IFNNMiBleGFtcGxlMB4XDTI2MTIxNTIwMDQwNVoXDTM2MTIxMjIwMDQwNVowOzEL\r\n"
    u"MAkGA1UEBhMCQ04xDzANBgNVBAoMBktvcnZleDEbMBkGA1UEAwwSS29ydmV4IFNN\r\n"
    u"MiBleGFtcGxlMFkwEwYHKoZIzj0CAQYIKoEcz1UBgi0DQgAEaD1194AjiMpL24s0\r\n"
    u"5ffPsocophBf15HlAOHi7Lg4+Vu+aF+rDxwRKu9H5EAHlXbgndKnVBhFhBt71RI2\r\n"
    u"OeW/26NjMGEwHQYDVR0OBBYEFCn8UJ5pZ6RVFcTxsJbn7rTYXQO/MB8GA1UdIwQY\r\n"
    u"MBaAFCn8UJ5pZ6RVFcTxsJbn7rTYXQO/MA8GA1UdEwEB/wQFMAMBAf8wDgYDVR0P\r\n"
    u"AQH/BAQDAgeAMAoGCCqBHM9VAYN1A0kAMEYCIQDd4DXhgzCoa8l52AHdFv1FBL5W\r\n"
    u"GB8KC0tVBVYlQHZTEwIhAOtJj33XidUfvndzhjFl3CgQy4pu9/WUB58lRYtfsVGl\r\n"
    u"-----END CERTIFICATE-----";

inline constexpr std::u16string_view kSm2ExampleKeyPem =
    u"-----BEGIN PRIVATE KEY-----\r\n"
    u"MIGHAgEAMBMGByqGSM49AgEGCCqBHM9VAYItBG0wawIBAQQgxYqsKZE41J3ay3KP\r\n"
    u"IVuccPzehRWJ9dVy/DRWHWMgHtuhRANCAARoPXX3gCOIykvbizTl98+yhyimEF/X\r\n"
    u"keUA4eLsuDj5W75oX6sPHBEq70fkQAeVduCd0qdUGEWEG3vVEjY55b/b\r\n"
    u"-----END PRIVATE KEY-----";

inline constexpr std::u16string_view kSm2ExampleSignatureDer =
    u"30450220484e181a77d133f18dad7a582d8fd6d3a8e30e00ccb57ac922f0dc6f9f53bf49022100d1cd0757b90bf503ba6eb35c"
    u"736d1d862a419d77144930960a627a4c0ebd023c";

}  // namespace korvex
