// What the slots of a device's operation table are expected to hold, by
// implementation name, for the table tests of the family fillers: slot
// sets that are joined per variant and compared with a filled table, every
// slot not named being empty.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "vud_dbd.h"
#include "vud_device.h"
#include "vud_nvm_layout.h"
#include "vud_tdi.h"

typedef std::map<uint32_t, std::pair<const void *, std::string>> SLOTS;

#define SLOT(Member, Function) \
    {VUD_TDI_SLOT_##Member, {reinterpret_cast<const void *>(&Function), #Function}}

// Later parts override earlier ones, as a filler's later steps do.
inline SLOTS Join(std::initializer_list<const SLOTS *> Parts)
{
    SLOTS all;
    for (const SLOTS *part : Parts) {
        for (const auto &slot : *part) {
            all[slot.first] = slot.second;
        }
    }
    return all;
}

inline void ExpectSlots(const VUD_TDI_FUNCTIONS &Table, const SLOTS &Expected)
{
    const void *const *slots = reinterpret_cast<const void *const *>(&Table);
    for (uint32_t slot = 0; slot < VUD_TDI_SLOT_COUNT; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        auto expected = Expected.find(slot);
        EXPECT_EQ(slots[slot], expected == Expected.end() ? nullptr : expected->second.first)
            << (expected == Expected.end() ? std::string("empty") : expected->second.second);
    }
}

// The module descriptors a two-bank family's filled table gives: the
// option ROM, the netlist and the NVM with their pointer, size and
// second-bank words, and VUD_INVALID_PARAMETER (descriptor left empty) for
// OtherModule.
inline void ExpectTwoBankModuleDescriptors(VUD_DEVICE *Device, uint32_t OtherModule)
{
    const struct Row {
        uint32_t Module, Status;
        uint16_t Pointer, Size, Bit;
    } rows[] = {{VUD_DBD_MODULE_OROM, VUD_SUCCESS, 0x44, 0x45, 0x08},
                {VUD_DBD_MODULE_NETLIST, VUD_SUCCESS, 0x46, 0x47, 0x10},
                {VUD_DBD_MODULE_NVM, VUD_SUCCESS, 0x42, 0x43, 0x20},
                {OtherModule, VUD_INVALID_PARAMETER, 0, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Module);
        VUD_NVM_MODULE_DESCRIPTOR descriptor = {};
        EXPECT_EQ(Device->Tdi.VudFuncGetNvmModuleDescriptor(Device, row.Module, &descriptor), row.Status);
        EXPECT_EQ(descriptor.PointerWord, row.Pointer);
        EXPECT_EQ(descriptor.SizeWord, row.Size);
        EXPECT_EQ(descriptor.SecondBankMask, row.Bit);
    }
}
