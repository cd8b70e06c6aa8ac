#include "items/rsa/examples.h"

namespace korvex {

// A 1024-bit RSA key pair made for this tool with OpenSSL (public exponent
// 65537; the private key in PKCS#1 form). It protects nothing: it only makes
// the worked examples of the RSA items run. LF line ends, as PEM files
// usually have them: 272 and 887 characters.
const std::u16string_view kRsaExamplePublicKey = u"-----BEGIN PUBLIC KEY-----\n"
                                                 u"MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC0sz6SDAbtA6Q30UC8OuYvojCU\n"
                                                 u"PlNILci/xAyq4TtDr3orvsQaP5y41r/ybqo4f00OC0G8I9s3VDEtxHmocSGlvRDE\n"
                                                 u"QpmSSRfmyKA7AxREVsJ54tei2SYdJqUJdEJdWoHNf5SP19R+zK01aGmesw4iC0dz\n"
                                                 u"d/GDh9VQVBdMrJlqEQIDAQAB\n"
                                                 u"-----END PUBLIC KEY-----\n";

const std::u16string_view kRsaExamplePrivateKey = u"-----BEGIN RSA PRIVATE KEY-----\n"
                                                  u"MIICXAIBAAKBgQC0sz6SDAbtA6Q30UC8OuYvojCUPlNILci/xAyq4TtDr3orvsQa\n"
                                                  u"P5y41r/ybqo4f00OC0G8I9s3VDEtxHmocSGlvRDEQpmSSRfmyKA7AxREVsJ54tei\n"
                                                  u"2SYdJqUJdEJdWoHNf5SP19R+zK01aGmesw4iC0dzd/GDh9VQVBdMrJlqEQIDAQAB\n"
                                                  u"AoGBAJkPGvjqZxNr+jWtcX//A+tlHnDzOefxoBGPJou3rFNw17MmK0VwjHekr4HS\n"
                                                  u"ayzf54z1zABo/s6m6eEygzpCWZR1ZbTTMY2nAtsWvXN9Ynaidg1zztxetlt81+Lt\n"
                                                  u"LnL9wkzEWDTYaTh4ak9q7ICZzZ0VYPcUOUKVTmFTYtEVdN/hAkEA2ZDoCujYEZyX\n"
                                                  u"hCfShUE7W6zxcZXm6YcIYxEPbOTQPj38bm5oZ7l/4E5wplMN2diQjjppzwH/SVzL\n"
                                                  u"/MxdhgC1uwJBANSfIprnI/xzXjOlCc+pjISsUJPz//pOyr30anR9BSP87wfBW2rN\n"
                                                  u"QiJ6soJIPoxVJ17hqwFwryg4Su1thOXb3KMCQBjxzkkB7VQHmi+iyTZSBlY6e+xD\n"
                                                  u"/Zekzcdd+2DG00FvpfObYQkTcZ/sHmpTd3EUrW5BMER1vClTJGg1njtw9WUCQH5Z\n"
                                                  u"ZrYIfyEI6cTk4TSvO5qnz2ZsjAQSCHbjJNO+a2ycZOsF4y5PdWqJ4UR8a/b2r2O5\n"
                                                  u"1OYRMXVEJnp7J4t0oOMCQCZ0tpFfiMrAT5HqFJqKpFVWeXgunS/8yEgburPIc8eV\n"
                                                  u"LQRF/19PSxHZOAnRGgJSK8pQhv/lGzXfsKsQpPW3wSs=\n"
                                                  u"-----END RSA PRIVATE KEY-----\n";

// 31323334 encrypted with the private key (type-1 block), as
// "RSA_1024_私钥加密" prints it; "RSA_1024_公钥解密" recovers 31323334.
const std::u16string_view kRsaExampleCipherP =
    u"Wde9hZjx8dwgVQGbfqAzicCZwybsMyhwSS1z1yBMmBdTY0S7kfwsFNl1tDXM6COl7UHuqzEXQXXXroZu5wD1GaIMnz0R7PVYxcrgiIfbzIJu3NTc8"
    u"r0mf0FPfx0RzhxTV3dbda5PJC4u2Tn4224chGTp7XiOuTnOQcrDjLs1g9I=";

// 31323334 encrypted with the public key (one type-2 block); every run of
// "RSA_1024_公钥加密" prints another ciphertext, since each draws new random
// padding. "RSA_1024_私钥解密" recovers 31323334.
const std::u16string_view kRsaExampleCipherQ =
    u"iJgJ5AvvxfdaEbqcBY3JsoDVQAndgVsbfjK1C5D1DaMeZpOFAjPP1em37+YV9b1L1WSQrXeWZBVkd5myuH6CM7ARp+"
    u"dc6bB3fJRf39SEwQeoIv8tV1+e9lgvkWvAwD3gaXRgh6CXy8S4kc8GwkMjVLZaZHjuitVlN84IK0Ze0ks=";

}  // namespace korvex
