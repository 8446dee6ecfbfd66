// The emulators' AES-128 and GCM on published test values: the AES
// standard's example block, and the GCM definition's test cases 1 to 4
// (the zero key with no text and with one zero block, then the 64-byte
// text without and the 60-byte text with additional data); a changed
// byte of text, data or tag fails the check and leaves the text alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw_gcm.h"

namespace {

std::vector<uint8_t> Hex(const std::string &Text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < Text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(Text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(SimFwGcm, AesEncryptsTheStandardsExampleBlock)
{
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    SimFwAes128 aes;
    SimFwAes128Expand(key.data(), &aes);
    uint8_t out[16] = {};
    SimFwAes128EncryptBlock(aes, plain.data(), out);
    EXPECT_EQ(Hex("69c4e0d86a7b0430d8cdb78070b4c55a"), std::vector<uint8_t>(out, out + 16));
}

struct Case {
    const char *Name, *Key, *Iv, *Aad, *Plain, *Cipher, *Tag;
};
const char kCase3Plain[] = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                           "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
const char kCase3Cipher[] = "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
                            "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985";
const Case kCases[] = {
    {"case 1", "00000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"case 2", "00000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf"},
    {"case 3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "", kCase3Plain, kCase3Cipher,
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
};

TEST(SimFwGcm, SealAndOpenGiveThePublishedCiphertextsAndTags)
{
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    // Case 4: case 3's key, IV and text cut to 60 bytes, with 20 bytes of additional data.
    const std::string plain4 = std::string(kCase3Plain).substr(0, 120);
    const std::string cipher4 = std::string(kCase3Cipher).substr(0, 120);
    cases.push_back({"case 4", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
                     "feedfacedeadbeeffeedfacedeadbeefabaddad2", plain4.c_str(), cipher4.c_str(),
                     "5bc94fbc3221a5db94fae95ae7121a47"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> key = Hex(c.Key), iv = Hex(c.Iv), aad = Hex(c.Aad), plain = Hex(c.Plain);
        std::vector<uint8_t> text = plain;
        uint8_t tag[SIM_FW_GCM_TAG_BYTES] = {};
        SimFwGcmSeal(key.data(), iv.data(), aad.data(), aad.size(), text.data(), text.size(), tag);
        EXPECT_EQ(Hex(c.Cipher), text);
        EXPECT_EQ(Hex(c.Tag), std::vector<uint8_t>(tag, tag + SIM_FW_GCM_TAG_BYTES));
        ASSERT_TRUE(SimFwGcmOpen(key.data(), iv.data(), aad.data(), aad.size(), text.data(), text.size(), tag));
        EXPECT_EQ(plain, text);

        // Any changed byte fails the check; the text stays as it came.
        SimFwGcmSeal(key.data(), iv.data(), aad.data(), aad.size(), text.data(), text.size(), tag);
        const std::vector<uint8_t> sealed = text;
        tag[SIM_FW_GCM_TAG_BYTES - 1] ^= 1;
        EXPECT_FALSE(SimFwGcmOpen(key.data(), iv.data(), aad.data(), aad.size(), text.data(), text.size(), tag));
        tag[SIM_FW_GCM_TAG_BYTES - 1] ^= 1;
        if (!text.empty()) {
            text[0] ^= 0x80;
            EXPECT_FALSE(SimFwGcmOpen(key.data(), iv.data(), aad.data(), aad.size(), text.data(), text.size(), tag));
            EXPECT_EQ(sealed[0] ^ 0x80, text[0]);
            text[0] ^= 0x80;
        }
        if (!aad.empty()) {
            std::vector<uint8_t> changed = aad;
            changed[1] ^= 1;
            EXPECT_FALSE(
                SimFwGcmOpen(key.data(), iv.data(), changed.data(), changed.size(), text.data(), text.size(), tag));
        }
        EXPECT_EQ(sealed, text);
    }
}

} // namespace
