// Boot configuration library tests: an in-memory adapter of a given family
// kind and function, with helpers that lay out the NVM blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "drevkep.h"
#include "wyx_fake_adapter.h"

class DrevTest : public ::testing::Test {
protected:
    // A blank adapter of 0x1000 words; table tests call it for every case.
    void SetUp() override
    {
        DrevResetLayerStateForTest();
        fake.Eeprom.assign(0x1000, 0xFFFF);
        fake.ReadFails.clear();
        fake.WriteFails.clear();
        fake.ChecksumUpdates = fake.BufferReads = fake.BufferWrites = 0;
        fake.ChecksumFails = false;
        fake.BufferStatus = 0;
        fake.PfaOffsets.clear();
        fake.Registers.clear();
        fake.RegisterFails.clear();
        fake.LocationFails = false;
    }
    void TearDown() override { DrevResetLayerStateForTest(); }

    // Module id 0, 3, 5 or 7; the MAC type is a typical one of the module.
    void Kind(uint32_t Module, uint32_t Function = 0)
    {
        static const uint64_t types[8] = {66, 0, 0, 0x30002, 0, 0x50003, 0, 0x70002};
        fake.Kind(types[Module & 7], Module, 0x1572);
        fake.Location.DeviceFunction = (uint8_t)(Function << 5);
    }
    // Kind() and a context for it.
    DREV_ADAPTER Open(uint32_t Module, uint32_t Function = 0)
    {
        Kind(Module, Function);
        DREV_ADAPTER adapter = {};
        EXPECT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &adapter));
        return adapter;
    }
    // An iSCSI block at Pointer with the length word, behind the kind's pointer word.
    void IscsiBlock(uint32_t PointerWord, uint16_t Pointer, uint16_t Length)
    {
        fake.Eeprom[PointerWord] = Pointer;
        fake.Eeprom[Pointer] = 0x5369;
        fake.Eeprom[Pointer + 1u] = Length;
    }
    WyxFakeAdapter fake;
};
