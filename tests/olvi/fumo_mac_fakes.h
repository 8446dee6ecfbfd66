// Fake NVM words and PHY registers behind the operation tables of a
// register-model record, for the generic MAC routines' tests.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "fumo_hw.h"

struct FumoMacFakes {
    std::map<uint16_t, uint16_t> NvmWords;       // absent words read as 0xFFFF
    std::set<uint16_t> NvmFailing;               // words whose read fails
    std::vector<uint16_t> NvmReads;
    std::map<uint32_t, uint16_t> PhyRegisters;
    bool PhyFails = false;
    std::vector<uint32_t> PhyReads;

    static FumoMacFakes *&Current()
    {
        static FumoMacFakes *current = nullptr;
        return current;
    }

    explicit FumoMacFakes(fumo_hw &hw)
    {
        Current() = this;
        hw.nvm.ops.read = [](fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data) -> int32_t {
            for (uint16_t i = 0; i < words; i++) {
                const uint16_t word = static_cast<uint16_t>(offset + i);
                Current()->NvmReads.push_back(word);
                if (Current()->NvmFailing.count(word) != 0) {
                    return FUMO_ERR_NVM;
                }
                const auto found = Current()->NvmWords.find(word);
                data[i] = found == Current()->NvmWords.end() ? 0xFFFF : found->second;
            }
            return FUMO_SUCCESS;
        };
        hw.phy.ops.read_reg = [](fumo_hw *, uint32_t offset, uint16_t *data) -> int32_t {
            Current()->PhyReads.push_back(offset);
            if (Current()->PhyFails) {
                return FUMO_ERR_PHY;
            }
            *data = Current()->PhyRegisters[offset];
            return FUMO_SUCCESS;
        };
    }
    ~FumoMacFakes() { Current() = nullptr; }
    FumoMacFakes(const FumoMacFakes &) = delete;
    FumoMacFakes &operator=(const FumoMacFakes &) = delete;
};

// Register offsets and bits the tests look at.
constexpr uint32_t kTestCtrl = 0x0000;
constexpr uint32_t kTestStatus = 0x0008;
constexpr uint32_t kTestLedctl = 0x0E00;
constexpr uint32_t kTestTxcw = 0x0178;
constexpr uint32_t kTestRxcw = 0x0180;

// The values written to one register, in order.
inline std::vector<uint32_t> WritesTo(const std::vector<std::pair<uint32_t, uint32_t>> &writes, uint32_t reg)
{
    std::vector<uint32_t> values;
    for (const auto &write : writes) {
        if (write.first == reg) {
            values.push_back(write.second);
        }
    }
    return values;
}
