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

// A demonstration RSA-2048 key (made for these examples and used nowhere
// else), its public half, and an RSASSA-PSS signature by it of "abc"
// (SHA-256, MGF1-SHA-256, 32-byte salt) made by OpenSSL.
inline constexpr std::u16string_view kRsaExampleKeyPem =
    u"-----BEGIN PRIVATE KEY-----\r\n"
    u"MIIEvwIBADANBgkqhkiG9w0BAQEFAASCBKkwggSlAgEAAoIBAQCb7lrEjB23r2ID\r\n"
    u"04j15hAkUq54l7SyfytxiFhnUtBwH1yTed191F3YCm9bF7IyJJofZQp+AmWyhFhM\r\n"
    u"Vkps2kfQHlZFFdo4flwYfelo4KLrz00xPJuYk/TGZqsJ3JU1NjMmRN9PZit/rPSp\r\n"
    u"pWFavUa2RVFp2R2y8ZENok1vzI/CFEg+B+PdXy3HsOS+Vm4NwLSP9RG4k65TPGWr\r\n"
    u"9auXvudGahfW3HdnLwqPUt+GROLju0XLIrnN2/vK2hlQVdUKwE6Oac34FO6TLaxR\r\n"
    u"za/qOaX2ersImFZV5jTApQ79JkSJ1NucF6KT1AXR818+AGIjZflwxyXLfsDcp4y5\r\n"
    u"eWRFua0tAgMBAAECggEAB/Nyteh2IHZlL1BDQNSjGJMNufD0YhCpeK/M4DHhFoKG\r\n"
    u"4C87281vHpPDo1e1OqjSogyvKQc6w8xLS1MwFtZXiJVvbTTkzHInBImxE+u2awNG\r\n"
    u"Sp8uSOysc8xq5sUUZ6L0nzwuTdhmGevKCvd3nB6gIy2sLdNIGCaIsLMIs01xPCJj\r\n"
    u"v3VX6tiNWYJsQhO0JeTDzKVmPincsw7aprlt0NwUxqN+rfk8u21z8MrOhhONvzcv\r\n"
    u"JLOorFVP4BpxWMTJpxFJpBAAfvqED6rhXKwekV9woLDIeowughpOLTvYZ/JLEXmO\r\n"
    u"zpxomgy0xLuxp83Llt/ku5fOPo+VFZFGKVOgvOtC2QKBgQDId8pi0yXf13K9JCBL\r\n"
    u"aFOZiYkTgc6RzB/J+AkDpPgaj6yguOSQvC8K8wOwcb2PGraXcAZQUrMOFFOTcWFU\r\n"
    u"hQGfP7LUgnO2P62lMZobQmIBDTzlHb29pbNnmjcHWfR0z9DllsP74WPj02fuyXni\r\n"
    u"pgMD4F/BXi9TsrRel1NY8Bb/ZQKBgQDHIDoQ+BvVkM71e4iQ4CbcmPlhAy/CHnaM\r\n"
    u"JUvHeA+L3mHlZQb+9XKJD/J3O77I6ko7Q2WyH7ZAb3e4+G+E4YYr5n/tmyqD3YfN\r\n"
    u"F597VndoOowOnoW2S0iX+27EGwfA2CtuG5pN7q9FQdPIl1jKjRyC4pSkFAAR7uDC\r\n"
    u"CKeejLJOKQKBgQCZ0gkSYXArXNbmuMSq9+dF5ZmvxSerCdTOlardCAVz5BCS1qxT\r\n"
    u"PoJeRW/sQKoyF05JzySZF4va3s/uT85eGxzOhAMFOv/stNnZ6sCT8BDhO7YhG/wO\r\n"
    u"fAm4EkXtNyHzS86/jDrfl+ec1gdm22PR/I5NuCnhZxKrh3ENL9I9aSRMXQKBgQCx\r\n"
    u"nHUunZ92Juvy2nU9hDIloe0OMyFuLG3hI4MsMFLtlzYKvso2sAexaaAD6i6KVzBP\r\n"
    u"HBahgte1MbfALRiLlf1vOvHwpe6OIBL5RJDkGoP3XAGBKLRrnUrrBUIPeWy4/hf+\r\n"
    u"5nAEA1oilEyrJxPz11oPBLtAfvZxCHlBmSaprSV9wQKBgQCbFkht1JRuZ9nTSFHx\r\n"
    u"4jPrFsRoDLJsGCnuagoyl7aFSqEeZHiC5kUv/Pd+9sCI+3kou+NmRIGAIHINuAOF\r\n"
    u"z7tqHrfL5q8x2oAsTvgf6Mz2PNdCY5MSE8dIs0Fqrt2jdB3r5twK/vwedq3RpjG2\r\n"
    u"M4QgErAASA27sl2mCXvGkfs2vw==\r\n"
    u"-----END PRIVATE KEY-----";

inline constexpr std::u16string_view kRsaExamplePublicKeyPem =
    u"-----BEGIN PUBLIC KEY-----\r\n"
    u"MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAm+5axIwdt69iA9OI9eYQ\r\n"
    u"JFKueJe0sn8rcYhYZ1LQcB9ck3ndfdRd2ApvWxeyMiSaH2UKfgJlsoRYTFZKbNpH\r\n"
    u"0B5WRRXaOH5cGH3paOCi689NMTybmJP0xmarCdyVNTYzJkTfT2Yrf6z0qaVhWr1G\r\n"
    u"tkVRadkdsvGRDaJNb8yPwhRIPgfj3V8tx7DkvlZuDcC0j/URuJOuUzxlq/Wrl77n\r\n"
    u"RmoX1tx3Zy8Kj1LfhkTi47tFyyK5zdv7ytoZUFXVCsBOjmnN+BTuky2sUc2v6jml\r\n"
    u"9nq7CJhWVeY0wKUO/SZEidTbnBeik9QF0fNfPgBiI2X5cMcly37A3KeMuXlkRbmt\r\n"
    u"LQIDAQAB\r\n"
    u"-----END PUBLIC KEY-----";

inline constexpr std::u16string_view kRsaExamplePssSignature =
    u"7b5be4f1894a5ec777b3b88bb713c47234ab29fdf73c125e034c9d544e8bd66911bbb4a7165f787c45454dab471b3ce04a218048c0635d92a"
    u"c02b9ba453d45f5"
    u"127c8d0cb0a82d5f62820b8bcef58523de4211364f3178c2e7c09cbbf12e0f5855825a7db9ef50816ee4051669d8a160bda0c5a2e9ae2a974"
    u"d6e625c8004095c"
    u"3229a96c5aef4f8e1b99f7005d687798f0ef16fa7d5bc493abd49f18f3ba2f28f4d809f003b05000b10b49dd30cfece29eb8395f42d778219"
    u"a4898665869e905"
    u"24b1d41efad5a884988efbbcbf92927538e38516364f32dd87b4a810bab6f78f78fee1be35cedd8255c8511483d265095809c241006faa0a7"
    u"a948bec58b79661";

// RFC 7748 6.1: Alice's private key and Bob's public key; their shared K.
inline constexpr std::u16string_view kRfc7748AlicePrivate =
    u"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a";
inline constexpr std::u16string_view kRfc7748BobPublic =
    u"de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f";

// RFC 5903 8.1 (the 256-bit random ECP group): the initiator's private key i
// and the responder's public key gr = (grx, gry).
inline constexpr std::u16string_view kRfc5903P256InitiatorPrivate =
    u"c88f01f510d9ac3f70a292daa2316de544e9aab8afe84049c62a9c57862d1433";
inline constexpr std::u16string_view kRfc5903P256ResponderPublic =
    u"d12dfb5289c8d4f81208b70270398c342296970a0bccb74c736fc7554494bf63"
    u"56fbf3ca366cc23e8157854c13c58d6aac23f046ada30f8353e74f33039872ab";

}  // namespace korvex
