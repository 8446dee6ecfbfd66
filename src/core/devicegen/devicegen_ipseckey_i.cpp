// The key of the default test security association: a 16-byte key made of
// one repeated 32-bit pattern. It is test key material for the diagnostics'
// IPsec offload tests, kept in this one place so that it can be changed
// without touching the code that installs it; it is never written to the
// debug log.
#include "devicegen_ops_i.h"

const uint32_t kDefaultIpsecSaKey[KEP_DEFAULT_IPSEC_SA_KEY_WORDS] = {
    0x5A5AA5A5u,
    0x5A5AA5A5u,
    0x5A5AA5A5u,
    0x5A5AA5A5u,
};
