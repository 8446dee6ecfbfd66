// The simulated J63 firmware driven at register level the way the family's
// code drives it: a command on the driver's and the tools' window, answers
// in the descriptor or the event window, the owner word and time stamp of
// the tools window, the fault switches of the command road, and the NVM
// commands on the default two-bank NVM up to an EMP reset that makes a
// written module active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_j63.h"
#include "sim_fw10_test_host.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
struct Window {
    const char *name;
    uint32_t control, descriptor, event, buffer;
    bool tools;
};
const Window kDriver = {"driver", SIM_FW10_J63_HICR, SIM_FW10_J63_DESCRIPTOR, SIM_FW10_J63_EVENT,
                        SIM_FW10_J63_BUFFER, false};
const Window kTools = {"tools", SIM_FW10_J63_TOOLS_CONTROL, SIM_FW10_J63_TOOLS_DESCRIPTOR,
                       SIM_FW10_J63_TOOLS_ALTERNATE, SIM_FW10_J63_TOOLS_BUFFER, true};
constexpr uint32_t kStampWord = 3;
constexpr uint32_t kPolls = 8;

struct Command {
    explicit Command(uint16_t opcode)
    {
        SimFwDescSetFlags(descriptor, SIM_FW_FLAG_SI);
        SimFwDescSetOpcode(descriptor, opcode);
    }
    Command &Param8(uint32_t byte, uint8_t value)
    {
        SimFwPut8(descriptor, 16 + byte, value);
        return *this;
    }
    Command &Param16(uint32_t byte, uint16_t value)
    {
        SimFwPut16(descriptor, 16 + byte, value);
        return *this;
    }
    Command &Param32(uint32_t byte, uint32_t value)
    {
        SimFwPut32(descriptor, 16 + byte, value);
        return *this;
    }
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {};
    std::vector<uint8_t> buffer;
    bool sendsData = false;
};

struct Answer {
    uint8_t descriptor[SIM_FW_DESC_SIZE] = {};
    std::vector<uint8_t> buffer;
    bool answered = false;  // bit 1 cleared
    bool viaEvent = false;  // read from the event window
    uint32_t acceptedControl = 0;
    uint16_t Retval() const { return SimFwDescReturnValue(descriptor); }
    uint16_t Opcode() const { return SimFwDescOpcode(descriptor); }
    uint8_t Param8(uint32_t byte) const { return SimFwGet8(descriptor, 16 + byte); }
    uint16_t Param16(uint32_t byte) const { return SimFwGet16(descriptor, 16 + byte); }
    uint32_t Param32(uint32_t byte) const { return SimFwGet32(descriptor, 16 + byte); }
};

// A NVM read of module and offset (parameter bytes 0-2 offset, 3 flags,
// 4-5 module, 6-7 length) with a buffer of length bytes.
Command NvmCommand(uint16_t opcode, uint16_t module, uint32_t offset, uint16_t length, uint8_t flags = 0)
{
    Command command(opcode);
    command.Param16(0, static_cast<uint16_t>(offset)).Param8(2, static_cast<uint8_t>(offset >> 16));
    command.Param8(3, flags).Param16(4, module).Param16(6, length);
    command.buffer.assign(length, 0);
    return command;
}

class J63FirmwareTest : public SimFw10HostTest {
protected:
    void Start(const std::string &faults = std::string(), const std::string &keys = std::string())
    {
        // A flash of just the default NVM's 1 MiB.
        std::string text = "[host]\nvirtual_clock = yes\n"
                           "[adapter j63]\nlocation = 0000:40:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n"
                           "nvm_size = 0x100000\n" + keys;
        StartHost(text + (faults.empty() ? std::string() : "[faults]\n" + faults));
        m_device = Device("j63");
    }
    // Setting a switch loads the host again: the device is found again.
    bool SetFault(const std::string &name, const std::string &value)
    {
        const bool set = m_host->SetFault("j63." + name, value);
        m_device = Device("j63");
        return set;
    }

    // The host side of one command: descriptor (and data) in, start, poll,
    // the answer out.
    Answer Send(const Window &window, Command command)
    {
        Answer answer;
        const uint32_t rounded = (static_cast<uint32_t>(command.buffer.size()) + 3) & ~3u;
        if (!command.buffer.empty()) {
            uint16_t flags = SimFwDescFlags(command.descriptor) | SIM_FW_FLAG_BUF;
            flags = static_cast<uint16_t>(flags | (command.sendsData ? SIM_FW_FLAG_RD : 0u) |
                                          (rounded > 512 ? SIM_FW_FLAG_LB : 0u));
            SimFwDescSetFlags(command.descriptor, flags);
            SimFwDescSetDataLength(command.descriptor, static_cast<uint16_t>(command.buffer.size()));
            if (command.sendsData) {
                std::vector<uint8_t> staged(rounded, 0xFF);
                std::copy(command.buffer.begin(), command.buffer.end(), staged.begin());
                for (uint32_t i = 0; i < rounded / 4; i++) {
                    Write(m_device, window.buffer + 4 * i, KepGetLe32(&staged[4 * i]));
                }
            }
        }
        for (uint32_t i = 0; i < SIM_FW10_J63_WINDOW_WORDS; i++) {
            if (!(window.tools && i == kStampWord)) {
                Write(m_device, window.descriptor + 4 * i, SimFwGet32(command.descriptor, 4 * i));
            }
        }
        uint32_t control = Read(m_device, window.control);
        control = (control & ~(SIM_FW10_J63_CONTROL_ANSWER | SIM_FW10_J63_CONTROL_EVENT)) |
                  SIM_FW10_J63_CONTROL_BUSY;
        Write(m_device, window.control, control);
        for (uint32_t i = 0; i < kPolls; i++) {
            control = Read(m_device, window.control);
            if ((control & SIM_FW10_J63_CONTROL_BUSY) == 0 || (control & SIM_FW10_J63_CONTROL_ANSWER) != 0) {
                break;
            }
        }
        answer.acceptedControl = control;
        if ((control & SIM_FW10_J63_CONTROL_BUSY) != 0 && (control & SIM_FW10_J63_CONTROL_ANSWER) != 0) {
            for (uint32_t i = 0; i < kPolls; i++) {
                control = Read(m_device, window.control);
                if ((control & SIM_FW10_J63_CONTROL_BUSY) == 0 || (control & SIM_FW10_J63_CONTROL_EVENT) != 0) {
                    break;
                }
            }
        }
        answer.answered = (control & SIM_FW10_J63_CONTROL_BUSY) == 0;
        uint32_t from = 0;
        if ((control & SIM_FW10_J63_CONTROL_ANSWER) != 0) {
            from = window.descriptor;
        }
        if ((control & SIM_FW10_J63_CONTROL_EVENT) != 0 && answer.answered) {
            from = window.event;
            answer.viaEvent = true;
        }
        if (from != 0) {
            for (uint32_t i = 0; i < SIM_FW10_J63_WINDOW_WORDS; i++) {
                SimFwPut32(answer.descriptor, 4 * i, Read(m_device, from + 4 * i));
            }
        }
        if (answer.answered && (SimFwDescFlags(answer.descriptor) & SIM_FW_FLAG_BUF) != 0 && rounded > 0) {
            std::vector<uint8_t> staged(rounded);
            for (uint32_t i = 0; i < rounded / 4; i++) {
                KepPutLe32(&staged[4 * i], Read(m_device, window.buffer + 4 * i));
            }
            answer.buffer.assign(staged.begin(), staged.begin() + command.buffer.size());
        }
        return answer;
    }
    uint16_t SrWord(const Window &window, uint32_t word)
    {
        const Answer answer = Send(window, NvmCommand(SIM_FW10_J63_OP_READ_NVM, 0, 2 * word, 2, 1));
        EXPECT_EQ(SIM_FW_RC_OK, answer.Retval()) << word;
        return answer.buffer.size() == 2 ? KepGetLe16(answer.buffer.data()) : 0;
    }
    uint16_t TakeNvm(const Window &window, uint16_t access)
    {
        Command request(SIM_FW10_J63_OP_REQUEST_RESOURCE);
        request.Param16(0, SIM_FW10_J63_RESOURCE_NVM).Param16(2, access).Param32(4, 360000);
        return Send(window, request).Retval();
    }
    uint16_t WriteNvm(const Window &window, uint16_t module, uint32_t offset, const std::vector<uint8_t> &data,
                   uint8_t flags)
    {
        Command update = NvmCommand(SIM_FW10_J63_OP_UPDATE_NVM, module, offset,
                                    static_cast<uint16_t>(data.size()), flags);
        update.buffer = data;
        update.sendsData = true;
        return Send(window, update).Retval();
    }
    uint16_t Activate(const Window &window, uint16_t flags, uint8_t *answerFlags)
    {
        Command activate(SIM_FW10_J63_OP_WRITE_ACTIVATE);
        activate.Param8(2, static_cast<uint8_t>(flags >> 8)).Param8(3, static_cast<uint8_t>(flags));
        const Answer answer = Send(window, activate);
        *answerFlags = answer.Param8(3);
        return answer.Retval();
    }
    std::vector<uint16_t> CapabilityIds(const Window &window, uint16_t opcode)
    {
        Command list(opcode);
        list.buffer.assign(4096, 0);
        const Answer answer = Send(window, list);
        EXPECT_EQ(SIM_FW_RC_OK, answer.Retval());
        std::vector<uint16_t> ids;
        for (uint32_t i = 0; i < answer.Param32(4) && 32 * i < answer.buffer.size(); i++) {
            ids.push_back(KepGetLe16(&answer.buffer[32 * i]));
        }
        return ids;
    }
    static bool Has(const std::vector<uint16_t> &ids, uint16_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    SimDevice *m_device = nullptr;
};

TEST_F(J63FirmwareTest, BothWindowsAnswerTheVersionAndAnUnknownOpcodeIsNotSupported)
{
    Start();
    EXPECT_EQ(SIM_FW10_J63_CONTROL_ENABLED, Read(m_device, SIM_FW10_J63_HICR) & SIM_FW10_J63_CONTROL_ENABLED);
    EXPECT_EQ(SIM_FW10_J63_CONTROL_ENABLED, Read(m_device, SIM_FW10_J63_TOOLS_ENABLE) & 1u);
    Write(m_device, SIM_FW10_J63_TOOLS_STAMP, 0x12345678);
    for (const Window *window : {&kDriver, &kTools}) {
        SCOPED_TRACE(window->name);
        const Answer version = Send(*window, Command(SIM_FW10_J63_OP_GET_VERSION));
        ASSERT_TRUE(version.answered);
        EXPECT_FALSE(version.viaEvent);
        EXPECT_EQ(SIM_FW_RC_OK, version.Retval());
        EXPECT_EQ(SIM_FW10_J63_OP_GET_VERSION, version.Opcode());
        EXPECT_EQ(SIM_FW10_J63_FW_BUILD, version.Param32(4));
        EXPECT_EQ(SIM_FW10_J63_FW_MAJOR, version.Param8(9));
        EXPECT_EQ(SIM_FW10_J63_FW_MINOR, version.Param8(10));
        EXPECT_EQ(1u, version.Param8(13)); // interface 1.7
        EXPECT_EQ(7u, version.Param8(14));
        const Answer unknown = Send(*window, Command(0x06FF));
        ASSERT_TRUE(unknown.answered);
        EXPECT_EQ(SIM_FW_RC_NOT_SUPPORTED, unknown.Retval());
        // No command writes the tools window's time stamp.
        EXPECT_EQ(0x12345678u, Read(m_device, SIM_FW10_J63_TOOLS_STAMP));
    }
    EXPECT_EQ(2u, SimFwCommandCount(m_device, SIM_FW10_J63_OP_GET_VERSION));
    // The other firmware registers.
    EXPECT_EQ(0x57AEu, Read(m_device, SIM_FW10_J63_DEVICE_ID) & 0xFFFFu);
    EXPECT_EQ(0u, Read(m_device, SIM_FW10_J63_RECOVERY));
    EXPECT_EQ(0u, Read(m_device, SIM_FW10_J63_FW_STATUS));
    EXPECT_NE(0u, Read(m_device, SIM_FW10_J63_FLASH_ACCESS) & SIM_FW10_J63_NVM_ACCESS);
}

TEST_F(J63FirmwareTest, TheDefaultNvmReadsThroughShadowRamFlashModulesAndTlvs)
{
    Start();
    const SimFw10J63Facts &facts = kSimFw10J63Factory;
    EXPECT_EQ(SIM_FW10_J63_CONTROL_VALID, SrWord(kTools, SIM_FW10_J63_SR_CONTROL));
    EXPECT_EQ(facts.nvmVersion, SrWord(kTools, SIM_FW10_J63_SR_NVM_VERSION));
    EXPECT_EQ(facts.eTrack, static_cast<uint32_t>(SrWord(kDriver, SIM_FW10_J63_SR_ETRACK_HIGH)) << 16 |
                                SrWord(kDriver, SIM_FW10_J63_SR_ETRACK_LOW));
    Command verify(SIM_FW10_J63_OP_CHECKSUM);
    verify.Param8(0, 1);
    const Answer checksum = Send(kTools, verify);
    EXPECT_EQ(SIM_FW_RC_OK, checksum.Retval());
    EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, checksum.Param16(2));

    const struct {
        const char *name;
        uint16_t module;
        uint32_t offset;
        uint16_t length;
        uint8_t flags;
        uint16_t retval;
        uint16_t firstWord;
    } rows[] = {
        {"flash-only read of the second Shadow RAM bank", 0, SIM_FW10_J63_SR_BANK_BYTES, 2, 0x81, SIM_FW_RC_OK,
         0xFFFF},
        {"the NVM bank's CSS header length", SIM_FW10_J63_MODULE_NVM, 4, 2, 1, SIM_FW_RC_OK, 421},
        {"the netlist's ID word", SIM_FW10_J63_MODULE_NETLIST, 0, 2, 1, SIM_FW_RC_OK, SIM_FW10_J63_NETLIST_ID},
        {"the option ROM's signature", SIM_FW10_J63_MODULE_OROM, 0, 2, 1, SIM_FW_RC_OK, 0xAA55},
        {"the minimum-SREV TLV's length word", SIM_FW10_J63_MODULE_MIN_SREV, 0, 12, 1, SIM_FW_RC_OK, 5},
        {"a read across a 4 KiB sector", 0, 0xFFE, 4, 0x81, SIM_FW_RC_EINVAL, 0},
        {"a read past the flash", 0, SIM_FW10_J63_FLASH_BYTES, 1, 0x81, SIM_FW_RC_EINVAL, 0},
        {"the last byte of the flash", 0, SIM_FW10_J63_FLASH_BYTES - 1, 1, 0x81, SIM_FW_RC_OK, 0},
        {"an unknown module", 0x0099, 0, 2, 1, SIM_FW_RC_EINVAL, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Answer answer =
            Send(kTools, NvmCommand(SIM_FW10_J63_OP_READ_NVM, row.module, row.offset, row.length, row.flags));
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(row.retval, answer.Retval());
        if (row.retval == SIM_FW_RC_OK && row.length >= 2) {
            EXPECT_EQ(row.firstWord, KepGetLe16(answer.buffer.data()));
        }
    }
    // The netlist version the identification block gives.
    EXPECT_EQ("1.2.B-1C.10005.3E5A.5D3E17A2", SimFw10J63NetlistVersionText(facts));
}

TEST_F(J63FirmwareTest, AWrittenNvmBankBecomesActiveAtTheEmpReset)
{
    Start();
    const uint32_t resets = Read(m_device, SIM_FW10_J63_EMPR_COUNT);
    // Without the NVM resource nothing is erased.
    Command erase(SIM_FW10_J63_OP_ERASE_NVM);
    erase.Param16(4, SIM_FW10_J63_MODULE_NVM);
    EXPECT_EQ(SIM_FW_RC_EACCES, Send(kTools, erase).Retval());
    ASSERT_EQ(SIM_FW_RC_OK, TakeNvm(kTools, 2));
    EXPECT_EQ(SIM_FW_RC_EBUSY, TakeNvm(kDriver, 1)); // one owner at a time
    // The erase is a long command: accepted first, its answer in the event window.
    const Answer erased = Send(kTools, erase);
    EXPECT_EQ(SIM_FW10_J63_CONTROL_BUSY | SIM_FW10_J63_CONTROL_ANSWER, erased.acceptedControl);
    EXPECT_TRUE(erased.viaEvent);
    EXPECT_EQ(SIM_FW_RC_OK, erased.Retval());
    EXPECT_EQ(SIM_FW10_J63_OP_ERASE_NVM, erased.Opcode());

    // A new bank: the CSS header (421 dwords), then its Shadow RAM at NVM 1.31.
    std::vector<uint8_t> bank(SIM_FW10_J63_NVM_SR_COPY + SIM_FW10_J63_SR_BANK_BYTES, 0);
    KepPutLe32(&bank[4], SIM_FW10_J63_CSS_HEADER_BYTES / 4);
    for (uint32_t word = 0; word < 0x80; word++) { // the pointers and versions; the rest keep 0
        KepPutLe16(&bank[SIM_FW10_J63_NVM_SR_COPY + 2 * word], SrWord(kTools, word));
    }
    KepPutLe16(&bank[SIM_FW10_J63_NVM_SR_COPY + 2 * SIM_FW10_J63_SR_NVM_VERSION], 0x1031);
    for (uint32_t offset = 0; offset < bank.size(); offset += 4096) {
        const uint32_t piece = std::min<uint32_t>(4096, static_cast<uint32_t>(bank.size()) - offset);
        const bool last = offset + piece == bank.size();
        std::vector<uint8_t> data(bank.begin() + offset, bank.begin() + offset + piece);
        ASSERT_EQ(SIM_FW_RC_OK, WriteNvm(kTools, SIM_FW10_J63_MODULE_NVM, offset, data, last ? 1 : 0)) << offset;
    }
    // The old bank is still the active one.
    EXPECT_EQ(kSimFw10J63Factory.nvmVersion, SrWord(kTools, SIM_FW10_J63_SR_NVM_VERSION));
    uint8_t answerFlags = 0;
    ASSERT_EQ(SIM_FW_RC_OK, Activate(kTools, SIM_FW10_J63_ACTIVATE_NVM, &answerFlags));
    EXPECT_EQ(SIM_FW10_J63_ANSWER_EMPR_AVAILABLE, answerFlags);
    EXPECT_TRUE(Has(CapabilityIds(kTools, SIM_FW10_J63_OP_DEVICE_CAPS), 0x0049));
    EXPECT_FALSE(Has(CapabilityIds(kTools, SIM_FW10_J63_OP_DEVICE_CAPS), 0x004B));

    ASSERT_EQ(SIM_FW_RC_OK, Send(kTools, Command(SIM_FW10_J63_OP_EMP_RESET)).Retval());
    EXPECT_EQ(resets + 1, Read(m_device, SIM_FW10_J63_EMPR_COUNT));
    // The new bank's Shadow RAM runs from the second Shadow RAM bank.
    EXPECT_EQ(0x1031u, SrWord(kTools, SIM_FW10_J63_SR_NVM_VERSION));
    EXPECT_EQ(SIM_FW10_J63_CONTROL_VALID | SIM_FW10_J63_CONTROL_NVM_BANK2, SrWord(kTools, SIM_FW10_J63_SR_CONTROL));
    EXPECT_NE(0u, Read(m_device, SIM_FW10_J63_FLASH_STATUS) & SIM_FW10_J63_BANK1_VALID);
    uint8_t first = 0;
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 0, &first, 1));
    EXPECT_EQ(0u, first & SIM_FW10_J63_CONTROL_VALID_MASK);
    Command verify(SIM_FW10_J63_OP_CHECKSUM);
    verify.Param8(0, 1);
    EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, Send(kTools, verify).Param16(2));
    EXPECT_FALSE(Has(CapabilityIds(kTools, SIM_FW10_J63_OP_DEVICE_CAPS), 0x0049));
    // The reset ended every grant of the NVM.
    EXPECT_EQ(SIM_FW_RC_OK, TakeNvm(kDriver, 1));
    // What the reset did stays with the adapter for the next process.
    m_host->Reload();
    m_device = Device("j63");
    EXPECT_EQ(resets + 1, Read(m_device, SIM_FW10_J63_EMPR_COUNT));
    EXPECT_EQ(0x1031u, SrWord(kTools, SIM_FW10_J63_SR_NVM_VERSION));
    EXPECT_FALSE(Has(CapabilityIds(kTools, SIM_FW10_J63_OP_DEVICE_CAPS), 0x0049));
}

TEST_F(J63FirmwareTest, ShadowRamWritesWaitForTheActivation)
{
    Start();
    ASSERT_EQ(SIM_FW_RC_OK, TakeNvm(kDriver, 2));
    const uint16_t before = SrWord(kDriver, 0x70);
    ASSERT_EQ(SIM_FW_RC_OK, WriteNvm(kDriver, 0, 2 * 0x70, {0x34, 0x12}, 0));
    EXPECT_EQ(0x1234u, SrWord(kDriver, 0x70)); // the running Shadow RAM has it
    uint8_t flash[2] = {};
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 2 * 0x70, flash, 2));
    EXPECT_EQ(before, KepGetLe16(flash)); // the flash does not yet
    Command verify(SIM_FW10_J63_OP_CHECKSUM);
    verify.Param8(0, 1);
    EXPECT_NE(SIM_FW10_J63_CHECKSUM_GOOD, Send(kDriver, verify).Param16(2));
    Command recalculate(SIM_FW10_J63_OP_CHECKSUM);
    recalculate.Param8(0, 2);
    ASSERT_EQ(SIM_FW_RC_OK, Send(kDriver, recalculate).Retval());
    EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, Send(kDriver, verify).Param16(2));
    uint8_t answerFlags = 0xFF;
    ASSERT_EQ(SIM_FW_RC_OK, Activate(kDriver, SIM_FW10_J63_ACTIVATE_SHADOW_RAM, &answerFlags));
    EXPECT_EQ(0u, answerFlags); // nothing waits for a reset
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 2 * 0x70, flash, 2));
    EXPECT_EQ(0x1234u, KepGetLe16(flash));
}

// A silent NVM (eeprom_silent) never answers the Shadow RAM commit: the
// write-activate leaves bit 1 set and commits nothing, while the reads and
// writes of the running Shadow RAM before it are answered.
TEST_F(J63FirmwareTest, ASilentNvmNeverAnswersTheShadowRamCommit)
{
    Start();
    ASSERT_TRUE(SetFault("eeprom_silent", "high"));
    ASSERT_EQ(SIM_FW_RC_OK, TakeNvm(kDriver, 2));
    uint8_t before[2] = {};
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 2 * 0x70, before, 2));
    ASSERT_EQ(SIM_FW_RC_OK, WriteNvm(kDriver, 0, 2 * 0x70, {0x34, 0x12}, 0));
    EXPECT_EQ(0x1234u, SrWord(kDriver, 0x70));
    Command activate(SIM_FW10_J63_OP_WRITE_ACTIVATE);
    activate.Param8(2, static_cast<uint8_t>(SIM_FW10_J63_ACTIVATE_SHADOW_RAM >> 8))
        .Param8(3, static_cast<uint8_t>(SIM_FW10_J63_ACTIVATE_SHADOW_RAM));
    EXPECT_FALSE(Send(kDriver, activate).answered);
    EXPECT_NE(0u, Read(m_device, SIM_FW10_J63_HICR) & SIM_FW10_J63_CONTROL_BUSY);
    uint8_t after[2] = {};
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 2 * 0x70, after, 2));
    EXPECT_EQ(KepGetLe16(before), KepGetLe16(after));
}

TEST_F(J63FirmwareTest, FaultSwitchesOfTheCommandRoad)
{
    Start();
    // Busy twice, then the answer.
    ASSERT_TRUE(SetFault("aci_busy", "2"));
    for (uint16_t expected : {SIM_FW_RC_EBUSY, SIM_FW_RC_EBUSY, SIM_FW_RC_OK}) {
        EXPECT_EQ(expected, Send(kTools, Command(SIM_FW10_J63_OP_GET_VERSION)).Retval());
    }
    ASSERT_TRUE(SetFault("aci_busy", "off"));
    // An older and a newer interface version.
    const struct {
        const char *value;
        uint8_t major, minor;
    } versions[] = {{"1.4", 1, 4}, {"2.0", 2, 0}, {"1.10", 1, 10}};
    for (const auto &row : versions) {
        SCOPED_TRACE(row.value);
        ASSERT_TRUE(SetFault("aci_api_version", row.value));
        const Answer version = Send(kDriver, Command(SIM_FW10_J63_OP_GET_VERSION));
        EXPECT_EQ(row.major, version.Param8(13));
        EXPECT_EQ(row.minor, version.Param8(14));
    }
    ASSERT_TRUE(SetFault("aci_api_version", "off"));
    // One link event for this function, fetched with 0x0014.
    ASSERT_TRUE(SetFault("aci_events", "1"));
    EXPECT_NE(0u, Read(m_device, SIM_FW10_J63_FW_STATUS) & SIM_FW10_J63_EVENT_PENDING_F0);
    Command get(SIM_FW10_J63_OP_GET_EVENT);
    get.buffer.assign(4096, 0);
    const Answer event = Send(kDriver, get);
    EXPECT_EQ(SIM_FW_RC_OK, event.Retval());
    EXPECT_EQ(SIM_FW10_J63_OP_LINK_INFO, event.Opcode());
    EXPECT_EQ(56u, SimFwDescDataLength(event.descriptor));
    EXPECT_EQ(0u, Read(m_device, SIM_FW10_J63_FW_STATUS) & SIM_FW10_J63_EVENT_PENDING_F0);
    EXPECT_EQ(SIM_FW10_J63_OP_GET_EVENT, Send(kDriver, get).Opcode()); // nothing more to deliver
    // No answer: bit 1 stays set, and the window takes no further command.
    ASSERT_TRUE(SetFault("aci_no_answer", "1"));
    EXPECT_FALSE(Send(kDriver, Command(SIM_FW10_J63_OP_GET_VERSION)).answered);
    EXPECT_NE(0u, Read(m_device, SIM_FW10_J63_HICR) & SIM_FW10_J63_CONTROL_BUSY);
    EXPECT_TRUE(Send(kTools, Command(SIM_FW10_J63_OP_GET_VERSION)).answered); // the other window works
}

// The firmware verifies the Shadow RAM the adapter holds: its checksum word
// one off answers a result other than the good one, while a recalculation
// mends it. The flash reads in its normal mode, in its debug mode (open to
// software) with the protection off.
TEST_F(J63FirmwareTest, TheChecksumCheckAndTheFlashModeAnswerWhatTheAdapterHolds)
{
    const struct {
        const char *name;
        const char *keys;
        const char *faults;
        bool goodChecksum;
        uint32_t flashMode;
    } rows[] = {
        {"healthy", "", "", true, 0},
        {"checksum word one off", "eeprom_checksum = broken\n", "", false, 0},
        {"flash protection off", "", "j63.flash_protection_off = yes\n", true, SIM_FW10_J63_FLASH_DEBUG_MODE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.faults, row.keys);
        Command verify(SIM_FW10_J63_OP_CHECKSUM);
        verify.Param8(0, 1);
        const Answer checked = Send(kTools, verify);
        EXPECT_EQ(SIM_FW_RC_OK, checked.Retval());
        EXPECT_EQ(row.goodChecksum, checked.Param16(2) == SIM_FW10_J63_CHECKSUM_GOOD) << checked.Param16(2);
        EXPECT_EQ(row.flashMode, Read(m_device, SIM_FW10_J63_FLASH_MODE));
        Command recalculate(SIM_FW10_J63_OP_CHECKSUM);
        recalculate.Param8(0, 2);
        EXPECT_EQ(SIM_FW_RC_OK, Send(kTools, recalculate).Retval());
        EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, Send(kTools, verify).Param16(2));
        m_host.reset();
    }
}

TEST_F(J63FirmwareTest, AnotherToolsOwnerIsFreshOrStale)
{
    Start();
    const uint32_t now = static_cast<uint32_t>(KepPlatGetWallTime());
    const struct {
        const char *value;
        bool stale;
    } rows[] = {{"foreign", false}, {"stale", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        ASSERT_TRUE(SetFault("tools_aci_owner", row.value));
        const uint32_t owner = Read(m_device, SIM_FW10_J63_TOOLS_DESCRIPTOR);
        EXPECT_NE(0u, owner >> 16);
        EXPECT_NE(0xFFFFu, owner >> 16);
        const uint32_t age = now - Read(m_device, SIM_FW10_J63_TOOLS_STAMP);
        EXPECT_EQ(row.stale, age + 5 > 210) << age;
    }
    // A tool that takes the window over writes its marker and stamp: those read back.
    Write(m_device, SIM_FW10_J63_TOOLS_DESCRIPTOR, 0x4B450000u);
    Write(m_device, SIM_FW10_J63_TOOLS_STAMP, now);
    EXPECT_EQ(0x4B450000u, Read(m_device, SIM_FW10_J63_TOOLS_DESCRIPTOR));
    EXPECT_EQ(now, Read(m_device, SIM_FW10_J63_TOOLS_STAMP));
    // Released (all ones): the other owner shows again.
    Write(m_device, SIM_FW10_J63_TOOLS_DESCRIPTOR, 0xFFFFFFFFu);
    EXPECT_NE(0xFFFFu, Read(m_device, SIM_FW10_J63_TOOLS_DESCRIPTOR) >> 16);
}

} // namespace
