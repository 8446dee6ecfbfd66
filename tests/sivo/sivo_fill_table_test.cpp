// The 100-gigabit operation installer against the installer it replaces,
// kept here as the reference: for every combination of the InitFlags groups,
// flash mode, firmware reachability, PHY part, MAC type and flash window
// that the installer reads, both leave the same implementation in every
// slot, from an empty table and from one whose slots already held values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kepbringup.h"
#include "kepmactypes.h"
#include "module7.h"
#include "sivo_adapter_ctl.h"
#include "sivo_fake_csr.h"
#include "sivo_flash.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"
#include "sivo_srev.h"
#include "sivo_topology.h"

namespace {

// The installer as it was written before its own slots became a list.
void ReferenceFill(KEP_ADAPTER_STRUCTURE *adapter, sivo_hw *hw, uint32_t InitFlags)
{
    KEP_ADAPTER_FUNCTION_TABLE *t = &adapter->FunctionTable;
    t->InitializeAdapter = _KepModule7EntryInterface.InitializeAdapter;
    t->ReleaseAdapter = _KepSivoReleaseAdapter;
    t->FillOperationTable = _KepSivoSetFunctionTable;
    t->GetAdapterModuleId = _KepSivoGetAdapterModuleId;
    t->GetFirmwareStatus = _KepSivoGetFirmwareStatus;
    t->GetFirmwareRecoveryMode = _KepSivoGetFirmwareRecoveryMode;
    t->GetRegisterSetAddress = _KepSivoGetRegisterSetAddress;
    t->IsCguConfigSupported = _KepSivoIsCguConfigSupported;
    t->GetLinkSettings = _KepSivoGetLinkSettings;
    t->InitOffloadCapabilities = _KepSivoInitOffloadCapabilities;
    t->ReadMacRegister32 = _KepSivoReadMacRegister32;
    t->WriteMacRegister32 = _KepSivoWriteMacRegister32;
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        t->InitializeAdminQ = _KepSivoInitializeAdminQ;
        t->ShutdownAdminQ = _KepSivoShutdownAdminQ;
        t->SendAdminQCmd = _KepSivoSendAdminQCmd;
        t->ServiceAdminQ = _KepSivoCleanAdminQ;
        t->ReceiveAdminQEvent = _KepSivoReceiveAdminQEvent;
        t->InitializeControlQ = _KepSivoInitializeControlQ;
        t->ShutdownControlQ = _KepSivoShutdownControlQ;
        t->SendControlQCmd = _KepSivoSendControlQCmd;
        t->ServiceControlQ = _KepSivoCleanControlQ;
        t->ReceiveControlQEvent = _KepSivoReceiveControlQEvent;
        t->IsControlQSupported = _KepSivoIsControlQSupported;
    }
    const bool altRam = InitFlags != 0 && (!KepIsDriverlessMode() || hw->tools_q_in_csr != 0);
    if (altRam) {
        t->GetAltRamSize = _KepSivoGetAltRamSize;
    }
    const uint32_t mode = _KepSivoGetFlashModeOfHw(hw);
    _KepSivoFillServiceOperations(t, InitFlags, mode);
    _KepSivoFillControlOperations(t, InitFlags, mode, altRam);
    _KepSivoFillFlashOperations(t, InitFlags, mode, adapter->FlashInfo.WindowBase != nullptr);
    _KepSivoFillPhyOperations(t);
    if ((InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        t->HasLinkChanged = _KepSivoHasLinkChanged;
    }
    _KepSivoFillTopologyOperations(adapter, hw->phy_node_part_number, InitFlags, mode);
    _KepSivoFillSecurityOperations(t, adapter->MacType);
    if (hw->phy_node_part_number == kSivoMtdPhyPartNumber) {
        _KepSivoFillMrvlPhyOperations(adapter);
    }
}

constexpr size_t kSlotCount = sizeof(KEP_ADAPTER_FUNCTION_TABLE) / sizeof(void *);

std::vector<void *> Slots(const KEP_ADAPTER_FUNCTION_TABLE &Table)
{
    std::vector<void *> slots(kSlotCount);
    std::memcpy(slots.data(), &Table, sizeof(Table));
    return slots;
}

struct FlashModeCase {
    const char *name;
    uint8_t blank;
    uint8_t globalBlank;
    uint8_t modeBit;
};

TEST(SivoFillTable, EverySlotMatchesTheReferenceInstaller)
{
    FakeCsrDevice device;
    KEP_ADAPTER_STRUCTURE *adapter = device.Record();
    sivo_hw *hw = device.Hw();
    const KEP_ADAPTER_FUNCTION_TABLE saved = adapter->FunctionTable;
    const uint32_t savedKind = adapter->ApiState.PhyNvmKind;

    const uint32_t initFlags[] = {0,
                                  SIVO_INIT_FLAG_SKIP_1,
                                  SIVO_INIT_FLAG_REGULAR_ADMINQ,
                                  SIVO_INIT_FLAG_SHADOW_RAM,
                                  SIVO_INIT_FLAG_FLASH,
                                  SIVO_INIT_FLAG_TXRX,
                                  SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH,
                                  SIVO_INIT_FLAGS_FIRMWARE_QUEUES,
                                  SIVO_INIT_FLAGS_FIRMWARE_QUEUES | SIVO_INIT_FLAG_FORCE_BASE_DRIVER};
    const FlashModeCase modes[] = {{"normal", 0, 0, 0}, {"debug", 0, 0, 1}, {"blank", 1, 0, 0}, {"global blank", 0, 1, 0}};
    const uint8_t phyParts[] = {0, kSivoPartQeb, kSivoPartTamsker, kSivoMtdPhyPartNumber};
    const uint64_t macTypes[] = {KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W27};
    static uint8_t window[16];
    uint32_t combinations = 0;

    for (uint32_t flags : initFlags) {
        for (const FlashModeCase &mode : modes) {
            for (uint8_t csr : {uint8_t(0), uint8_t(1)}) {
                for (uint8_t part : phyParts) {
                    for (uint64_t mac : macTypes) {
                        for (bool mapped : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << "InitFlags 0x" << std::hex << flags << std::dec << ", flash mode "
                                         << mode.name << ", queue in CSRs " << int(csr) << ", PHY part 0x"
                                         << std::hex << int(part) << ", MAC type 0x" << mac << std::dec
                                         << ", window " << mapped);
                            hw->flash_status.blank_flash = mode.blank;
                            hw->flash_status.global_blank_flash = mode.globalBlank;
                            hw->flash_mode_bit = mode.modeBit;
                            hw->tools_q_in_csr = csr;
                            hw->phy_node_part_number = part;
                            adapter->MacType = mac;
                            adapter->FlashInfo.WindowBase = mapped ? window : nullptr;
                            // From an empty table and from one that held
                            // other values: a slot no one writes keeps them.
                            for (int held : {0, 0x5A}) {
                                SCOPED_TRACE(held);
                                std::memset(&adapter->FunctionTable, held, sizeof(adapter->FunctionTable));
                                adapter->ApiState.PhyNvmKind = 0;
                                ReferenceFill(adapter, hw, flags);
                                const std::vector<void *> expected = Slots(adapter->FunctionTable);
                                const uint32_t expectedKind = adapter->ApiState.PhyNvmKind;

                                std::memset(&adapter->FunctionTable, held, sizeof(adapter->FunctionTable));
                                adapter->ApiState.PhyNvmKind = 0;
                                ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(device.Record(), flags));
                                const std::vector<void *> actual = Slots(adapter->FunctionTable);
                                for (size_t slot = 0; slot < kSlotCount; slot++) {
                                    EXPECT_EQ(expected[slot], actual[slot]) << "slot " << slot;
                                }
                                EXPECT_EQ(expectedKind, adapter->ApiState.PhyNvmKind);
                            }
                            combinations++;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(9u * 4u * 2u * 4u * 2u * 2u, combinations);
    adapter->FunctionTable = saved;
    adapter->ApiState.PhyNvmKind = savedKind;
    adapter->FlashInfo.WindowBase = nullptr;
}

// The list writes the slots its rows name; a row in the wrong group shows.
TEST(SivoFillTable, QueuesAndLinkChangesOnlyForTheirInitFlags)
{
    FakeCsrDevice device;
    KEP_ADAPTER_STRUCTURE *adapter = device.Record();
    const KEP_ADAPTER_FUNCTION_TABLE saved = adapter->FunctionTable;
    const struct {
        uint32_t flags;
        bool queues;
        bool linkChanges;
    } cases[] = {{0, false, false},
                 {SIVO_INIT_FLAG_REGULAR_ADMINQ, true, false},
                 {SIVO_INIT_FLAG_TXRX, true, true},
                 {SIVO_INIT_FLAG_FORCE_BASE_DRIVER, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        std::memset(&adapter->FunctionTable, 0, sizeof(adapter->FunctionTable));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(device.Record(), c.flags));
        EXPECT_EQ(_KepSivoGetAdapterModuleId, adapter->FunctionTable.GetAdapterModuleId);
        EXPECT_EQ(_KepSivoSetFunctionTable, adapter->FunctionTable.FillOperationTable);
        EXPECT_EQ(c.queues, adapter->FunctionTable.SendAdminQCmd == _KepSivoSendAdminQCmd);
        EXPECT_EQ(c.queues, adapter->FunctionTable.IsControlQSupported == _KepSivoIsControlQSupported);
        EXPECT_EQ(c.linkChanges, adapter->FunctionTable.HasLinkChanged == _KepSivoHasLinkChanged);
    }
    adapter->FunctionTable = saved;
}

}  // namespace
