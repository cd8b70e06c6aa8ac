// Example values of the key and certificate items, so that "StartCalc"
// shows a worked example at once: an SM2 self-signed certificate, its key
// (a demonstration key, made for these examples and used nowhere else), an
// SM2 signature by it of "abc", and the RFC 6979 and RFC 8032 keys and
// messages the signature items start from.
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

// RFC 6979, appendix A.2.5: the P-256 private key x and the message "sample".
inline constexpr std::u16string_view kRfc6979P256PrivateKey =
    u"C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";
inline constexpr std::u16string_view kRfc6979SampleMessage = u"73616D706C65";

// RFC 8032, section 7.1, TEST 2: the secret key and the one-byte message.
inline constexpr std::u16string_view kRfc8032Test2Secret =
    u"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
inline constexpr std::u16string_view kRfc8032Test2Message = u"72";

}  // namespace korvex
