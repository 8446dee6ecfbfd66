// Helpers of the server-family tests: a server-family record over the
// register model, NVM words behind the read operation, write searches, and
// probes of the generic routines the family builds on (each probe runs the
// routine on a scratch register model and says whether it does its work).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "olvi_register_model.h"

namespace fumo_q60_test {

constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kStatus = 0x0008;
constexpr uint32_t kEecd = 0x0010;
constexpr uint32_t kEecdPresent = 0x00000100;
constexpr uint32_t kEecdGrant = 0x00000080;
constexpr uint32_t kEecdAutoReadDone = 0x00000200;
constexpr uint32_t kIcr = 0x00C0;
constexpr uint32_t kImc = 0x00D8;
constexpr uint32_t kRctl = 0x0100;
constexpr uint32_t kTctl = 0x0400;
constexpr uint32_t kSwsm = 0x5B50;
constexpr uint32_t kFwsm = 0x5B54;
constexpr uint32_t kSwFwSync = 0x5B5C;
constexpr uint32_t kGcr = 0x5B00;
constexpr uint32_t kMdicnfg = 0x0E04;

// NVM words behind the NVM read operation; reads of failing words or beyond
// the words fail.
struct NvmWords {
    std::vector<uint16_t> Words = std::vector<uint16_t>(0x200, 0);
    uint32_t FailingWord = 0xFFFFFFFF;
    std::vector<uint16_t> ReadOffsets;
};

inline NvmWords *&CurrentNvm()
{
    static NvmWords *current = nullptr;
    return current;
}

inline int32_t ReadNvmWords(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
{
    NvmWords *nvm = CurrentNvm();
    nvm->ReadOffsets.push_back(offset);
    for (uint16_t i = 0; i < words; i++) {
        const uint32_t word = static_cast<uint32_t>(offset) + i;
        if (word == nvm->FailingWord || word >= nvm->Words.size()) {
            return FUMO_ERR_NVM;
        }
        data[i] = nvm->Words[word];
    }
    return FUMO_SUCCESS;
}

// The record of a MAC type with its table and MAC parameters installed.
inline void SetUpServerMac(OlviRegisterModel &model, uint32_t MacType)
{
    fumo_hw &hw = model.Hw();
    hw.device_id = OlviDeviceIdOfMacType(MacType);
    ASSERT_NE(0, hw.device_id);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
    ASSERT_EQ(MacType, hw.mac.type);
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params(&hw));
}

// Index of the first write of the value (under the mask) to the offset at or
// after From; -1 when none.
inline long FindWrite(const OlviRegisterModel &model, uint32_t Offset, uint32_t Value, uint32_t Mask = 0xFFFFFFFF,
                      size_t From = 0)
{
    const auto &writes = model.Writes();
    for (size_t i = From; i < writes.size(); i++) {
        if (writes[i].first == Offset && (writes[i].second & Mask) == (Value & Mask)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

inline size_t CountWrites(const OlviRegisterModel &model, uint32_t Offset)
{
    size_t count = 0;
    for (const auto &write : model.Writes()) {
        count += write.first == Offset ? 1 : 0;
    }
    return count;
}

inline size_t CountReads(const OlviRegisterModel &model, uint32_t Offset)
{
    size_t count = 0;
    for (uint32_t read : model.Reads()) {
        count += read == Offset ? 1 : 0;
    }
    return count;
}

// The probes build their own register model: call them before the test's
// model exists.

// Whether the generic hardware semaphore takes a free semaphore register.
inline bool HardwareSemaphoreWorks()
{
    OlviRegisterModel scratch;
    scratch.Hw().mac.type = fumo_Q73;
    const bool taken = fumo_get_hw_semaphore_generic(&scratch.Hw()) == FUMO_SUCCESS;
    if (taken) {
        fumo_put_hw_semaphore_generic(&scratch.Hw());
    }
    return taken;
}

// Whether the generic 8-bit control register write writes its register.
inline bool EightBitControlWriteWorks()
{
    OlviRegisterModel scratch;
    scratch.Hw().mac.type = fumo_Q60;
    static_cast<void>(fumo_write_8bit_ctrl_reg_generic(&scratch.Hw(), 0x0024, 0x01, 0x78));
    return !scratch.Writes().empty();
}

} // namespace fumo_q60_test
