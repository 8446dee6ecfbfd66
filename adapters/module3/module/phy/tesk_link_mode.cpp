// The 10-gigabit link-mode codes and texts, and the J21/J23 link mode read
// from the auto-negotiation control words (a table of register patterns,
// the first matching row giving the mode) and set into them (a table of
// the fields each mode writes).
#include "tesk_link_mode.h"

#include "keplink.h"
#include "kepregister.h"
#include "devicegen_ops_i.h"
#include "kepstatus.h"
#include "tesk_J23.h"
#include "tesk_i.h"

namespace {
struct ModeName {
    uint32_t Code;
    const char *Text;
};
// Texts as the tools show them, one code a line.
constexpr ModeName kModeNames[] = {
    {0, "Unknown"},
    {2, "Copper"},
    {3, "SGMII"},
    {6, "XAUI 10gb No AN"},
    {7, "CX4 10gb No AN"},
    {8, "KX/KX4 1gb/10gb"},
    {9, "KX/KX4 1g/10g with Clause 37 1gb AN "},
    {10, "BX 1gb"},
    {11, "BX 1gb with Clause 37 AN"},
    {12, "KX4 10gb No AN"},
    {13, "KX 1gb"},
    {14, "SFI 1gb"},
    {15, "SFI 1gb with Clause 37 AN"},
    {16, "SFI 10gb Serial No Backplane AN"},
    {17, "KR 10gb Serial No Backplane AN"},
    {18, "XFI 10gb Serial No Backplane AN"},
    {19, "KR/KX4/KX 1gb/10gb No 1gb AN"},
    {20, "KR/KX4/KX with Clause 37 1gb AN"},
    {21, "KR/KX4/KX/SGMII 100mb/1gb/10gb"},
    {22, "SGMII KX 100mb/1gb"},
    {23, "SGMII SFI 100mb/1gb"},
    {24, "KX/BX 1gb"},
    {25, "KX/BX 1gb with Clause 37 AN"},
    {26, "2500BASE-KX"},
    {33, "LR 10gb"},
    {35, "SR 10gb"},
    {58, "AOC/ACC 10gb"},
    {59, "C2C 10gb"},
    {62, "2500BASE-X"},
    {63, "KR 5gb"},
    {64, "Copper 5gb"},
};

constexpr uint8_t kJ21 = 1;
constexpr uint8_t kJ23 = 2;
constexpr uint8_t kBoth = kJ21 | kJ23;
constexpr int32_t kAny = -1;

// A register pattern: the generations it applies to, the link-mode select,
// the parallel PMA choice, the KX/BX bit and the serial choice (kAny: any
// value), and the mode it reads as.
struct ModeRow {
    uint8_t Generations;
    uint32_t Select;
    int32_t Pma;
    int32_t Kx;
    int32_t Serial;
    uint32_t Code;
};
constexpr ModeRow kModeRows[] = {
    {kBoth, 0x2000, 0x100, kAny, kAny, 7},
    {kBoth, 0x2000, 0x000, kAny, kAny, 6},
    {kBoth, 0x2000, 0x080, kAny, kAny, 12},
    {kBoth, 0x2000, 0x180, kAny, kAny, 0},
    {kJ21, 0x4000, kAny, 0, kAny, 11},
    {kJ21, 0x0000, kAny, 0, kAny, 10},
    {kJ21, 0x0000, kAny, 1, kAny, 13},
    {kJ21, 0xC000, 0x080, 1, kAny, 9},
    {kJ21, 0x8000, 0x080, 1, kAny, 8},
    {kJ23, 0x4000, kAny, 1, kAny, 25},
    {kJ23, 0x4000, kAny, 0, kAny, 15},
    {kJ23, 0x0000, kAny, 1, kAny, 24},
    {kJ23, 0x0000, kAny, 0, kAny, 14},
    {kJ23, 0xA000, kAny, 1, kAny, 22},
    {kJ23, 0xA000, kAny, 0, kAny, 23},
    {kJ23, 0x6000, kAny, kAny, 0x20000, 16},
    {kJ23, 0x6000, kAny, kAny, 0x10000, 18},
    {kJ23, 0x6000, kAny, kAny, 0x00000, 17},
    {kJ23, 0x8000, 0x080, 1, 0x00000, 19},
    {kJ23, 0xC000, 0x080, 1, 0x00000, 20},
    {kJ23, 0xE000, 0x080, 1, 0x00000, 21},
};

bool Matches(int32_t Want, uint32_t Value) { return Want == kAny || static_cast<uint32_t>(Want) == Value; }

// What setting a mode writes: the link-mode select, the parallel PMA
// choice and the KX/BX bit (kAny: left as they are after the select is
// cleared), and the serial choice of the second word.
struct SetRow {
    uint32_t Code;
    uint32_t Select;
    int32_t Pma;
    int32_t Kx;
    int32_t Serial;
};
constexpr SetRow kSetRows[] = {
    {6, 0x2000, 0x000, kAny, kAny},   {7, 0x2000, 0x100, kAny, kAny},   {12, 0x2000, 0x080, kAny, kAny},
    {8, 0x8000, 0x080, 1, kAny},      {9, 0xC000, 0x080, 1, kAny},      {13, 0x0000, kAny, 1, kAny},
    {24, 0x0000, kAny, 1, kAny},      {10, 0x0000, kAny, 0, kAny},      {14, 0x0000, kAny, 0, kAny},
    {11, 0x4000, kAny, 0, kAny},      {15, 0x4000, kAny, 0, kAny},      {16, 0x6000, kAny, kAny, 0x20000},
    {17, 0x6000, kAny, kAny, 0x00000}, {18, 0x6000, kAny, kAny, 0x10000}, {19, 0x8000, 0x080, 1, 0x00000},
    {20, 0xC000, 0x080, 1, 0x00000},  {21, 0xE000, 0x080, 1, 0x00000},  {22, 0xA000, kAny, 1, kAny},
    {23, 0xA000, kAny, 0, kAny},      {25, 0x4000, kAny, 1, kAny},
};

uint32_t Field(uint32_t Word, uint32_t Mask, int32_t Want)
{
    return Want == kAny ? Word : (Word & ~Mask) | static_cast<uint32_t>(Want);
}
} // namespace

const char *_KepTeskLinkModeText(uint32_t Code)
{
    for (const ModeName &name : kModeNames) {
        if (name.Code == Code) {
            return name.Text;
        }
    }
    return kModeNames[0].Text;
}

uint32_t _KepTeskRegisteredLinkMode(uint32_t Code)
{
    return static_cast<uint32_t>(KepRegisterLinkModeName(static_cast<int32_t>(Code), _KepTeskLinkModeText(Code)));
}

uint32_t _KepTeskGetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    (void)_KepTeskRegisteredLinkMode(KEP_LINK_MODE_UNKNOWN);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_LINK_MODE_UNKNOWN;
    }
    const uint8_t generation = hw->mac.type == tesk_mac_J21 ? kJ21 : kJ23;
    const uint32_t autoc = KepReadMacRegister32Value(Handle, TESK_REG_AUTOC);
    const uint32_t autoc2 = KepReadMacRegister32Value(Handle, TESK_REG_AUTOC2);
    const uint32_t select = autoc & TESK_AUTOC_LMS_MASK;
    const uint32_t pma = autoc & TESK_AUTOC_PMA_MASK;
    const uint32_t kx = (autoc & TESK_AUTOC_KX_BX) != 0 ? 1u : 0u;
    const uint32_t serial = autoc2 & TESK_AUTOC2_SERIAL_MASK;
    for (const ModeRow &row : kModeRows) {
        if ((row.Generations & generation) != 0 && row.Select == select && Matches(row.Pma, pma) &&
            Matches(row.Kx, kx) && Matches(row.Serial, serial)) {
            return _KepTeskRegisteredLinkMode(row.Code);
        }
    }
    return KEP_LINK_MODE_UNKNOWN;
}

KEP_STATUS _KepTeskSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool j23 = hw->mac.type == tesk_mac_J23;
    tesk_mac_info &mac = hw->mac;
    uint32_t autoc = mac.saved_link_control_valid ? mac.saved_link_control
                                                  : KepReadMacRegister32Value(Handle, TESK_REG_AUTOC);
    uint32_t autoc2 = mac.saved_link_control_valid && j23 ? mac.saved_link_control_2
                                                          : KepReadMacRegister32Value(Handle, TESK_REG_AUTOC2);
    autoc &= ~TESK_AUTOC_LMS_MASK;
    for (const SetRow &row : kSetRows) {
        if (row.Code == Code) {
            autoc |= row.Select;
            autoc = Field(autoc, TESK_AUTOC_PMA_MASK, row.Pma);
            if (row.Kx != kAny) {
                autoc = row.Kx != 0 ? autoc | TESK_AUTOC_KX_BX : autoc & ~TESK_AUTOC_KX_BX;
            }
            autoc2 = Field(autoc2, TESK_AUTOC2_SERIAL_MASK, row.Serial);
            break;
        }
    }
    mac.saved_link_control = autoc;
    if (j23) {
        mac.saved_link_control_2 = autoc2;
        (void)KepWriteMacRegister32(Handle, TESK_REG_AUTOC2, autoc2);
    }
    (void)KepWriteMacRegister32(Handle, TESK_REG_AUTOC, autoc | TESK_J23_AUTOC_RESTART);
    if (j23) {
        (void)tesk_reset_pipeline_J23(hw);
    }
    mac.saved_link_control_valid = true;
    return KEP_SUCCESS;
}
