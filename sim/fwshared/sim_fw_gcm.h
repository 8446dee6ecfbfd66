// AES-128 and its Galois/Counter mode with a 96-bit IV and a 16-byte tag,
// the cipher of the emulated MAC security and IPsec offloads. GMAC (an
// integrity check without encryption) is the mode with no text.
#pragma once

#include <cstddef>
#include <cstdint>

#define SIM_FW_AES_KEY_BYTES 16u
#define SIM_FW_GCM_IV_BYTES 12u
#define SIM_FW_GCM_TAG_BYTES 16u

// The expanded key of AES-128 (eleven round keys).
struct SimFwAes128 {
    uint8_t roundKeys[176];
};
void SimFwAes128Expand(const uint8_t *key, SimFwAes128 *aes);
// A key from the four 32-bit words of key registers, each word's bytes in
// little-endian order.
void SimFwAesKeyFromWords(const uint32_t *words, uint8_t *key);
// Encrypts one 16-byte block.
void SimFwAes128EncryptBlock(const SimFwAes128 &aes, const uint8_t *in, uint8_t *out);

// Encrypts text in place (authenticated with the additional data) and
// writes the tag.
void SimFwGcmSeal(const uint8_t *key, const uint8_t *iv, const uint8_t *aad, size_t aadLength, uint8_t *text,
                  size_t textLength, uint8_t *tag);
// Checks the tag of the additional data and the encrypted text; when it
// matches the text is decrypted in place and true returned, otherwise the
// text is left as it is.
bool SimFwGcmOpen(const uint8_t *key, const uint8_t *iv, const uint8_t *aad, size_t aadLength, uint8_t *text,
                  size_t textLength, const uint8_t *tag);
