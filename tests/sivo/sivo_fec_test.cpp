// Setting the FEC mode of the 100-gigabit module against a fake firmware:
// the PHY configuration sent is built from the capabilities the firmware
// reports, with the requested FEC applied.
#include <gtest/gtest.h>

#include <string>

#include "kepadminq.h"
#include "kepstatus.h"
#include "sivo_fake_csr.h"
#include "sivo_fwsvc.h"
#include "sivo_link_ops.h"
#include "sivo_port.h"

namespace {

constexpr uint16_t kGetPhyCaps = 0x0600;
constexpr uint16_t kSetPhyConfig = 0x0601;

// The fake firmware reports API 1.7.9 and these PHY capabilities.
void AnswerCapabilities(FakeCsrDevice &Device, uint8_t Caps, uint8_t FecOptions)
{
    Device.Handler = [=](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer) {
        if (KepAdminQGetOpcode(&Desc) == 0x0001) {
            KepAdminQSetParameter8(&Desc, 13, 1);
            KepAdminQSetParameter8(&Desc, 14, 7);
            KepAdminQSetParameter8(&Desc, 15, 9);
        } else if (KepAdminQGetOpcode(&Desc) == kGetPhyCaps && Buffer.size() >= 560) {
            Buffer[0] = 0x34;  // PHY types low
            Buffer[16] = Caps;
            Buffer[17] = 0x5A; // low power and auto-negotiation
            Buffer[18] = 0x66; // EEE
            Buffer[34] = FecOptions;
            Buffer[35] = 0x01; // module compliance: not carried over
        }
    };
}

const FakeCommand *LastCommand(const FakeCsrDevice &Device, uint16_t Opcode)
{
    for (auto it = Device.Commands.rbegin(); it != Device.Commands.rend(); ++it) {
        if (KepAdminQGetOpcode(&it->Desc) == Opcode) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace

TEST(SivoFec, SetModeSendsTheCapabilitiesWithTheRequestedFec)
{
    struct Case {
        uint32_t Flags;
        uint8_t Caps;
        uint8_t FecOptions;
    };
    const Case cases[] = {
        {0x04, 0x08, 0xE1 | 0x0A}, // base-R: the options kept plus 0x0A
        {0x08, 0x08, 0xE1 | 0x14},
        {0x0C, 0x88, 0xE1},               // both: automatic FEC
        {0x02, 0x88, 0xE1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.Flags));
        FakeCsrDevice device;
        sivo_port_info port = {};
        port.hw = device.Hw();
        device.Hw()->port_info = &port;
        device.Record()->FunctionTable.GetFirmwareVersion = _KepSivoGetFirmwareVersion;
        AnswerCapabilities(device, 0x08, 0xFF);
        ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFecMode(device.Record(), c.Flags));
        EXPECT_EQ(c.Flags, device.Record()->LinkSettings.FecMode);
        const FakeCommand *caps = LastCommand(device, kGetPhyCaps);
        ASSERT_NE(nullptr, caps);
        EXPECT_EQ(8, KepAdminQGetParameter16(&caps->Desc, 2)); // report mode 8 on API 1.7.9
        const FakeCommand *config = LastCommand(device, kSetPhyConfig);
        ASSERT_NE(nullptr, config);
        ASSERT_LE(24u, config->Buffer.size());
        EXPECT_EQ(0x34, config->Buffer[0]);
        EXPECT_EQ(c.Caps, config->Buffer[16]);
        EXPECT_EQ(0x5A, config->Buffer[17]);
        EXPECT_EQ(0x66, config->Buffer[18]);
        EXPECT_EQ(c.FecOptions, config->Buffer[22]);
        EXPECT_EQ(0x00, config->Buffer[23]);
        device.Hw()->port_info = nullptr;
    }
}
