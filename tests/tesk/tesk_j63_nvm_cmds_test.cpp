// The J63 NVM command wrappers and the NVM resource, against the
// command-level fake firmware: what each command carries, the answers it
// reads back, and the refusals before anything is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "debug_capture.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_fake.h"

namespace {

TEST(TeskJ63NvmCommands, ReadCarriesOffsetFlagsModuleAndLength)
{
    struct Case {
        const char *name;
        uint16_t module;
        uint32_t offset;
        bool last;
        bool shadow_ram;
        uint8_t flags;
    };
    const Case cases[] = {
        {"flat flash read", 0, 0x123456, false, false, 0x80},
        {"flat flash read, last", 0, 0xFFFFFF, true, false, 0x81},
        {"Shadow-RAM read", 0, 0x10, true, true, 0x01},
        {"module read", 0x130, 0x000002, false, false, 0x00},
        {"module read with the Shadow-RAM flag", 0x146, 0x000004, true, true, 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        fw.Handlers[TESK_ACI_OPC_NVM_READ] = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &Buffer) {
            for (size_t i = 0; i < Buffer.size(); i++) {
                Buffer[i] = static_cast<uint8_t>(0xA0 + i);
            }
            return kJ63RcOk;
        };
        uint8_t data[6] = {};
        ASSERT_EQ(tesk_aci_read_nvm(fw.Hw(), c.module, c.offset, sizeof(data), data, c.last, c.shadow_ram), 0);
        ASSERT_EQ(fw.Commands.size(), 1u);
        const auto &cmd = fw.Commands[0];
        EXPECT_EQ(cmd.Opcode(), TESK_ACI_OPC_NVM_READ);
        EXPECT_EQ(cmd.NvmOffset(), c.offset);
        EXPECT_EQ(cmd.Param8(3), c.flags);
        EXPECT_EQ(cmd.Param16(4), c.module);
        EXPECT_EQ(cmd.Param16(6), sizeof(data));
        EXPECT_EQ(cmd.Flags() & TESK_ACI_FLAG_RD, 0u) << "a read carries no data to the firmware";
        const uint8_t expected[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
        EXPECT_EQ(std::memcmp(data, expected, sizeof(data)), 0);
    }
}

TEST(TeskJ63NvmCommands, OffsetsBeyondTwentyFourBitsAreRefusedBeforeSending)
{
    TeskJ63NvmFake fw;
    uint8_t data[2] = {};
    EXPECT_EQ(tesk_aci_read_nvm(fw.Hw(), 0, 0x1000000, 2, data, true, false), TESK_ERR_PARAM);
    EXPECT_EQ(tesk_aci_update_nvm(fw.Hw(), 0x42, 0x1000000, 2, data, true, 0), TESK_ERR_PARAM);
    EXPECT_EQ(tesk_aci_update_nvm(fw.Hw(), 0x42, 0x80000000u, 2, data, true, 0), TESK_ERR_PARAM);
    EXPECT_TRUE(fw.Commands.empty());
}

TEST(TeskJ63NvmCommands, UpdateCarriesDataAndTheCallersFlags)
{
    struct Case {
        const char *name;
        bool last;
        uint8_t command_flags;
        uint8_t sent_flags;
    };
    const Case cases[] = {
        {"plain write", false, 0x00, 0x00},
        {"last write", true, 0x00, 0x01},
        {"PFA TLV as a module", false, 0x40, 0x40},
        {"PFA TLV, last", true, 0x40, 0x41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        uint8_t data[4] = {1, 2, 3, 4};
        ASSERT_EQ(tesk_aci_update_nvm(fw.Hw(), 0x146, 0xFFFFFF, sizeof(data), data, c.last, c.command_flags), 0);
        ASSERT_EQ(fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE).size(), 1u);
        const auto cmd = fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE)[0];
        EXPECT_EQ(cmd.NvmOffset(), 0xFFFFFFu);
        EXPECT_EQ(cmd.Param8(3), c.sent_flags);
        EXPECT_EQ(cmd.Param16(4), 0x146);
        EXPECT_EQ(cmd.Param16(6), 4);
        EXPECT_NE(cmd.Flags() & TESK_ACI_FLAG_RD, 0u);
        EXPECT_EQ(cmd.Buffer, std::vector<uint8_t>(data, data + 4));
    }
}

TEST(TeskJ63NvmCommands, EraseSendsTheModuleLengthFromTheShadowRam)
{
    TeskJ63NvmFake fw;
    fw.ShadowRam[8] = 0x1234; // module 7: byte offset 2 * 7 + 2 = 16
    ASSERT_EQ(tesk_aci_erase_nvm(fw.Hw(), 7), 0);
    ASSERT_EQ(fw.Commands.size(), 2u);
    const auto &read = fw.Commands[0];
    EXPECT_EQ(read.Opcode(), TESK_ACI_OPC_NVM_READ);
    EXPECT_EQ(read.NvmOffset(), 16u);
    EXPECT_EQ(read.Param16(6), 2);
    EXPECT_EQ(read.Param8(3), TESK_NVM_LAST_CMD) << "a Shadow-RAM read, the last of its sequence";
    const auto &erase = fw.Commands[1];
    EXPECT_EQ(erase.Opcode(), TESK_ACI_OPC_NVM_ERASE);
    EXPECT_EQ(erase.Param16(4), 7);
    EXPECT_EQ(erase.Param16(6), 0x1234);
    EXPECT_EQ(erase.Param32(0), 0u);
}

TEST(TeskJ63NvmCommands, EraseStopsWhenTheLengthCannotBeRead)
{
    TeskJ63NvmFake fw;
    fw.Handlers[TESK_ACI_OPC_NVM_READ] = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &) { return kJ63RcEio; };
    EXPECT_EQ(tesk_aci_erase_nvm(fw.Hw(), 7), TESK_ERR_ACI_ERROR);
    EXPECT_EQ(fw.Hw()->aci_last_status, kJ63RcEio);
    EXPECT_TRUE(fw.CommandsOf(TESK_ACI_OPC_NVM_ERASE).empty());
}

TEST(TeskJ63NvmCommands, ChecksumVerifyAcceptsOnlyBaba)
{
    struct Case {
        uint16_t answer;
        int32_t status;
    };
    const Case cases[] = {{0xBABA, 0}, {0xBABB, TESK_ERR_NVM_CHECKSUM}, {0x0000, TESK_ERR_NVM_CHECKSUM}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        TeskJ63NvmFake fw;
        fw.ChecksumResult = c.answer;
        DebugCapture capture(0x40);
        EXPECT_EQ(tesk_nvm_validate_checksum(fw.Hw()), c.status);
        ASSERT_EQ(fw.Commands.size(), 1u);
        EXPECT_EQ(fw.Commands[0].Opcode(), TESK_ACI_OPC_NVM_CHECKSUM);
        EXPECT_EQ(fw.Commands[0].Param8(0), TESK_NVM_CHECKSUM_VERIFY);
        const bool logged = capture.Text().find("tesk_nvm_validate_checksum: Invalid Shadow Ram checksum\n") !=
                            std::string::npos;
        EXPECT_EQ(logged, c.status != 0);
    }
}

TEST(TeskJ63NvmCommands, ChecksumVerifyThatFailsReturnsTheCommandStatus)
{
    TeskJ63NvmFake fw;
    fw.Handlers[TESK_ACI_OPC_NVM_CHECKSUM] = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &) {
        return kJ63RcEio;
    };
    EXPECT_EQ(tesk_nvm_validate_checksum(fw.Hw()), TESK_ERR_ACI_ERROR);
}

TEST(TeskJ63NvmCommands, WriteActivateSplitsTheFlagsAndReadsTheResponse)
{
    struct Case {
        uint16_t flags;
        uint8_t byte2;
        uint8_t byte3;
        uint8_t response;
    };
    const Case cases[] = {{0x1234, 0x12, 0x34, 0x01}, {0x0100, 0x01, 0x00, 0x00}, {0x0008, 0x00, 0x08, 0x01}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        TeskJ63NvmFake fw;
        fw.ActivateResponse = c.response;
        uint8_t response = 0xEE;
        ASSERT_EQ(tesk_nvm_write_activate(fw.Hw(), c.flags, &response), 0);
        ASSERT_EQ(fw.Commands.size(), 1u);
        EXPECT_EQ(fw.Commands[0].Opcode(), TESK_ACI_OPC_NVM_WRITE_ACTIVATE);
        EXPECT_EQ(fw.Commands[0].Param8(2), c.byte2);
        EXPECT_EQ(fw.Commands[0].Param8(3), c.byte3);
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(tesk_nvm_write_activate(fw.Hw(), c.flags, nullptr), 0) << "the response is optional";
    }
}

TEST(TeskJ63NvmCommands, WriteActivateFailureLeavesTheResponseAlone)
{
    TeskJ63NvmFake fw;
    fw.Handlers[TESK_ACI_OPC_NVM_WRITE_ACTIVATE] = [](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        KepAdminQSetParameter8(&Desc, 3, 0x01);
        return kJ63RcEio;
    };
    uint8_t response = 0xEE;
    EXPECT_EQ(tesk_nvm_write_activate(fw.Hw(), 0x08, &response), TESK_ERR_ACI_ERROR);
    EXPECT_EQ(response, 0xEE);
}

TEST(TeskJ63NvmCommands, UpdateChecksumRecalculatesThenActivates)
{
    TeskJ63NvmFake fw;
    fw.Hw()->eeprom.type = 0;
    ASSERT_EQ(tesk_update_eeprom_checksum_J63(fw.Hw()), 0);
    EXPECT_NE(fw.Hw()->eeprom.type, 0u) << "the EEPROM parameters are filled first";
    ASSERT_EQ(fw.Commands.size(), 2u);
    EXPECT_EQ(fw.Commands[0].Opcode(), TESK_ACI_OPC_NVM_CHECKSUM);
    EXPECT_EQ(fw.Commands[0].Param8(0), TESK_NVM_CHECKSUM_RECALC);
    EXPECT_EQ(fw.Commands[1].Opcode(), TESK_ACI_OPC_NVM_WRITE_ACTIVATE);
    EXPECT_EQ(fw.Commands[1].Param8(2), 0x01);
    EXPECT_EQ(fw.Commands[1].Param8(3), 0x00);

    // A failed recalculation activates nothing.
    TeskJ63NvmFake failing;
    failing.Handlers[TESK_ACI_OPC_NVM_CHECKSUM] = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &) {
        return kJ63RcEio;
    };
    EXPECT_EQ(tesk_update_eeprom_checksum_J63(failing.Hw()), TESK_ERR_ACI_ERROR);
    EXPECT_TRUE(failing.CommandsOf(TESK_ACI_OPC_NVM_WRITE_ACTIVATE).empty());
}

TEST(TeskJ63NvmCommands, CommandsWithoutParameters)
{
    struct Case {
        const char *name;
        int32_t (*run)(tesk_hw *);
        uint16_t opcode;
    };
    const Case cases[] = {
        {"save factory settings", tesk_nvm_save_factory_settings, TESK_ACI_OPC_NVM_SAVE_FACTORY_SETTINGS},
        {"EMP reset activation", tesk_aci_nvm_update_empr, TESK_ACI_OPC_NVM_UPDATE_EMPR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        ASSERT_EQ(c.run(fw.Hw()), 0);
        ASSERT_EQ(fw.Commands.size(), 1u);
        EXPECT_EQ(fw.Commands[0].Opcode(), c.opcode);
        EXPECT_EQ(fw.Commands[0].Param32(0) | fw.Commands[0].Param32(4), 0u);
        EXPECT_TRUE(fw.Commands[0].Buffer.empty());
    }
}

TEST(TeskJ63NvmCommands, ConfigurationReadAndWrite)
{
    TeskJ63NvmFake fw;
    fw.Handlers[TESK_ACI_OPC_NVM_CFG_READ] = [](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer) {
        KepAdminQSetParameter16(&Desc, 2, 3);
        Buffer[0] = 0x5A;
        return kJ63RcOk;
    };
    uint8_t entries[8] = {};
    uint16_t count = 0;
    ASSERT_EQ(tesk_aci_read_nvm_cfg(fw.Hw(), 0x03, 0xBEEF, entries, sizeof(entries), &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries[0], 0x5A);
    const auto read = fw.CommandsOf(TESK_ACI_OPC_NVM_CFG_READ).at(0);
    EXPECT_EQ(read.Param8(0), 0x03);
    EXPECT_EQ(read.Param16(4), 0xBEEF);
    EXPECT_EQ(tesk_aci_read_nvm_cfg(fw.Hw(), 0, 1, entries, sizeof(entries), nullptr), 0) << "the count is optional";

    uint8_t out[6] = {9, 8, 7, 6, 5, 4};
    ASSERT_EQ(tesk_aci_write_nvm_cfg(fw.Hw(), 0x02, out, sizeof(out), 2), 0);
    const auto write = fw.CommandsOf(TESK_ACI_OPC_NVM_CFG_WRITE).at(0);
    EXPECT_EQ(write.Param8(0), 0x02);
    EXPECT_EQ(write.Param16(2), 2);
    EXPECT_NE(write.Flags() & TESK_ACI_FLAG_RD, 0u);
    EXPECT_EQ(write.Buffer, std::vector<uint8_t>(out, out + 6));
}

TEST(TeskJ63NvmCommands, PackageDataAndComponentTable)
{
    TeskJ63NvmFake fw;
    // Length 0 without a buffer is sent; a length without a buffer is not.
    EXPECT_EQ(tesk_nvm_set_pkg_data(fw.Hw(), true, nullptr, 0), 0);
    EXPECT_EQ(tesk_nvm_set_pkg_data(fw.Hw(), false, nullptr, 4), TESK_ERR_PARAM);
    uint8_t pkg[3] = {1, 2, 3};
    EXPECT_EQ(tesk_nvm_set_pkg_data(fw.Hw(), false, pkg, sizeof(pkg)), 0);
    const auto sent = fw.CommandsOf(TESK_ACI_OPC_NVM_PKG_DATA);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Param8(3), TESK_NVM_PKG_DELETE);
    EXPECT_TRUE(sent[0].Buffer.empty());
    EXPECT_EQ(sent[1].Param8(3), 0);
    EXPECT_EQ(sent[1].Buffer, std::vector<uint8_t>(pkg, pkg + 3));
    EXPECT_NE(sent[1].Flags() & TESK_ACI_FLAG_RD, 0u);

    uint8_t entry[4] = {4, 3, 2, 1};
    uint8_t response = 0;
    uint8_t code = 0;
    EXPECT_EQ(tesk_nvm_pass_component_tbl(fw.Hw(), nullptr, 4, 1, &response, &code), TESK_ERR_PARAM);
    EXPECT_EQ(tesk_nvm_pass_component_tbl(fw.Hw(), entry, 4, 1, nullptr, &code), TESK_ERR_PARAM);
    EXPECT_EQ(tesk_nvm_pass_component_tbl(fw.Hw(), entry, 4, 1, &response, nullptr), TESK_ERR_PARAM);
    EXPECT_TRUE(fw.CommandsOf(TESK_ACI_OPC_NVM_PASS_COMPONENT_TBL).empty());
    fw.Handlers[TESK_ACI_OPC_NVM_PASS_COMPONENT_TBL] = [](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        KepAdminQSetParameter8(&Desc, 0, 0x01);
        KepAdminQSetParameter8(&Desc, 1, 0x07);
        return kJ63RcOk;
    };
    ASSERT_EQ(tesk_nvm_pass_component_tbl(fw.Hw(), entry, sizeof(entry), TESK_NVM_COMP_TBL_FIRST_AND_LAST, &response,
                                          &code),
              0);
    EXPECT_EQ(response, 0x01);
    EXPECT_EQ(code, 0x07);
    const auto table = fw.CommandsOf(TESK_ACI_OPC_NVM_PASS_COMPONENT_TBL).at(0);
    EXPECT_EQ(table.Param8(3), TESK_NVM_COMP_TBL_FIRST_AND_LAST);
    EXPECT_EQ(table.Buffer, std::vector<uint8_t>(entry, entry + 4));
}

TEST(TeskJ63NvmCommands, SanitizeCleanJudgesTheStatusByte)
{
    struct Case {
        uint8_t status_byte;
        int32_t result;
    };
    const Case cases[] = {
        {0x03, 0}, {0x0C, 0}, {0x0F, 0},
        {0x00, TESK_ERR_ACI_ERROR}, {0x01, TESK_ERR_ACI_ERROR}, {0x04, TESK_ERR_ACI_ERROR},
        {0x07, TESK_ERR_ACI_ERROR}, {0x0D, TESK_ERR_ACI_ERROR}, {0x02, TESK_ERR_ACI_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status_byte));
        TeskJ63NvmFake fw;
        fw.SanitizeStatus = c.status_byte;
        EXPECT_EQ(tesk_nvm_sanitize_clean(fw.Hw()), c.result);
        ASSERT_EQ(fw.Commands.size(), 1u);
        EXPECT_EQ(fw.Commands[0].Opcode(), TESK_ACI_OPC_NVM_SANITIZE);
        EXPECT_EQ(fw.Commands[0].Param8(0), TESK_NVM_SANITIZE_CLEAN);
    }
}

TEST(TeskJ63NvmCommands, SanitizeStoresTheStatusByteAlsoAfterAFailure)
{
    TeskJ63NvmFake fw;
    fw.Handlers[TESK_ACI_OPC_NVM_SANITIZE] = [](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        KepAdminQSetParameter8(&Desc, 1, 0x42);
        return kJ63RcEio;
    };
    uint8_t status_byte = 0;
    EXPECT_EQ(tesk_nvm_sanitize(fw.Hw(), 1, &status_byte), TESK_ERR_ACI_ERROR);
    EXPECT_EQ(status_byte, 0x42);
    EXPECT_EQ(tesk_nvm_sanitize_clean(fw.Hw()), TESK_ERR_ACI_ERROR) << "a failed command is its own status";
}

TEST(TeskJ63NvmResource, TakenAndGivenBackOnlyOutsideBlankMode)
{
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank mode" : "flash in use");
        TeskJ63NvmFake fw;
        fw.SetBlankMode(blank);
        ASSERT_EQ(tesk_acquire_nvm(fw.Hw(), TESK_NVM_RES_WRITE), 0);
        EXPECT_EQ(fw.ResourceHeld, !blank);
        if (!blank) {
            const auto request = fw.CommandsOf(0x0008).at(0);
            EXPECT_EQ(request.Param16(0), TESK_NVM_RES_ID);
            EXPECT_EQ(request.Param16(2), TESK_NVM_RES_WRITE);
            EXPECT_EQ(request.Param32(4), TESK_NVM_RES_TIMEOUT_MS);
        }
        tesk_release_nvm(fw.Hw());
        EXPECT_FALSE(fw.ResourceHeld);
        EXPECT_EQ(fw.Commands.size(), blank ? 0u : 2u);
    }
}

TEST(TeskJ63NvmResource, AHeldResourceIsWaitedForOnTheVirtualClock)
{
    TeskJ63NvmFake fw;
    fw.ResourceRefusals = 3;
    fw.ResourceTimeLeftMs = 1000;
    ASSERT_EQ(tesk_acquire_nvm(fw.Hw(), TESK_NVM_RES_READ), 0);
    EXPECT_TRUE(fw.ResourceHeld);
    const auto requests = fw.CommandsOf(0x0008);
    ASSERT_EQ(requests.size(), 4u);
    for (size_t i = 1; i < requests.size(); i++) {
        EXPECT_GE(requests[i].AtMs - requests[i - 1].AtMs, 10u) << "request " << i;
    }
}

TEST(TeskJ63NvmResource, AResourceThatStaysHeldFails)
{
    TeskJ63NvmFake fw;
    fw.ResourceRefusals = 1000000;
    fw.ResourceTimeLeftMs = 100;
    EXPECT_EQ(tesk_acquire_nvm(fw.Hw(), TESK_NVM_RES_READ), TESK_ERR_ACI_ERROR);
    EXPECT_FALSE(fw.ResourceHeld);
    EXPECT_LT(fw.ElapsedMs(), 1000u);
}

TEST(TeskJ63NvmMinSrev, ReadCopiesOnlyTheValidValues)
{
    struct Case {
        uint16_t validity;
        uint8_t flags;
        uint32_t nvm;
        uint32_t orom;
    };
    const Case cases[] = {
        {0x0000, 0x00, 0xDEAD, 0xBEEF},
        {0x0001, 0x01, 0x11223344, 0xBEEF},
        {0x0002, 0x02, 0xDEAD, 0x55667788},
        {0x0003, 0x03, 0x11223344, 0x55667788},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.validity);
        TeskJ63NvmFake fw;
        fw.Modules[0x130] = {0x0A, 0x00, static_cast<uint8_t>(c.validity), 0x00, 0x44, 0x33, 0x22, 0x11,
                             0x88, 0x77, 0x66, 0x55};
        tesk_minsrev_info info{0xDEAD, 0xBEEF, 0};
        ASSERT_EQ(tesk_get_nvm_minsrevs(fw.Hw(), &info), 0);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.nvm, c.nvm);
        EXPECT_EQ(info.orom, c.orom);
        EXPECT_FALSE(fw.ResourceHeld);
        const auto read = fw.CommandsOf(TESK_ACI_OPC_NVM_READ).at(0);
        EXPECT_EQ(read.Param16(4), 0x130);
        EXPECT_EQ(read.Param16(6), 12);
        EXPECT_EQ(read.Param8(3), TESK_NVM_LAST_CMD);
        EXPECT_EQ(fw.ResourceAccess, TESK_NVM_RES_READ);
    }
}

TEST(TeskJ63NvmMinSrev, UpdateWritesTheRecordBackAndActivates)
{
    TeskJ63NvmFake fw;
    fw.Modules[0x130] = {0x0A, 0x00, 0x02, 0x00, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55};
    tesk_minsrev_info info{0x01020304, 0, TESK_NVM_MINSREV_NVM_VALID};
    ASSERT_EQ(tesk_update_nvm_minsrevs(fw.Hw(), &info), 0);
    const std::vector<uint8_t> expected = {0x0A, 0x00, 0x03, 0x00, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(fw.Modules[0x130], expected) << "the option-ROM value stays, the NVM value and its bit are set";
    const auto write = fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE).at(0);
    EXPECT_EQ(write.Param8(3), TESK_NVM_PRESERVED_FIELD_ARRAY_TLV) << "not the last command";
    EXPECT_EQ(write.NvmOffset(), 0u);
    const auto activate = fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE_ACTIVATE).at(0);
    EXPECT_EQ(activate.Param8(2) | activate.Param8(3), 0);
    EXPECT_EQ(fw.ResourceAccess, TESK_NVM_RES_WRITE);
    EXPECT_FALSE(fw.ResourceHeld);

    tesk_minsrev_info none{1, 1, 0};
    DebugCapture capture(0x40);
    EXPECT_EQ(tesk_update_nvm_minsrevs(fw.Hw(), &none), TESK_ERR_PARAM);
    EXPECT_NE(capture.Text().find("At least one of NVM and OROM MinSrev must be valid"), std::string::npos);
}

TEST(TeskJ63NvmMinSrev, UpdateGivesTheResourceBackWhenTheWriteFails)
{
    TeskJ63NvmFake fw;
    fw.Modules[0x130] = std::vector<uint8_t>(12, 0);
    fw.Handlers[TESK_ACI_OPC_NVM_WRITE] = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &) { return kJ63RcEio; };
    tesk_minsrev_info info{0, 7, TESK_NVM_MINSREV_OROM_VALID};
    EXPECT_EQ(tesk_update_nvm_minsrevs(fw.Hw(), &info), TESK_ERR_ACI_ERROR);
    EXPECT_TRUE(fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE_ACTIVATE).empty());
    EXPECT_FALSE(fw.ResourceHeld);
}

} // namespace
