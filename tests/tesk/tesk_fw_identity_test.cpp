// Firmware identity, host-interface commands and sensors of the J46 and J47
// generations against simulated adapters, through the public operations:
// the security-revision raise's module mask and its command, the opt-in
// query, the raw host-interface command, the J46 firmware version text, the
// firmware status, the PBA number and part-number string, the sideband
// range checks, thermal data, the over-temperature checks and the
// PHY-reset block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepadapter.h"
#include "kepos_system.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepregister.h"
#include "kepadminq.h"
#include "kepfunctiontable.h"
#include "tesk_J47_eeprom.h"
#include "tesk_host_if.h"
#include "tesk_i.h"
#include "tesk_i_fw.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] =
    "[host]\n"
    "sysname = VMkernel\n"
    "virtual_clock = yes\n"
    "\n[adapter j46]\nfamily = 10g\nlocation = 0000:51:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:52:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "nvm_size = 0x220000\nflash_jedec = 0xEF4015\nmin_srev = 3\nsrev_opt_in = yes\n"
    "\n[adapter j47x]\nfamily = 10g\nlocation = 0000:53:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "\n[adapter legacy]\nfamily = 10g\nlocation = 0000:54:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "eeprom_pba = 0x12345678\n";

constexpr uint8_t kBusJ46 = 0x51;
constexpr uint8_t kBusJ47 = 0x52;
constexpr uint8_t kBusJ47EmX = 0x53;
constexpr uint8_t kBusLegacyPba = 0x54;
constexpr uint32_t kInitFlags = kTeskNvmInitFlags;

class TeskFwIdentityTest : public TeskOnSimHost {
protected:
    TeskFwIdentityTest() : TeskOnSimHost(kHost) {}
    // The mask checks and the raise on an adapter whose minimum revisions
    // were cleared.
    void RaiseOnce();
};

using Opened = TeskOpenedAdapter;

// The command byte of the host-interface RAM's first dword: what was sent
// last (or its reply's echo).
uint32_t LastCommand(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t first = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Handle, TESK_FLEX_MNG, &first));
    return first & 0xFFu;
}

void ClearLastCommand(KEP_ADAPTER_HANDLE Handle)
{
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, TESK_FLEX_MNG, 0));
}

TEST_F(TeskFwIdentityTest, SecurityRevisionRaiseTakesTheWholeModuleSet)
{
    RaiseOnce();
    // A firmware that does not answer raises nothing. The fault holds from
    // the open on, whose own commands (the flash information) also go
    // unanswered.
    SetFault("j47.hi_no_answer", "always");
    Opened again(kBusJ47);
    ASSERT_EQ(0u, again.Status);
    uint64_t mask = TESK_J47_SECURITY_REVISION_MODULES;
    EXPECT_EQ(KEP_STATUS_HOST_INTERFACE_SEND_FAILED, KepUpdateMinimalSecurityRevision(again.Handle, &mask));
}

void TeskFwIdentityTest::RaiseOnce()
{
    Opened adapter(kBusJ47);
    ASSERT_EQ(0u, adapter.Status);
    // The minimum revisions start below the running modules' revision 3.
    for (uint32_t word = 0x46; word <= 0x4B; word++) {
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(adapter.Handle, word, 0));
    }
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(adapter.Handle));
    const struct {
        const char *Name;
        uint64_t Mask;
        KEP_STATUS Status;
        bool Sent;
        uint32_t Minimum; // of modules 7, 9 and 21 afterwards
    } rows[] = {
        {"one module of the set", 0x80, KEP_STATUS_NOT_IMPLEMENTED, false, 0},
        {"two modules of the set", 0x200080, KEP_STATUS_NOT_IMPLEMENTED, false, 0},
        {"the set and module 0", TESK_J47_SECURITY_REVISION_MODULES | 0x1, KEP_INVALID_PARAMETER, false, 0},
        {"a module beyond 32", 1ull << 40, KEP_INVALID_PARAMETER, false, 0},
        {"the set", TESK_J47_SECURITY_REVISION_MODULES, KEP_SUCCESS, true, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ClearLastCommand(adapter.Handle);
        uint64_t mask = row.Mask;
        EXPECT_EQ(row.Status, KepUpdateMinimalSecurityRevision(adapter.Handle, &mask));
        // The raise ends with the checksum update, which commits the Shadow RAM.
        EXPECT_EQ(row.Sent ? TESK_HI_CMD_SHADOW_RAM_FLUSH : 0u, LastCommand(adapter.Handle));
        for (uint32_t module : {7u, 9u, 21u}) {
            uint32_t revision = 0xEEEEEEEEu;
            EXPECT_EQ(KEP_SUCCESS, _KepTeskGetMinimalRollbackRevision(adapter.Handle, module, &revision));
            EXPECT_EQ(row.Minimum, revision) << "module " << module;
        }
    }
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepJ47UpdateMinimalSecurityRevision(nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ47UpdateMinimalSecurityRevision(adapter.Handle, nullptr));
}

TEST_F(TeskFwIdentityTest, OptInQuery)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        const char *NoAnswer;
        bool Supported;
        uint32_t Sent;
    } rows[] = {
        {"opted in", kBusJ47, nullptr, true, TESK_HI_CMD_OPT_IN_QUERY},
        {"not opted in", kBusJ47EmX, nullptr, false, TESK_HI_CMD_OPT_IN_QUERY},
        {"no answer", kBusJ47, "always", false, TESK_HI_CMD_OPT_IN_QUERY},
        {"J46 has no such query", kBusJ46, nullptr, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetFault("j47.hi_no_answer", row.NoAnswer);
        Opened adapter(row.Bus);
        ASSERT_EQ(0u, adapter.Status);
        ClearLastCommand(adapter.Handle);
        EXPECT_EQ(row.Supported, KepIsOptInSupported(adapter.Handle));
        EXPECT_EQ(row.Sent, LastCommand(adapter.Handle));
    }
}

TEST_F(TeskFwIdentityTest, RawHostInterfaceCommand)
{
    // Driver information (0xDD) is a command the firmware takes.
    const uint8_t driverInfo[8] = {0xDD, 0x04, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04};
    const struct {
        const char *Name;
        uint32_t Size;
        const char *NoAnswer;
        KEP_STATUS Status;
        bool Sent;
    } rows[] = {
        {"whole dwords", sizeof(driverInfo), nullptr, KEP_SUCCESS, true},
        {"not whole dwords", 6, nullptr, KEP_INVALID_PARAMETER, false},
        {"empty", 0, nullptr, KEP_STATUS_HOST_INTERFACE_SEND_FAILED, false},
        {"larger than the RAM", TESK_HI_MAX_BLOCK_BYTE_LENGTH + 4, nullptr, KEP_STATUS_HOST_INTERFACE_SEND_FAILED,
         false},
        {"no answer", sizeof(driverInfo), "always", KEP_STATUS_HOST_INTERFACE_SEND_FAILED, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetFault("j47.hi_no_answer", row.NoAnswer);
        Opened adapter(kBusJ47);
        ASSERT_EQ(0u, adapter.Status);
        ClearLastCommand(adapter.Handle);
        std::vector<uint8_t> buffer(row.Size + 1, 0);
        std::memcpy(buffer.data() + 1, driverInfo, std::min<size_t>(row.Size, sizeof(driverInfo)));
        // An odd start: the caller's bytes need no alignment.
        EXPECT_EQ(row.Status, _KepTeskSendHostInterfaceCmd(adapter.Handle, buffer.data() + 1, row.Size));
        EXPECT_EQ(row.Sent ? 0xDDu : 0u, LastCommand(adapter.Handle));
    }
    // The public operation reaches it on the J47 family.
    SetFault("j47.hi_no_answer", nullptr);
    Opened j47(kBusJ47);
    ASSERT_EQ(0u, j47.Status);
    uint32_t dwords[2] = {};
    std::memcpy(dwords, driverInfo, sizeof(dwords));
    EXPECT_EQ(KEP_SUCCESS, KepSendHostInterfaceCmd(j47.Handle, dwords, sizeof(dwords)));
    // A J46 has no raw command.
    Opened j46(kBusJ46);
    ASSERT_EQ(0u, j46.Status);
    uint32_t dword = 0xDD;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSendHostInterfaceCmd(j46.Handle, &dword, sizeof(dword)));
}

TEST_F(TeskFwIdentityTest, J46FirmwareVersionText)
{
    Opened adapter(kBusJ46);
    ASSERT_EQ(0u, adapter.Status);
    char text[TESK_FIRMWARE_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetFirmwareVersion(adapter.Handle, text));
    EXPECT_STREQ("DATE:21-7-17 REV:2.3", text);
}

TEST_F(TeskFwIdentityTest, FirmwareStatusBit)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        const char *Adapter;
        uint32_t Register;
        const char *Value; // the register file's value, or null: the firmware's own
        uint32_t Corrupted;
    } rows[] = {
        {"J46 valid", kBusJ46, "j46", 0x10148, nullptr, 0},
        {"J46 corrupted", kBusJ46, "j46", 0x10148, "0x00000001", 1},
        {"J47 valid", kBusJ47, "j47", 0x10148, nullptr, 0},
        {"J47 corrupted", kBusJ47, "j47", 0x10148, "0x00007FFF", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        if (row.Value != nullptr) {
            std::ofstream(host_->Directory() + "/state/" + row.Adapter + "/registers.txt", std::ios::app)
                << "0x" << std::hex << row.Register << " = " << row.Value << "\n";
            Restart();
        }
        Opened adapter(row.Bus);
        ASSERT_EQ(0u, adapter.Status);
        uint32_t corrupted = 0xEE;
        EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareStatus(adapter.Handle, &corrupted));
        EXPECT_EQ(row.Corrupted, corrupted);
    }
}

TEST_F(TeskFwIdentityTest, PbaNumberAndPartNumberString)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Room;
        KEP_STATUS StringStatus;
        uint32_t SizeAfter;
        const char *Text;
        KEP_STATUS NumberStatus;
        uint32_t Number;
    } rows[] = {
        {"string PBA", kBusJ46, 32, KEP_SUCCESS, 32, "G12345-000", KEP_STATUS_EEPROM_READ_FAILED, 0xEEEEEEEEu},
        {"string PBA, exact room", kBusJ47, 11, KEP_SUCCESS, 11, "G12345-000", KEP_STATUS_EEPROM_READ_FAILED,
         0xEEEEEEEEu},
        {"string PBA, too small", kBusJ46, 10, KEP_STATUS_NOT_ENOUGH_SPACE, TESK_PART_NUMBER_TEXT_SIZE, "",
         KEP_STATUS_EEPROM_READ_FAILED, 0xEEEEEEEEu},
        {"legacy PBA", kBusLegacyPba, 11, KEP_SUCCESS, 11, "123456-078", KEP_SUCCESS, 0x12345678u},
        {"legacy PBA, too small", kBusLegacyPba, 4, KEP_STATUS_NOT_ENOUGH_SPACE, TESK_PART_NUMBER_TEXT_SIZE, "",
         KEP_SUCCESS, 0x12345678u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Opened adapter(row.Bus);
        ASSERT_EQ(0u, adapter.Status);
        char text[32] = {};
        uint32_t size = row.Room;
        EXPECT_EQ(row.StringStatus, KepReadPartNumberString(adapter.Handle, text, &size));
        EXPECT_EQ(row.SizeAfter, size);
        if (row.StringStatus == KEP_SUCCESS) {
            EXPECT_STREQ(row.Text, text);
        }
        uint32_t number = 0xEEEEEEEEu;
        EXPECT_EQ(row.NumberStatus, KepReadPbaNumber(adapter.Handle, &number));
        EXPECT_EQ(row.Number, number);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadPartNumberString(adapter.Handle, nullptr, &size));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadPartNumberString(adapter.Handle, text, nullptr));
    }
}

TEST_F(TeskFwIdentityTest, SidebandRangeChecks)
{
    Opened adapter(kBusJ47EmX);
    ASSERT_EQ(0u, adapter.Status);
    const struct {
        const char *Name;
        uint32_t Address;
        uint32_t DeviceType;
        bool Out;
        KEP_STATUS Status;
    } rows[] = {
        {"address 0x10000", 0x10000, 0, true, KEP_INVALID_PARAMETER},
        {"device type 8", 0x0100, 8, true, KEP_INVALID_PARAMETER},
        {"no out value", 0x0100, 0, false, KEP_INVALID_PARAMETER},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        uint32_t value = 0xEEEEEEEEu;
        EXPECT_EQ(row.Status,
                  KepReadSidebandBusRegister(adapter.Handle, row.Address, row.DeviceType, row.Out ? &value : nullptr));
        EXPECT_EQ(0xEEEEEEEEu, value);
        if (row.Out) {
            EXPECT_EQ(row.Status, KepWriteSidebandBusRegister(adapter.Handle, row.Address, row.DeviceType, 1));
        }
    }
    // A J47 has no sideband bus.
    Opened j47(kBusJ47);
    ASSERT_EQ(0u, j47.Status);
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadSidebandBusRegister(j47.Handle, 0x100, 0, &value));
}

TEST_F(TeskFwIdentityTest, OverheatingByFirmwarePhyOrThermalSensor)
{
    Opened adapter(kBusJ47);
    ASSERT_EQ(0u, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    ASSERT_NE(nullptr, hw);
    const uint32_t savedType = hw->phy.type;
    const auto savedCheck = hw->phy.ops.check_overtemp;
    const struct {
        const char *Name;
        uint32_t PhyType;
        int32_t (*Check)(tesk_hw *);
        bool Overheated;
    } rows[] = {
        {"firmware PHY reports over-temperature", TESK_PHY_TYPE_FW_MANAGED, [](tesk_hw *) { return int32_t{1}; },
         true},
        {"firmware PHY reports none", TESK_PHY_TYPE_FW_MANAGED, [](tesk_hw *) { return int32_t{0}; }, false},
        {"firmware PHY without a check", TESK_PHY_TYPE_FW_MANAGED, nullptr, false},
        {"thermal sensor not enabled", savedType, savedCheck, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        hw->phy.type = row.PhyType;
        hw->phy.ops.check_overtemp = row.Check;
        bool overheated = !row.Overheated;
        EXPECT_EQ(KEP_SUCCESS, KepCheckOverheating(adapter.Handle, &overheated));
        EXPECT_EQ(row.Overheated, overheated);
    }
    hw->phy.type = savedType;
    hw->phy.ops.check_overtemp = savedCheck;
}

TEST_F(TeskFwIdentityTest, ThermalDataAndPhyFacts)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        KEP_STATUS Thermal;
        KEP_STATUS PhyVersion;
    } rows[] = {
        // The J46's sensor is off unless the firmware reports it; the J47
        // family's shared code has no sensor reader.
        {"J46", kBusJ46, KEP_STATUS_NOT_IMPLEMENTED, KEP_STATUS_FEATURE_NOT_ENABLED},
        {"J47", kBusJ47, KEP_STATUS_NOT_IMPLEMENTED, KEP_STATUS_FEATURE_NOT_ENABLED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Opened adapter(row.Bus);
        ASSERT_EQ(0u, adapter.Status);
        uint8_t record[TESK_THERMAL_DATA_SIZE] = {};
        EXPECT_EQ(row.Thermal, KepReadThermalData(adapter.Handle, record));
        uint16_t version = 0xEEEE;
        EXPECT_EQ(row.PhyVersion, KepGetPhyFirmwareVersion(adapter.Handle, &version));
        EXPECT_EQ(0xEEEE, version);
    }
}

TEST_F(TeskFwIdentityTest, PhyResetBlockNeedsTheInitFlag)
{
    constexpr uint32_t kBlockRegister = 0x42D0;
    const struct {
        const char *Name;
        uint32_t Flags;
        uint32_t Register;
        bool Blocked;
    } rows[] = {
        {"flag and bit", kInitFlags | 0x10u, 0x1, true},
        {"flag without the bit", kInitFlags | 0x10u, 0xFFFFFFFEu, false},
        {"bit without the flag", kInitFlags, 0x1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Opened adapter(kBusJ46, row.Flags);
        ASSERT_EQ(0u, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kBlockRegister, row.Register));
        EXPECT_EQ(row.Blocked, KepIsPhyResetBlocked(adapter.Handle));
    }
}

} // namespace
