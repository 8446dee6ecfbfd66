// An adapter node of the diagnostics engine over an opened adapter, and
// the checks of the engine's register and EEPROM self-tests that every
// family's emulator must pass: a block of plain registers passes the
// pattern test (and holds the last pattern, all ones), a stuck bit in its
// third register fails the first pass, and the EEPROM test follows the
// stored checksum word.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "kepeeprom.h"
#include "sim_device.h"

// A zeroed node for the adapter, with the MAC address the test frames go to.
inline std::unique_ptr<BROX_ADAPTER_NODE> DiagNodeOf(KEP_ADAPTER_HANDLE Handle, const uint8_t *MacAddress = nullptr)
{
    auto node = std::make_unique<BROX_ADAPTER_NODE>();
    std::memset(node.get(), 0, sizeof(BROX_ADAPTER_NODE));
    node->AdapterHandle = Handle;
    if (MacAddress != nullptr) {
        std::memcpy(node->MacAddress, MacAddress, 6);
    }
    return node;
}

// The register the stuck-bit checks expect to stick: the third of the block.
inline uint32_t DiagStuckRegisterOf(uint32_t Block) { return Block + 8; }

inline void ExpectRegisterPatternPasses(BROX_ADAPTER_NODE *Node, SimDevice *Device, uint32_t Block, uint32_t Count)
{
    int32_t stop = 0;
    EXPECT_EQ(0u, _BroxRegisterPatternTest(Node, Block, 0xFFFFFFFFu, 0xFFFFFFFFu, Count, &stop));
    EXPECT_EQ(0xFFFFFFFFu, SimDeviceStoredRegister(Device, Block + 4 * (Count - 1)));
}

// With bit 0 of the block's third register stuck: the first pattern
// (0x5A5A5A5A, bit 0 clear) differs in that one register and ends the test.
inline void ExpectStuckBitFailsThePatternTest(BROX_ADAPTER_NODE *Node, SimDevice *Device, uint32_t Block,
                                              uint32_t Count)
{
    int32_t stop = 0;
    EXPECT_EQ(1u, _BroxRegisterPatternTest(Node, Block, 0xFFFFFFFFu, 0xFFFFFFFFu, Count, &stop));
    EXPECT_EQ(0x5A5A5A5Bu, SimDeviceStoredRegister(Device, DiagStuckRegisterOf(Block)));
}

// The EEPROM test passes, then fails once a word below the checksum word
// changed without it (the first word from FirstWord on the family lets a
// tool write).
inline void ExpectEepromTestFollowsTheChecksum(BROX_ADAPTER_NODE *Node, uint32_t ChecksumWord, uint32_t FirstWord)
{
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestEeprom(Node, ChecksumWord));
    uint32_t changed = FirstWord;
    for (; changed < ChecksumWord; changed++) {
        uint16_t word = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(Node->AdapterHandle, changed, &word));
        if (KepWriteEeprom16(Node->AdapterHandle, changed, word ^ 0x0100u) == KEP_SUCCESS) {
            break;
        }
    }
    ASSERT_LT(changed, ChecksumWord);
    EXPECT_EQ(BROX_STATUS_EEPROM_TEST_FAILED, _BroxGenericTestEeprom(Node, ChecksumWord));
}
