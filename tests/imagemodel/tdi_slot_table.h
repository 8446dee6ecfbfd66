// What the slots of a device's operation table are expected to hold, by
// implementation name, for the table tests of the family fillers: slot
// sets that are joined per variant and compared with a filled table, every
// slot not named being empty.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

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
