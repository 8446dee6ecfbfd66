// The firmware's account of a bank's writes: a bank whose flash holds what
// the writes carried passes, one whose flash differs in a single bit fails,
// and a bank without an account (written by another process) is not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim_fw_bank_digest.h"

namespace {

// A bank of flash the writes program as the firmware does (bits only clear).
struct Bank {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0xFF);
    void Program(uint32_t offset, const std::vector<uint8_t> &data)
    {
        for (size_t i = 0; i < data.size(); i++) {
            bytes[offset + i] &= data[i];
        }
    }
    SimFwBankRead Reader()
    {
        return [this](uint32_t offset, uint8_t *data, uint32_t length) {
            if (offset + length > bytes.size()) {
                return false;
            }
            std::copy(bytes.begin() + offset, bytes.begin() + offset + length, data);
            return true;
        };
    }
};

const std::vector<uint8_t> kFirst = {0x13, 0x35, 0x57, 0x79};
const std::vector<uint8_t> kSecond = {0x9B, 0xBD, 0xDF, 0xF1};

struct Case {
    const char *name;
    uint32_t damagedByte; // the byte losing bit 0 after the writes, or none (64)
    bool authentic;
};

class BankDigestCase : public ::testing::TestWithParam<Case> {};

TEST_P(BankDigestCase, ComparesTheWritesWithTheFlash)
{
    const Case &c = GetParam();
    Bank bank;
    SimFwBankDigest digest;
    SimFwBankDigestStart(&digest);
    bank.Program(0, kFirst);
    SimFwBankDigestAdd(&digest, 0, kFirst.data(), 4);
    bank.Program(32, kSecond);
    SimFwBankDigestAdd(&digest, 32, kSecond.data(), 4);
    if (c.damagedByte < bank.bytes.size()) {
        bank.bytes[c.damagedByte] &= 0xFE;
    }
    EXPECT_EQ(c.authentic, SimFwBankDigestAuthentic(digest, bank.Reader()));
}

INSTANTIATE_TEST_SUITE_P(Banks, BankDigestCase,
                         ::testing::Values(Case{"AsWritten", 64, true}, Case{"FirstWriteDamaged", 2, false},
                                           Case{"SecondWriteDamaged", 33, false},
                                           Case{"UnwrittenByteChanged", 20, true}),
                         [](const ::testing::TestParamInfo<Case> &Info) { return Info.param.name; });

TEST(BankDigest, ABankWithoutAnAccountIsNotChecked)
{
    Bank bank;
    SimFwBankDigest digest;
    SimFwBankDigestStart(&digest);
    SimFwBankDigestAdd(&digest, 0, kFirst.data(), 4);
    bank.Program(0, kSecond); // not what the write carried
    EXPECT_FALSE(SimFwBankDigestAuthentic(digest, bank.Reader()));
    SimFwBankDigestForget(&digest);
    EXPECT_TRUE(SimFwBankDigestAuthentic(digest, bank.Reader()));
    SimFwBankDigestAdd(&digest, 0, kFirst.data(), 4); // no erase started an account
    EXPECT_TRUE(SimFwBankDigestAuthentic(digest, bank.Reader()));
}

TEST(BankDigest, AnUnreadableRangeFails)
{
    Bank bank;
    SimFwBankDigest digest;
    SimFwBankDigestStart(&digest);
    SimFwBankDigestAdd(&digest, 62, kFirst.data(), 4); // past the bank's end
    EXPECT_FALSE(SimFwBankDigestAuthentic(digest, bank.Reader()));
}

} // namespace
