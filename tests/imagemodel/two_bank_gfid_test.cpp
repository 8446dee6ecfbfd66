// The GFID match of a two-bank device: the configured GFIDs against the
// section the device's shadow RAM points at.
#include <gtest/gtest.h>

#include "two_bank_fixture.h"
#include "vud_dbd_gfid.h"

namespace {

using twobanktest::TwoBankDevice;

void PutSection(TwoBankDevice &t, uint16_t Size, uint16_t Current, uint16_t Original)
{
    t.adapter.PutWord(3, 0x100);
    t.adapter.PutWord(0x100, Size);
    for (uint32_t i = 0; i < VUD_GFID_WORDS; i++) {
        t.adapter.PutWord(0x101 + i, i == 0 ? Current : 0);
        t.adapter.PutWord(0x101 + VUD_GFID_WORDS + i, i == 0 ? Original : 0);
    }
}

TEST(TwoBankGfid, ConfiguredGfidAgainstTheDevice)
{
    struct Case {
        const char *Name;
        uint16_t Size, DeviceCurrent, DeviceOriginal;
        uint16_t ConfigCurrent, ConfigOriginal;  // 0: not configured
        bool Exact, Match;
    };
    const Case cases[] = {
        {"same current and original", 36, 0x1111, 0x2222, 0x1111, 0x2222, false, true},
        {"only CURRENT GFID, device unchanged", 18, 0x1111, 0, 0x1111, 0, false, true},
        {"other original", 36, 0x1111, 0x2222, 0x1111, 0x3333, false, false},
        {"other current with GFID EXACT", 36, 0x1111, 0x2222, 0x4444, 0x2222, true, false},
        {"device without a GFID matches", 36, 0x0000, 0x0000, 0x4444, 0x2222, true, true},
        {"unreadable section", 0, 0x1111, 0x2222, 0x1111, 0x2222, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        PutSection(t, c.Size, c.DeviceCurrent, c.DeviceOriginal);
        auto entry = std::make_unique<VUD_CONFIG_DEVICE>();
        if (c.ConfigCurrent != 0) {
            entry->CurrentGfid.Set = 1;
            entry->CurrentGfid.Groups[0] = c.ConfigCurrent;
        }
        if (c.ConfigOriginal != 0) {
            entry->OriginalGfid.Set = 1;
            entry->OriginalGfid.Groups[0] = c.ConfigOriginal;
        }
        entry->GfidExact = c.Exact ? 1 : 0;
        EXPECT_EQ(_VudDoubleBankDeviceDoesGfidMatch(t.device, entry.get()), c.Match);
    }
}

}  // namespace
