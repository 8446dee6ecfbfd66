// The check both families' minimum-security-revision readers share: each
// row names a module and the status it gives; a module that reads gives its
// high word above its low word, with the fake adapter holding Base + word
// at every word.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "vud_device.h"

struct MIN_SREV_CASE {
    uint32_t Module;
    uint32_t Status;
    uint16_t Low, High;
};

using MIN_SREV_READER = uint32_t (*)(VUD_DEVICE *, uint32_t, uint8_t *, uint32_t *);

inline void ExpectMinSrevReads(MIN_SREV_READER Read, VUD_DEVICE *Device, uint16_t Base,
                               std::initializer_list<MIN_SREV_CASE> Cases)
{
    for (const MIN_SREV_CASE &row : Cases) {
        SCOPED_TRACE(testing::Message() << "module " << row.Module);
        uint8_t supported = 0;
        uint32_t value = 0xDEAD;
        EXPECT_EQ(Read(Device, row.Module, &supported, &value), row.Status);
        if (row.Status == VUD_SUCCESS) {
            EXPECT_EQ(supported, 1u);
            EXPECT_EQ(value, static_cast<uint32_t>(Base + row.High) << 16 | (Base + row.Low));
        } else {
            EXPECT_EQ(supported, 0u);
            EXPECT_EQ(value, 0xDEADu);
        }
    }
}
