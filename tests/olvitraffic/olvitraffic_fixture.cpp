// The traffic tests' host, listing and openings.
#include "olvitraffic_fixture.h"

#include <cstdio>

#include "broxtestids.h"
#include "broxtests.h"
#include "kepoffload.h"
#include "devicegen_i.h"
#include "fumo_mac_type.h"
#include "kepmactypes.h"
#include "olvi_device_id_of.h"

const OlviTrafficAdapter kOlviQ36 = {"q36", fumo_Q36, 0x31, KEP_MAC_TYPE_1G_20};
const OlviTrafficAdapter kOlviQ61 = {"q61", fumo_Q61, 0x32, KEP_MAC_TYPE_1G_64};
const OlviTrafficAdapter kOlviLom = {"lom", fumo_voglan, 0x33, KEP_MAC_TYPE_1G_53, 0x1E50};
const OlviTrafficAdapter kOlviQ70 = {"q70", fumo_Q70, 0x34, KEP_MAC_TYPE_1G_70};
const OlviTrafficAdapter kOlviQ71 = {"q71", fumo_Q71, 0x35, KEP_MAC_TYPE_1G_72};

namespace {
std::string Section(const OlviTrafficAdapter &Adapter, bool Plugged)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "\n[adapter %s]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n"
                  "proc_listed = yes\n%s",
                  Adapter.Name, Adapter.Bus,
                  Adapter.DeviceId != 0 ? Adapter.DeviceId : DeviceIdOf(Adapter.FumoMac),
                  Plugged ? "loopback_plug = yes\n" : "");
    return text;
}
} // namespace

void OlviTrafficTest::Start(const std::string &Faults, bool Plugged)
{
    StartWith({&kOlviQ36, &kOlviQ61, &kOlviLom, &kOlviQ70, &kOlviQ71}, Faults, Plugged);
}

void OlviTrafficTest::StartWith(std::initializer_list<const OlviTrafficAdapter *> Adapters,
                                const std::string &Faults, bool Plugged)
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (const OlviTrafficAdapter *adapter : Adapters) {
        text += Section(*adapter, Plugged);
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    ASSERT_TRUE(session_.Start(text));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

void OlviTrafficTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *OlviTrafficTest::Open(const OlviTrafficAdapter &Adapter)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Adapter.Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(kTrafficTestFlags, node);
            EXPECT_EQ(0u, status) << Adapter.Name;
            if (status != 0) {
                return nullptr;
            }
            EXPECT_EQ(Adapter.MacId, KepGetMacType(node->AdapterHandle)) << Adapter.Name;
            return node;
        }
    }
    ADD_FAILURE() << "no listed adapter " << Adapter.Name;
    return nullptr;
}

KEP_STATUS OlviTrafficTest::Run(BROX_ADAPTER_NODE *Node, uint64_t TestId, void *Parameters, char *Text)
{
    int32_t stop = 0;
    return BroxPerformDiagnosticTest(Node, nullptr, 0, TestId, &stop, Parameters, Text);
}
