#include "rsa/examples.h"

namespace korvex {

// Not made yet: choosing an RSA item leaves these fields empty until then.
const std::u16string_view kRsaExamplePublicKey = u"";
const std::u16string_view kRsaExamplePrivateKey = u"";
const std::u16string_view kRsaExampleCipherP = u"";
const std::u16string_view kRsaExampleCipherQ = u"";

}  // namespace korvex
