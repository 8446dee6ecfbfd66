// The J63 module's firmware services on a simulated J63 adapter through the
// access layer: SPDM certificate URL and slots, the identification LED,
// PHY registers over MDIO with PHY-interface ownership, the event queue and
// the overheating check; and PHY-interface ownership of an older
// generation through its semaphore.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepadminq.h"
#include "keplink.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "kepadapter.h"
#include "tesk_j63_link.h"
#include "tesk_i_loopback.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_services.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j63]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\ndriver = teskn\n";
constexpr uint8_t kBus = 0x61;
constexpr uint8_t kBusJ46 = 0x41;
// Open flags that keep the driver's window (no switch to the tools' window).
constexpr uint32_t kDirectFlags = kTeskNvmInitFlags | TESK_INIT_KEEP_DIRECT_NVM;

class TeskJ63ServicesTest : public TeskOnSimHost {
protected:
    TeskJ63ServicesTest() : TeskOnSimHost(kHost) {}
    uint64_t PhyState(const std::string &Key) const
    {
        std::ifstream in(host_->Directory() + "/state/j63/j63_phy.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(Key + " = ", 0) == 0) {
                return std::stoull(line.substr(Key.size() + 3), nullptr, 0);
            }
        }
        return 0;
    }
};

TEST_F(TeskJ63ServicesTest, SpdmUrlAndCertificateSlots)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    char url[128] = {};
    uint16_t size = sizeof url;
    ASSERT_EQ(KEP_SUCCESS, KepGetSpdmUrl(adapter.Handle, url, &size));
    EXPECT_EQ(std::string("https://certificates.simulated.invalid/j63"), std::string(url, size));
    uint16_t zero = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetSpdmUrl(adapter.Handle, url, &zero));

    struct Case {
        const char *Name;
        uint32_t Length;
        uint8_t Slot;
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {"4096 bytes in slot 3", 4096, 3, KEP_SUCCESS},
        {"4097 bytes", 4097, 0, KEP_INVALID_PARAMETER},
        {"slot 4", 16, 4, KEP_INVALID_PARAMETER},
        {"no bytes", 0, 0, KEP_INVALID_PARAMETER},
    };
    std::vector<uint8_t> certificate(4097, 0xC3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Status, KepProgramSpdmCert(adapter.Handle, certificate.data(), c.Length, c.Slot));
    }
    // The firmware kept the slot written under the flash ownership; no
    // other slot holds anything.
    EXPECT_EQ(4096u, PhyState("spdm.0x3.0x0"));
    EXPECT_EQ(0u, PhyState("spdm.0x0.0x0"));
}

TEST_F(TeskJ63ServicesTest, LedBlinksAndReturnsToItsMode)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    ASSERT_EQ(KEP_SUCCESS, KepBlinkAdapterLed(adapter.Handle, 0, 0));
    ASSERT_EQ(KEP_SUCCESS, KepBlinkAdapterLedEx(adapter.Handle, 2, 0));
    EXPECT_EQ(2u, PhyState("led.blinks"));
    EXPECT_EQ(0u, PhyState("led.identify")); // restored
}

TEST_F(TeskJ63ServicesTest, PhyRegistersOverTheFirmwareMdio)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16Ex(adapter.Handle, 7, 0x20, 0x1234));
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(adapter.Handle, 0x20, 0x5678));
    uint16_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(adapter.Handle, 7, 0x20, &value));
    EXPECT_EQ(0x1234, value);
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(adapter.Handle, 0x20, &value));
    EXPECT_EQ(0x5678, value);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadPhyRegister16(adapter.Handle, 0x20, nullptr));
    // The PHY interface was given back after each access: taking it now is
    // the firmware's PHY-control command again.
    EXPECT_EQ(KEP_SUCCESS, KepAcquirePhyInterface(adapter.Handle));
    EXPECT_EQ(KEP_SUCCESS, KepReleasePhyInterface(adapter.Handle));
}

TEST_F(TeskJ63ServicesTest, EventQueueAndOverheating)
{
    {
        // Through the tools' window the firmware sends no events.
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint8_t descriptor[32] = {};
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
                  KepReceiveAdminQEvent(adapter.Handle, descriptor, sizeof descriptor, nullptr, 0, nullptr));
        EXPECT_FALSE(KepHasLinkChanged(adapter.Handle));
    }
    {
        TeskOpenedAdapter adapter(kBus, kDirectFlags);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint8_t descriptor[32] = {};
        uint8_t data[64] = {};
        uint32_t pending = 7;
        EXPECT_EQ(KEP_STATUS_NO_RECEIVE_PENDING,
                  KepReceiveAdminQEvent(adapter.Handle, descriptor, sizeof descriptor, data, sizeof data, &pending));
        EXPECT_EQ(KEP_INVALID_PARAMETER,
                  KepReceiveAdminQEvent(adapter.Handle, descriptor, 16, data, sizeof data, &pending));
        EXPECT_FALSE(KepHasLinkChanged(adapter.Handle));
        // The firmware status register does not report the thermal sensor.
        bool overheated = true;
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepCheckOverheating(adapter.Handle, &overheated));
    }
    SetFault("j63.aci_events", "2");
    {
        TeskOpenedAdapter adapter(kBus, kDirectFlags);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint8_t descriptor[32] = {};
        uint8_t data[64] = {};
        uint32_t pending = 7;
        ASSERT_EQ(KEP_SUCCESS,
                  KepReceiveAdminQEvent(adapter.Handle, descriptor, sizeof descriptor, data, sizeof data, &pending));
        KEP_ADMINQ_DESCRIPTOR event = {};
        std::memcpy(&event, descriptor, sizeof descriptor);
        EXPECT_EQ(0x0607, KepAdminQGetOpcode(&event));
        EXPECT_EQ(0x41, data[2]); // link up, media available
        EXPECT_TRUE(KepHasLinkChanged(adapter.Handle)); // the second event
        EXPECT_FALSE(KepHasLinkChanged(adapter.Handle)); // drained
    }
}

TEST_F(TeskJ63ServicesTest, OlderGenerationPhyInterfaceByTheSemaphore)
{
    TeskOpenedAdapter adapter(kBusJ46);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    hw->phy.phy_semaphore_mask = TESK_GSSR_PHY0_SM; // port 0's PHY, as the bring-up sets it
    const uint32_t sync = hw->reg_values->sw_fw_sync;
    ASSERT_EQ(KEP_SUCCESS, KepAcquirePhyInterface(adapter.Handle));
    uint32_t held = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, sync, &held));
    EXPECT_NE(0u, held & hw->phy.phy_semaphore_mask);
    ASSERT_EQ(KEP_SUCCESS, KepReleasePhyInterface(adapter.Handle));
    uint32_t after = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, sync, &after));
    EXPECT_EQ(0u, after & hw->phy.phy_semaphore_mask);
    // With the register already non-zero the ownership counts as arranged:
    // nothing is taken.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, sync, 0x10000u));
    EXPECT_EQ(KEP_SUCCESS, _KepTeskAcquirePhyInterfaceOwnership(adapter.Handle));
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, sync, &held));
    EXPECT_EQ(0u, held & hw->phy.phy_semaphore_mask);
}

// PHY loopback of the J63 through its firmware: the loopback PHY type
// configured, the loopback command, and the link information's loopback
// bit followed both ways; the mode is recorded and cleared.
TEST_F(TeskJ63ServicesTest, PhyLoopbackThroughTheFirmware)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    const auto loopbackBit = [&] {
        tesk_link_status link = {};
        EXPECT_EQ(TESK_SUCCESS, tesk_aci_get_link_info(hw, false, &link));
        return (link.cfg & 0x1u) != 0;
    };
    EXPECT_FALSE(loopbackBit());
    ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackMode(adapter.Handle, KEP_LOOPBACK_PHY));
    EXPECT_EQ(KEP_LOOPBACK_PHY, _KepTeskGetInterface(adapter.Handle)->LoopbackMode);
    EXPECT_TRUE(loopbackBit());
    // The configuration the firmware took: PHY type bit 2 only, with
    // capability bits 3 and 5.
    EXPECT_EQ(0x4u, PhyState("cfg.low"));
    EXPECT_EQ(0u, PhyState("cfg.high"));
    EXPECT_EQ(0x28u, PhyState("cfg.caps") & 0x28u);
    EXPECT_EQ(1u, PhyState("phy.loopback"));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskRevertLoopbackMode(adapter.Handle, KEP_LOOPBACK_PHY));
    EXPECT_EQ(KEP_LOOPBACK_NONE, _KepTeskGetInterface(adapter.Handle)->LoopbackMode);
    EXPECT_FALSE(loopbackBit());
}

} // namespace
