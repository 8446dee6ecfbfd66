// The 1-gigabit operation table: which implementation the filler puts in a
// slot for each MAC id, init-flag set and access-layer fact, read from the
// rows the filler runs (each carries its implementation's name), and what
// the filled table of a record holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "olvi_i.h"
#include "olvi_table.h"
#include "test_adapter.h"

namespace {

constexpr uint64_t kAllMacIds[] = {
    KEP_MAC_TYPE_1G_1,  KEP_MAC_TYPE_1G_3,  KEP_MAC_TYPE_1G_6,  KEP_MAC_TYPE_1G_7,  KEP_MAC_TYPE_1G_8,
    KEP_MAC_TYPE_1G_11, KEP_MAC_TYPE_1G_13, KEP_MAC_TYPE_1G_20, KEP_MAC_TYPE_1G_30, KEP_MAC_TYPE_1G_31,
    KEP_MAC_TYPE_1G_40, KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_51, KEP_MAC_TYPE_1G_52, KEP_MAC_TYPE_1G_53,
    KEP_MAC_TYPE_1G_54, KEP_MAC_TYPE_1G_55, KEP_MAC_TYPE_1G_57, KEP_MAC_TYPE_1G_58, KEP_MAC_TYPE_1G_59,
    KEP_MAC_TYPE_1G_60, KEP_MAC_TYPE_1G_61, KEP_MAC_TYPE_1G_62, KEP_MAC_TYPE_1G_63, KEP_MAC_TYPE_1G_64,
    KEP_MAC_TYPE_1G_65, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_68, KEP_MAC_TYPE_1G_69,
    KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_71, KEP_MAC_TYPE_1G_72,
};

// The update library's open flags and their fallback.
constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kUpdateFallbackFlags = 0x68002020u;

OLVI_FILL_FACTS Facts(uint64_t MacId, uint32_t Flags)
{
    OLVI_FILL_FACTS facts = {};
    facts.MacId = MacId;
    facts.InitFlags = Flags;
    facts.DeviceId = 0x1D00;
    facts.FlashMode = OLVI_FLASH_MODE_NONE;
    return facts;
}

// The implementation the deciding row names, "" when no row writes the slot.
std::string In(const OLVI_FILL_FACTS &Facts, uint32_t Slot)
{
    const OLVI_FILL_ROW *row = _KepOlviDecidingRow(&Facts, Slot);
    return row != nullptr ? row->Implementation : "";
}

struct SlotRow {
    uint64_t MacId;
    uint32_t Flags;
    uint32_t Slot;
    const char *Implementation;
};

void CheckRows(const std::vector<SlotRow> &Rows, void (*Adjust)(OLVI_FILL_FACTS *) = nullptr)
{
    for (const SlotRow &row : Rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << std::hex << " flags 0x" << row.Flags
                                          << std::dec << " slot " << row.Slot);
        OLVI_FILL_FACTS facts = Facts(row.MacId, row.Flags);
        if (Adjust != nullptr) {
            Adjust(&facts);
        }
        EXPECT_EQ(row.Implementation, In(facts, row.Slot));
    }
}

TEST(OlviSlots, RegisterRouteByMacIdAndFlags)
{
    CheckRows({
        {KEP_MAC_TYPE_1G_63, 0, 22, "_KepOlviReadMacRegister"},
        {KEP_MAC_TYPE_1G_63, 0, 25, "_KepOlviWriteMacRegister"},
        {KEP_MAC_TYPE_1G_1, kUpdateFlags, 22, "_KepOlviReadMacRegister"},
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_ROUTE_PORT_IO, 22, "_KepOlviReadMacRegisterIo"},
        {KEP_MAC_TYPE_1G_3, OLVI_INIT_ROUTE_PORT_IO, 25, "_KepOlviWriteMacRegisterIo"},
        // The configuration window only on the MACs that have one.
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_ROUTE_PCI_IO, 22, "_KepOlviReadMacRegister"},
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_ROUTE_PCI_IO, 315, ""},
        {KEP_MAC_TYPE_1G_53, OLVI_INIT_ROUTE_PCI_IO, 22, "_KepOlviReadMacRegister"},
        {KEP_MAC_TYPE_1G_54, OLVI_INIT_ROUTE_PCI_IO, 22, "_KepReadMacRegister32ThroughConfigSpace"},
        {KEP_MAC_TYPE_1G_62, OLVI_INIT_ROUTE_PCI_IO, 25, "_KepWriteMacRegister32ThroughConfigSpace"},
        {KEP_MAC_TYPE_1G_66, OLVI_INIT_ROUTE_PCI_IO, 22, "_KepReadMacRegister32ThroughConfigSpace"},
        {KEP_MAC_TYPE_1G_72, OLVI_INIT_ROUTE_PCI_IO, 315, "_KepOlviIsCsrAccessViaPciIoAllowed"},
        // The base driver's route wins over every other.
        {KEP_MAC_TYPE_1G_63, kUpdateFallbackFlags, 22, "_KepBaseDriverReadMacRegister32"},
        {KEP_MAC_TYPE_1G_54, kUpdateFallbackFlags | OLVI_INIT_ROUTE_PCI_IO, 25, "_KepBaseDriverWriteMacRegister32"},
        {KEP_MAC_TYPE_1G_63, kUpdateFallbackFlags, 144, "_KepBaseDriverReadFlash32"},
        {KEP_MAC_TYPE_1G_63, kUpdateFallbackFlags, 147, "_KepBaseDriverReadFlashImage"},
        {KEP_MAC_TYPE_1G_63, kUpdateFallbackFlags, 137, "_KepOlviGetMaxFlashWindowSize"},
        {KEP_MAC_TYPE_1G_63, kUpdateFlags, 137, ""},
        // Bit 14 routes through the base driver only in runtime D3.
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_BASE_DRIVER_D3, 22, "_KepOlviReadMacRegister"},
    });
}

TEST(OlviSlots, BaseDriverRouteForEveryMacId)
{
    for (uint64_t macId : kAllMacIds) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << macId);
        const OLVI_FILL_FACTS facts = Facts(macId, kUpdateFallbackFlags);
        EXPECT_EQ("_KepBaseDriverReadMacRegister32", In(facts, 22));
        EXPECT_EQ("_KepBaseDriverWriteMacRegister32", In(facts, 25));
        for (uint32_t slot : {144u, 145u, 146u, 152u, 153u, 154u}) {
            EXPECT_EQ(0u, In(facts, slot).find("_KepBaseDriver")) << "slot " << slot;
        }
    }
    OLVI_FILL_FACTS d3 = Facts(KEP_MAC_TYPE_1G_70, OLVI_INIT_BASE_DRIVER_D3);
    d3.RuntimeD3 = true;
    EXPECT_EQ("_KepBaseDriverReadMacRegister32", In(d3, 22));
}

TEST(OlviSlots, FlashAccessRules)
{
    CheckRows({
        // Serial route for register routes 2 and 4.
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_ROUTE_PORT_IO, 144, "KepSerialReadFlash32"},
        {KEP_MAC_TYPE_1G_70, OLVI_INIT_ROUTE_PCI_IO, 154, "KepSerialWriteFlash8"},
        // Flash through the I/O-port window.
        {KEP_MAC_TYPE_1G_63, OLVI_INIT_FLASH_BY_PORT_IO, 145, "_KepOlviReadFlashIo16"},
        // Nothing mapped: the newest MACs have no flash access, the others serial.
        {KEP_MAC_TYPE_1G_70, kUpdateFlags, 144, "cleared"},
        {KEP_MAC_TYPE_1G_72, kUpdateFlags, 152, "cleared"},
        {KEP_MAC_TYPE_1G_69, kUpdateFlags, 144, "KepSerialReadFlash32"},
        {KEP_MAC_TYPE_1G_31, kUpdateFlags, 146, "KepSerialReadFlash8"},
        // LOM: the chipset's flash controller whatever the route.
        {KEP_MAC_TYPE_1G_50, kUpdateFlags, 144, "_KepOlviReadLomFlash32"},
        {KEP_MAC_TYPE_1G_62, OLVI_INIT_ROUTE_PORT_IO, 154, "_KepOlviWriteLomFlash8"},
        // MAC id 40 writes serially.
        {KEP_MAC_TYPE_1G_40, OLVI_INIT_FLASH_BY_PORT_IO, 144, "_KepOlviReadFlashIo32"},
        {KEP_MAC_TYPE_1G_40, OLVI_INIT_FLASH_BY_PORT_IO, 152, "KepSerialWriteFlash32"},
        // Erase by MAC id.
        {KEP_MAC_TYPE_1G_1, 0, 155, "KepParallelEraseFlashImage"},
        {KEP_MAC_TYPE_1G_8, 0, 156, "KepParallelEraseFlashRegion"},
        {KEP_MAC_TYPE_1G_7, 0, 155, "KepSerialEraseFlashImage"},
        {KEP_MAC_TYPE_1G_40, 0, 156, "KepSerialEraseFlashRegion"},
        {KEP_MAC_TYPE_1G_31, 0, 155, "_KepOlviEraseFlashAboveShadowRam"},
        {KEP_MAC_TYPE_1G_31, 0, 156, "KepSerialEraseFlashRegion"},
        {KEP_MAC_TYPE_1G_55, 0, 155, "_KepOlviEraseLomFlash"},
        {KEP_MAC_TYPE_1G_55, 0, 156, "_KepOlviEraseLomFlashRegion"},
        {KEP_MAC_TYPE_1G_63, 0, 155, "_KepOlviEraseFlashByFla"},
        {KEP_MAC_TYPE_1G_72, 0, 156, "KepSerialEraseFlashRegion"},
        // Whole-image write and verify.
        {KEP_MAC_TYPE_1G_31, 0, 160, "_KepOlviWriteQ39FlashImage"},
        {KEP_MAC_TYPE_1G_30, 0, 160, "KepGenericWriteFlashImage"},
        {KEP_MAC_TYPE_1G_70, 0, 171, "KepGenericVerifyFlash"},
        {KEP_MAC_TYPE_1G_67, 0, 147, "_KepQ73ReadFlashImageMemoryMappedIo"},
        {KEP_MAC_TYPE_1G_66, 0, 147, ""},
    });
}

// With the window mapped the flash is reached through it; the LOM rule and
// driverless mode come after.
TEST(OlviSlots, FlashAccessWithAMappedWindowAndInDriverlessMode)
{
    CheckRows(
        {
            {KEP_MAC_TYPE_1G_70, kUpdateFlags, 144, "KepMemReadFlash32"},
            {KEP_MAC_TYPE_1G_63, kUpdateFlags, 154, "KepMemWriteFlash8"},
            {KEP_MAC_TYPE_1G_55, kUpdateFlags, 144, "_KepOlviReadLomFlash32"},
            {KEP_MAC_TYPE_1G_70, OLVI_INIT_ROUTE_PORT_IO, 144, "KepSerialReadFlash32"},
        },
        [](OLVI_FILL_FACTS *F) { F->FlashMapped = true; });
    CheckRows(
        {
            {KEP_MAC_TYPE_1G_63, kUpdateFlags, 144, "KepSerialReadFlash32"},
            {KEP_MAC_TYPE_1G_55, kUpdateFlags, 152, "KepSerialWriteFlash32"},
            {KEP_MAC_TYPE_1G_69, kUpdateFlags, 146, "KepSerialReadFlash8"},
            // Above 69 driverless mode changes nothing.
            {KEP_MAC_TYPE_1G_70, kUpdateFlags, 144, "KepMemReadFlash32"},
        },
        [](OLVI_FILL_FACTS *F) {
            F->FlashMapped = true;
            F->Driverless = true;
        });
    CheckRows(
        {
            {KEP_MAC_TYPE_1G_63, kUpdateFlags, 144, "KepMemReadFlash32"},
            {KEP_MAC_TYPE_1G_50, kUpdateFlags, 153, "KepMemWriteFlash16"},
        },
        [](OLVI_FILL_FACTS *F) {
            F->Driverless = true;
            F->LegacyDriver = true;
        });
}

TEST(OlviSlots, MacId71HasNoFlashDescription)
{
    const OLVI_FILL_FACTS facts = Facts(KEP_MAC_TYPE_1G_71, kUpdateFlags);
    for (uint32_t slot : {122u, 123u, 124u, 125u, 171u, 172u}) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        EXPECT_EQ("", In(facts, slot));
    }
    const OLVI_FILL_FACTS other = Facts(KEP_MAC_TYPE_1G_70, kUpdateFlags);
    EXPECT_EQ("_KepOlviGetFlashSize", In(other, 122));
    EXPECT_EQ("cleared", In(other, 124));
    EXPECT_EQ("KepGenericVerifyFlash", In(other, 171));
}

// Flash mode 2 (no flash) on 69..72 empties the flash slots and mirrors the
// OTP image into the Shadow RAM.
TEST(OlviSlots, NoFlashModeClearsTheFlashSlots)
{
    for (uint64_t macId : {KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_71, KEP_MAC_TYPE_1G_72}) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << macId);
        OLVI_FILL_FACTS facts = Facts(macId, kUpdateFlags);
        facts.FlashMode = OLVI_FLASH_MODE_NO_FLASH;
        for (uint32_t slot : {128u, 129u, 131u, 144u, 145u, 146u, 149u, 150u, 151u, 152u, 153u, 154u, 155u, 156u,
                              157u, 160u, 164u, 166u, 171u, 294u}) {
            EXPECT_EQ("cleared", In(facts, slot)) << "slot " << slot;
        }
        EXPECT_EQ("_KepOlviMirrorOtpImageToShadowRam", In(facts, 339));
        facts.FlashMode = OLVI_FLASH_MODE_VALID;
        EXPECT_EQ("", In(facts, 339));
        EXPECT_EQ("_KepOlviGetNvmVersionString", In(facts, 294));
    }
    OLVI_FILL_FACTS older = Facts(KEP_MAC_TYPE_1G_67, kUpdateFlags);
    older.FlashMode = OLVI_FLASH_MODE_NO_FLASH;
    EXPECT_EQ("", In(older, 339));
}

TEST(OlviSlots, VariantsByMacId)
{
    CheckRows({
        {KEP_MAC_TYPE_1G_72, 0, 218, "_KepOlviBlinkAdapterLedQ71"},
        {KEP_MAC_TYPE_1G_71, 0, 218, "_KepOlviBlinkAdapterLed"},
        {KEP_MAC_TYPE_1G_66, 0, 219, ""},
        {KEP_MAC_TYPE_1G_67, 0, 219, "_KepOlviBlinkAdapterLedEx"},
        {KEP_MAC_TYPE_1G_72, 0, 219, ""},
        {KEP_MAC_TYPE_1G_69, 0, 41, "_KepOlviReadMphyRegister"},
        {KEP_MAC_TYPE_1G_70, 0, 41, "cleared"},
        {KEP_MAC_TYPE_1G_69, 0, 57, "_KepOlviSetMphyKxMode"},
        {KEP_MAC_TYPE_1G_13, 0, 98, "_KepOlviCalculateEepromSizeWord"},
        {KEP_MAC_TYPE_1G_11, 0, 98, "_KepOlviCalculateEepromSizeWordNone"},
        {KEP_MAC_TYPE_1G_63, 0, 99, "_KepOlviUpdateEepromSizeWord"},
        {KEP_MAC_TYPE_1G_62, 0, 99, "_KepOlviUpdateEepromSizeWordNone"},
        {KEP_MAC_TYPE_1G_20, 0, 100, "_KepOlviVerifyEepromSizeWord"},
        {KEP_MAC_TYPE_1G_63, 0, 100, "_KepOlviVerifyEepromSizeWordNone"},
        {KEP_MAC_TYPE_1G_66, 0, 111, "_KepOlviWriteEepromImage2"},
        {KEP_MAC_TYPE_1G_65, 0, 111, "_KepOlviWriteEepromImage"},
        {KEP_MAC_TYPE_1G_64, 0, 114, "_KepGenericWriteShadowRamImageToBuffer"},
        {KEP_MAC_TYPE_1G_66, 0, 114, "_KepOlviWriteShadowRamImageToBuffer"},
        {KEP_MAC_TYPE_1G_20, 0, 116, "_KepOlviEraseEeprom"},
        {KEP_MAC_TYPE_1G_30, 0, 116, ""},
        {KEP_MAC_TYPE_1G_62, 0, 119, ""},
        {KEP_MAC_TYPE_1G_63, 0, 120, "_KepOlviWriteETrackId"},
        {KEP_MAC_TYPE_1G_72, 0, 289, "_KepQ71WriteMacAddressToEeprom"},
        {KEP_MAC_TYPE_1G_66, 0, 289, "_KepOlviWriteMacAddressToEeprom2"},
        {KEP_MAC_TYPE_1G_65, 0, 289, "_KepOlviWriteMacAddressToEeprom"},
        {KEP_MAC_TYPE_1G_71, 0, 297, "_KepOlviGetInvmVersionString"},
        {KEP_MAC_TYPE_1G_69, 0, 297, "cleared"},
        {KEP_MAC_TYPE_1G_64, 0, 235, "_KepOlviGetFifoSizeQ61"},
        {KEP_MAC_TYPE_1G_68, 0, 237, "_KepOlviReadFifo32Q64"},
        {KEP_MAC_TYPE_1G_71, 0, 239, "_KepOlviReadPacketBufferQ70"},
        {KEP_MAC_TYPE_1G_64, 0, 239, "cleared"},
        {KEP_MAC_TYPE_1G_63, 0, 240, "_KepOlviGetPacketBufferSplit"},
        {KEP_MAC_TYPE_1G_30, 0, 241, ""},
        {KEP_MAC_TYPE_1G_31, 0, 241, "_KepGenericGetMsixConfiguration"},
        {KEP_MAC_TYPE_1G_13, 0, 245, ""},
        {KEP_MAC_TYPE_1G_20, 0, 245, "_KepGenericGetMsiConfiguration"},
        {KEP_MAC_TYPE_1G_52, 0, 273, "_KepOlviGetQorvixPoolInfo"},
        {KEP_MAC_TYPE_1G_51, 0, 273, ""},
        {KEP_MAC_TYPE_1G_52, 0, 304, "_KepOlviReadRxTimestampSequenceId"},
        {KEP_MAC_TYPE_1G_70, 0, 304, ""},
        {KEP_MAC_TYPE_1G_64, 0, 305, "_KepOlviAdjustTimesyncFrequency"},
        {KEP_MAC_TYPE_1G_66, 0, 305, "_KepOlviAdjustTimesyncFrequencyQ64"},
        {KEP_MAC_TYPE_1G_63, 0, 305, ""},
        {KEP_MAC_TYPE_1G_69, 0, 308, "_KepOlviAdjustTimesyncSystemTime"},
        {KEP_MAC_TYPE_1G_70, 0, 308, "_KepOlviAdjustTimesyncSystemTimeQ70"},
        {KEP_MAC_TYPE_1G_69, 0, 316, "cleared"},
        {KEP_MAC_TYPE_1G_68, 0, 316, "_KepOlviSetEeeParameter"},
        {KEP_MAC_TYPE_1G_69, 0, 318, "_KepOlviIsEeeAdvertised"},
        {KEP_MAC_TYPE_1G_72, 0, 318, "cleared"},
        {KEP_MAC_TYPE_1G_66, 0, 320, ""},
        {KEP_MAC_TYPE_1G_54, 0, 321, "_KepOlviConfigureK1"},
        {KEP_MAC_TYPE_1G_53, 0, 321, ""},
        {KEP_MAC_TYPE_1G_54, 0, 322, ""},
        {KEP_MAC_TYPE_1G_63, 0, 323, ""},
        {KEP_MAC_TYPE_1G_31, 0, 333, "_KepOlviIsPhyResetBlocked"},
        {KEP_MAC_TYPE_1G_30, 0, 333, ""},
        {KEP_MAC_TYPE_1G_67, 0, 328, "_KepOlviGetFirmwareVersionDate"},
        {KEP_MAC_TYPE_1G_72, 0, 328, "_KepOlviGetFirmwareVersionRev"},
        {KEP_MAC_TYPE_1G_70, 0, 133, "_KepQ70GetModuleFromComboImage"},
        {KEP_MAC_TYPE_1G_72, 0, 133, "_KepQ71GetModuleFromComboImage"},
        {KEP_MAC_TYPE_1G_69, 0, 346, "_KepQ73ReadThermalData"},
        {KEP_MAC_TYPE_1G_70, 0, 346, ""},
    });
}

TEST(OlviSlots, OtpSlotsOnlyWithNvmDetection)
{
    CheckRows({
        {KEP_MAC_TYPE_1G_70, OLVI_INIT_NVM, 334, "_KepQ70InitializeOtp"},
        {KEP_MAC_TYPE_1G_72, OLVI_INIT_NVM, 337, "_KepReadOtp"},
        {KEP_MAC_TYPE_1G_71, OLVI_INIT_NVM, 345, "_KepGetAvailableOtpSize"},
        {KEP_MAC_TYPE_1G_70, OLVI_INIT_FLASH, 334, ""},
        {KEP_MAC_TYPE_1G_70, OLVI_INIT_FLASH, 337, ""},
        {KEP_MAC_TYPE_1G_69, OLVI_INIT_NVM, 334, ""},
    });
}

TEST(OlviSlots, VirtualFunctionsDoNotReset)
{
    OLVI_FILL_FACTS facts = Facts(KEP_MAC_TYPE_1G_65, kUpdateFlags);
    for (uint16_t deviceId : {uint16_t{0x1F60}, uint16_t{0x10CA}, uint16_t{0x1F70}, uint16_t{0x1F71}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "device 0x" << deviceId);
        facts.DeviceId = deviceId;
        EXPECT_EQ("_KepOlviNoReset", In(facts, 4));
    }
    facts.DeviceId = 0x1F20;
    EXPECT_EQ("_KepOlviResetAdapter", In(facts, 4));
}

// Every row's index is a slot of the table, and a built row's
// implementation is named.
TEST(OlviSlots, RowsAreWellFormed)
{
    ASSERT_GT(_KepOlviFillRowCount, 0u);
    for (uint32_t i = 0; i < _KepOlviFillRowCount; i++) {
        SCOPED_TRACE(::testing::Message() << "row " << i << " " << _KepOlviFillRows[i].Implementation);
        EXPECT_LT(_KepOlviFillRows[i].Slot, KEP_ADAPTER_FUNCTION_SLOT_COUNT);
        EXPECT_NE(nullptr, _KepOlviFillRows[i].Implementation);
        EXPECT_GT(std::strlen(_KepOlviFillRows[i].Implementation), 0u);
    }
    ASSERT_EQ(1u, _KepOlviPrivateFillRowCount);
    EXPECT_EQ(26u, _KepOlviPrivateFillRows[0].Slot);
    EXPECT_STREQ("_KepOlviGetPrivateCount", _KepOlviPrivateFillRows[0].Implementation);
}

// The filled table of a record agrees with the rows: a built row leaves its
// implementation in the slot, an empty or cleared one leaves it null; and a
// second run writes the same table.
TEST(OlviSlots, FilledTableMatchesTheRowsAndIsIdempotent)
{
    for (uint64_t macId : kAllMacIds) {
        for (uint32_t flags : {0u, kUpdateFlags, kUpdateFallbackFlags, OLVI_INIT_ROUTE_PORT_IO | OLVI_INIT_NVM}) {
            SCOPED_TRACE(::testing::Message() << "MAC id " << macId << std::hex << " flags 0x" << flags);
            TestAdapter adapter;
            adapter.Record()->MacType = macId;
            adapter.Record()->DeviceId = 0x1D00;
            // MAC ids 70-72 answer the flash mode through slot 126, which the
            // first run fills (this record has no flash: mode 2 from then on),
            // so the table is checked from the second run on.
            _KepOlviSetupFunctionMappings(adapter.Record(), flags);
            _KepOlviSetupFunctionMappings(adapter.Record(), flags);
            OLVI_FILL_FACTS facts;
            _KepOlviGatherFillFacts(adapter.Record(), flags, &facts);
            for (uint32_t slot = 1; slot < KEP_ADAPTER_FUNCTION_SLOT_COUNT; slot++) {
                const OLVI_FILL_ROW *row = _KepOlviDecidingRow(&facts, slot);
                if (row == nullptr) {
                    EXPECT_EQ(nullptr, adapter.SlotAt(slot)) << "slot " << slot << " is written by no row";
                } else if (!row->Built || std::string(row->Implementation) == OLVI_SLOT_CLEARED_NAME) {
                    EXPECT_EQ(nullptr, adapter.SlotAt(slot)) << "slot " << slot << " " << row->Implementation;
                } else {
                    EXPECT_NE(nullptr, adapter.SlotAt(slot)) << "slot " << slot << " " << row->Implementation;
                }
            }
            EXPECT_NE(nullptr, adapter.Table().InitializeAdapter);
            std::vector<void *> first(KEP_ADAPTER_FUNCTION_SLOT_COUNT);
            std::memcpy(first.data(), &adapter.Table(), sizeof(KEP_ADAPTER_FUNCTION_TABLE));
            _KepOlviSetupFunctionMappings(adapter.Record(), flags);
            EXPECT_EQ(0, std::memcmp(first.data(), &adapter.Table(), sizeof(KEP_ADAPTER_FUNCTION_TABLE)));
            ASSERT_NE(nullptr, adapter.Private().GetPrivateFamilyConstant);
            uint32_t count = 7;
            EXPECT_EQ(KEP_SUCCESS, adapter.Private().GetPrivateFamilyConstant(&count));
            EXPECT_EQ(0u, count);
        }
    }
}

// Slot 7 re-runs the filler: register type 1 switches every register access
// to the I/O-port window, which fails without an I/O base.
TEST(OlviSlots, RegisterAccessSelectionSwitchesTheRoute)
{
    TestAdapter adapter;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_63;
    _KepOlviSetupFunctionMappings(adapter.Record(), kUpdateFlags);
    ASSERT_NE(nullptr, adapter.Table().SelectRegisterAccess);
    EXPECT_EQ(KEP_SUCCESS, adapter.Table().SelectRegisterAccess(adapter.Handle(), 1, 0));
    EXPECT_EQ(_KepOlviReadMacRegisterIo, adapter.Table().ReadMacRegister32);
    EXPECT_EQ(_KepOlviWriteMacRegisterIo, adapter.Table().WriteMacRegister32);
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, KepReadMacRegister32(adapter.Handle(), 0x8, &value));
    EXPECT_EQ(KEP_SUCCESS, adapter.Table().SelectRegisterAccess(adapter.Handle(), 0, 1));
    EXPECT_EQ(_KepOlviReadMacRegister, adapter.Table().ReadMacRegister32);
    // The I/O-port flash access is not built yet; driverless mode reaches the
    // flash serially whatever the route.
    if (KepIsDriverlessMode()) {
        EXPECT_EQ(KepSerialReadFlash32, adapter.Table().ReadFlash32);
    } else {
        EXPECT_EQ(nullptr, adapter.Table().ReadFlash32);
    }
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviSelectRegisterAccess(UnregisteredHandle(), 0, 0));
}

TEST(OlviSlots, TableOnlyOperations)
{
    TestAdapter adapter;
    struct Row {
        uint64_t MacId;
        bool Variant;
        uint32_t VerifyStart;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_31, false, 0x2100}, {KEP_MAC_TYPE_1G_51, false, 0x100}, {KEP_MAC_TYPE_1G_52, true, 0x100},
        {KEP_MAC_TYPE_1G_63, false, 0x100},  {KEP_MAC_TYPE_1G_64, true, 0x100},  {KEP_MAC_TYPE_1G_72, true, 0x100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId);
        adapter.Record()->MacType = row.MacId;
        _KepOlviSetupFunctionMappings(adapter.Record(), kUpdateFlags);
        EXPECT_EQ(row.Variant, adapter.Table().IsMacTypeVariant(adapter.Handle()));
        uint32_t start = 0x100;
        EXPECT_EQ(KEP_SUCCESS, adapter.Table().AdjustFlashVerifyRange(adapter.Handle(), &start));
        EXPECT_EQ(row.VerifyStart, start);
        EXPECT_EQ(KEP_MODULE_ID_1G, adapter.Table().GetAdapterModuleId(adapter.Handle()));
        // StartAdapter is built; a record without the family's interface is
        // refused as an invalid handle.
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepStartAdapter(adapter.Handle()));
    }
}

} // namespace
