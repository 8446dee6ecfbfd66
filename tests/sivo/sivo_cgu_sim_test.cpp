// The clock generation unit, SMA control and GPS receiver of a simulated
// 100-gigabit time-sync board, driven through the module's operations and
// the shared code: what the expander's pins and the receiver see, and what
// the caller gets back.
#include <cstring>
#include <string>
#include <vector>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepos_time.h"
#include "sim_fw100.h"
#include "sivo_brought_up.h"
#include "sivo_cgu.h"
#include "sivo_cgu_ops.h"
#include "sivo_port_cmds.h"

namespace {

// The tests compare the counts of these commands before and after a call, which shows whether it
// reached the firmware, was refused first or was answered from a cached value.
constexpr uint16_t kOpGetTopo = 0x06E0;
constexpr uint16_t kOpGetTopoPin = 0x06E1;
constexpr uint16_t kOpReadI2c = 0x06E2;
constexpr uint16_t kOpWriteI2c = 0x06E3;
constexpr uint16_t kOpSetGpio = 0x06EC;

// The base fixture asks for the extra keys in SetUp, when the object is fully built, so the
// overrides in this class and its children take effect before the adapter is opened.
class SivoTimingBoard : public SivoBroughtUp {
protected:
    std::string ExtraAdapterKeys() const override { return "cgu = yes\ngps = present\n"; }
    SimFw100Timing &Board() { return SimFw100Of(SivoSimDevice())->timing; }
    uint64_t Count(uint16_t opcode) { return SimFwCommandCount(SivoSimDevice(), opcode); }
    // The SMA control byte as the expander's GPIO pins 11-15 show it (active low).
    uint8_t PinByte()
    {
        uint8_t byte = 0;
        for (uint8_t pin = 11; pin <= 15; pin++) {
            // Pins 11-15 land on bits 3-7, and the same bit of the I/O map marks a pin as input.
            // An input adds nothing, and an output adds its bit only when driven low: pin 12 as a
            // low output gives 0x10.
            const bool input = (Board().expander.registers[SIM_FW100_EXPANDER_IO_MAP] & (1u << (pin - 8))) != 0;
            if (!input && !Board().expander.pins[pin]) {
                byte = static_cast<uint8_t>(byte | 1u << (pin - 8));
            }
        }
        return byte;
    }
};

class SivoUnpluggedGps : public SivoTimingBoard {
protected:
    std::string ExtraAdapterKeys() const override { return "cgu = yes\ngps = unplugged\n"; }
};

// Clears the keys inherited from the timing board, so this adapter has neither clock unit nor
// receiver, while the helpers stay usable.
class SivoPlainBoard : public SivoTimingBoard {
protected:
    std::string ExtraAdapterKeys() const override { return std::string(); }
};

TEST_F(SivoTimingBoard, SmaConfigurationRoundTripsThroughTheExpanderPins)
{
    // At power-on every expander pin is an input and reads high: no SMA2 state matches.
    SIVO_SMA_CONFIG config = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetSmaConfiguration(handle_, &config));
    // With no pin driven the control byte is 0. Its SMA1 bits, 0x30, are then both clear, which is
    // state 3, whereas each SMA2 state needs at least one of its own bits.
    EXPECT_EQ(3u, config.Sma1);
    EXPECT_EQ(255u, config.Sma2);
    struct Row {
        uint32_t sma1, sma2;
        uint8_t pins; // the control byte the expander drives
    };
    // SMA1 owns bits 4-5 and SMA2 owns bits 3, 6 and 7, so the two halves are OR-ed without
    // touching each other. For {1, 1} that is 0x10 | 0x48 = 0x58.
    const Row rows[] = {
        {0, 0, 0x30 | 0xC8}, {1, 1, 0x10 | 0x48}, {2, 2, 0x20 | 0x88}, {3, 3, 0x00 | 0xC0}, {0, 4, 0x30 | 0x40},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "SMA1 " << row.sma1 << " SMA2 " << row.sma2);
        SIVO_SMA_CONFIG set = {row.sma1, row.sma2};
        ASSERT_EQ(KEP_SUCCESS, KepSetSmaConfiguration(handle_, &set));
        // The I/O map makes pins 11-15 outputs and keeps bits 2-0.
        EXPECT_EQ(0x07, Board().expander.registers[SIM_FW100_EXPANDER_IO_MAP]);
        EXPECT_EQ(row.pins, PinByte());
        // 9 is no valid state of either connector, so a read that leaves a field untouched cannot
        // pass.
        SIVO_SMA_CONFIG got = {9, 9};
        ASSERT_EQ(KEP_SUCCESS, KepGetSmaConfiguration(handle_, &got));
        EXPECT_EQ(row.sma1, got.Sma1);
        EXPECT_EQ(row.sma2, got.Sma2);
    }
}

TEST_F(SivoTimingBoard, OutOfRangeSmaStatesAreRefusedBeforeAnyPinChanges)
{
    // A known setting to compare with: states 1 and 2 give 0x10 | 0x88 = 0x98, which each refused
    // call must leave on the pins.
    SIVO_SMA_CONFIG good = {1, 2};
    ASSERT_EQ(KEP_SUCCESS, KepSetSmaConfiguration(handle_, &good));
    // SMA1 ends at state 3 and SMA2 at state 4. The first two entries break one limit each, so a
    // valid half must not be applied when the other half is refused.
    const SIVO_SMA_CONFIG bad[] = {{4, 0}, {0, 5}, {7, 9}};
    for (const SIVO_SMA_CONFIG &config : bad) {
        SCOPED_TRACE(testing::Message() << "SMA1 " << config.Sma1 << " SMA2 " << config.Sma2);
        const uint64_t writes = Count(kOpSetGpio);
        SIVO_SMA_CONFIG copy = config;
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetSmaConfiguration(handle_, &copy));
        EXPECT_EQ(writes, Count(kOpSetGpio));
        EXPECT_EQ(0x10 | 0x88, PinByte());
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetSmaConfiguration(handle_, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetSmaConfiguration(handle_, nullptr));
}

TEST_F(SivoTimingBoard, ExpanderIsFoundOnceAndCached)
{
    // A handle of 0 means not yet looked up, so this forces a fresh search whatever the bring-up
    // has left in the field.
    hw_->sw_expander_handle = 0;
    uint8_t byte = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_sma_ctrl(hw_, &byte));
    EXPECT_EQ(SIM_FW100_EXPANDER_HANDLE, hw_->sw_expander_handle);
    const uint64_t topo = Count(kOpGetTopo) + Count(kOpGetTopoPin);
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_sma_ctrl(hw_, &byte));
    // Register writes share the cached handle with the SMA reads, so neither of these two calls
    // may add a topology command.
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_sw_expander_reg(hw_, 9, 0x07));
    EXPECT_EQ(topo, Count(kOpGetTopo) + Count(kOpGetTopoPin));
    EXPECT_TRUE(sivo_sw_expander_present(hw_));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_sma_ctrl(nullptr, &byte));
}

TEST_F(SivoPlainBoard, BoardWithoutExpanderAnswersNotSupported)
{
    uint8_t byte = 0;
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_read_sma_ctrl(hw_, &byte));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_write_sma_ctrl(hw_, 0));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_read_sw_expander_reg(hw_, 0, &byte));
    EXPECT_FALSE(sivo_sw_expander_present(hw_));
    // A failed search must leave the handle at 0, or the next access would take the expander for
    // found.
    EXPECT_EQ(0u, hw_->sw_expander_handle);
    SIVO_SMA_CONFIG config = {};
    // The shared code's "not supported" reaches callers of the access layer as a failed admin
    // command.
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetSmaConfiguration(handle_, &config));
    EXPECT_EQ(0u, Count(kOpSetGpio));
    EXPECT_FALSE(sivo_detect_cgu_part(hw_));
    KEP_CGU_DPLL_STATUS status = {};
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetCguDpllStatus(handle_, 0, &status));
}

TEST_F(SivoTimingBoard, DpllFollowsTheBestValidReference)
{
    // Input 2 gets a signal and the best priority of DPLL 0; DPLL 1 keeps
    // following the 1PPS input 8.
    KEP_CGU_INPUT_CONFIG input = {};
    // The simulated unit treats an input with a non-zero frequency as having a signal, which is
    // what makes input 2 eligible.
    input.Frequency = 25000000;
    input.PhaseDelay = 1234;
    ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(handle_, 2, &input));
    // A lower number is a better priority. On DPLL 0 input 2 gets 0 and input 0 drops to 5, so
    // input 2 wins; on DPLL 1 input 2 gets only 9 and does not displace input 8.
    ASSERT_EQ(KEP_SUCCESS, KepSetCguReferencePriority(handle_, 0, 2, 0));
    ASSERT_EQ(KEP_SUCCESS, KepSetCguReferencePriority(handle_, 0, 0, 5));
    ASSERT_EQ(KEP_SUCCESS, KepSetCguReferencePriority(handle_, 1, 2, 9));
    // The expected priority is 0, so the variable starts at another value to prove that the call
    // wrote it.
    uint8_t priority = 0xEE;
    ASSERT_EQ(KEP_SUCCESS, KepGetCguReferencePriority(handle_, 0, 2, &priority));
    EXPECT_EQ(0, priority);
    KEP_CGU_INPUT_CONFIG got = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguInputConfig(handle_, 2, &got));
    EXPECT_EQ(0u, got.Status); // a valid signal
    EXPECT_EQ(25000000u, got.Frequency);
    EXPECT_EQ(1234u, got.PhaseDelay);
    struct Row {
        uint8_t dpll;
        uint8_t ref;
        uint32_t modeCode;
        int32_t phaseInt;
        uint32_t phaseFrac;
    };
    // DPLL 0's offset is negative: its decimals are those of its magnitude.
    const Row rows[] = {{0, 2, 0, -1, 500}, {1, 8, 1, 23, 456}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "DPLL " << int(row.dpll));
        KEP_CGU_DPLL_STATUS status = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(handle_, row.dpll, &status));
        EXPECT_TRUE(status.StateBit0);
        EXPECT_TRUE(status.StateBit1);
        EXPECT_TRUE(status.StateBit7);
        EXPECT_FALSE(status.StateBit2);
        EXPECT_EQ(row.ref, status.CurrentRef);
        EXPECT_EQ(3u, status.Mode);
        EXPECT_EQ(row.modeCode, status.ModeCode);
        // The two parts are read as sign and magnitude: -1 with 500 means -1.500. Adding the
        // fraction to the signed whole would give -0.500 instead.
        EXPECT_EQ(row.phaseInt, status.PhaseOffsetInt);
        EXPECT_EQ(row.phaseFrac, status.PhaseOffsetFrac);
        // A reference state is true when the input is faulty, so the input with a signal reads
        // false and input 3, which has none, reads true.
        EXPECT_FALSE(status.RefState[2]); // input 2 has a signal
        EXPECT_TRUE(status.RefState[3]);
    }
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetCguDpllStatus(handle_, 2, &got));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetCguDpllStatus(handle_, 0, nullptr));
}

TEST_F(SivoTimingBoard, InputFlagsRoundTripToTheBitsTheyCameFrom)
{
    struct Row {
        bool bit5, bit0;
        uint8_t flags; // the flag byte the unit keeps
    };
    const Row rows[] = {{false, false, 0x00}, {true, false, 0x20}, {false, true, 0x01}, {true, true, 0x21}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "bit 5 " << row.bit5 << " bit 0 " << row.bit0);
        KEP_CGU_INPUT_CONFIG config = {};
        config.Frequency = 10000000;
        // Sync5 travels in bit 5 (0x20) but Sync6 in bit 0 (0x01), so the number in the second
        // name is not its bit position.
        config.Sync5 = row.bit5;
        config.Sync6 = row.bit0;
        ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(handle_, 4, &config));
        EXPECT_EQ(row.flags, Board().cgu.inputs[4].flags2);
        KEP_CGU_INPUT_CONFIG got = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetCguInputConfig(handle_, 4, &got));
        EXPECT_EQ(row.bit5, got.Sync5);
        EXPECT_EQ(row.bit0, got.Sync6);
        // Set again as read: nothing changes.
        ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(handle_, 4, &got));
        EXPECT_EQ(row.flags, Board().cgu.inputs[4].flags2);
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetCguInputConfig(handle_, 4, nullptr));
}

TEST_F(SivoTimingBoard, SdpSectionOfTheShadowRam)
{
    // Entries: bit 15 counts in the first count; bits 6-14 OR-ed together
    // give the second (bits 0-8 set), which the first count also takes.
    const uint16_t entries[] = {0x8040, 0x0080, 0x80C0, 0x0000, 0x8000, 0x7FC0, 0x0040, 0x8FFF};
    struct Row {
        // Bit 15 selects the unit. 0x0100 is a word address as it stands; 0x8003 is 3 sectors of 4
        // KiB, byte 0x3000 and so word 0x1800. Both 0x7FFF and 0xFFFF mean that there is no
        // section.
        uint16_t pointer;
        uint32_t word; // the section's first word
        uint16_t count;
        bool found;
        // Traced for four entries: two have bit 15, and bits 6-14 OR together to bits 6 and 7, so
        // second is 2 and first is 2 + 2 = 4. With seven entries, 0x7FC0 sets all nine bits:
        // second is 9 and first is 3 + 9 = 12.
        uint8_t first, second, entryCount;
    };
    const Row rows[] = {
        {0x0100, 0x100, 4, true, 2 + 2, 2, 4},    // word pointer: byte 0x200
        {0x8003, 0x1800, 5, true, 3 + 2, 2, 5},   // 4 KiB units: byte 0x3000
        {0x0100, 0x100, 9, true, 3 + 9, 9, 9},    // at most seven entries
        {0x7FFF, 0, 0, false, 0, 0, 0},
        {0xFFFF, 0, 0, false, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "pointer 0x" << std::hex << row.pointer);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(handle_, 0x6C, row.pointer));
        if (row.found) {
            // The entry count sits in the section's second word and the entries follow from the
            // third. A stored count of 9 has to come back as 7, the room the caller's array is
            // relied on to have.
            ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(handle_, row.word + 1, row.count));
            for (uint32_t i = 0; i < 7; i++) {
                ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(handle_, row.word + 2 + i, entries[i]));
            }
        }
        // Starts as the opposite of the expected answer, so the read has to set it in both
        // directions.
        bool found = !row.found;
        uint8_t first = 0xEE;
        uint8_t second = 0xEE;
        uint16_t out[SIVO_SDP_SECTION_MAX_ENTRIES] = {};
        uint8_t count = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_read_sdp_section(hw_, &found, &first, &second, out, &count));
        EXPECT_EQ(row.found, found);
        // Without a section both counts must still be written, as 0, over the 0xEE they start
        // with.
        EXPECT_EQ(row.first, first);
        EXPECT_EQ(row.second, second);
        if (row.found) {
            EXPECT_EQ(row.entryCount, count);
            EXPECT_EQ(entries[0], out[0]);
        }
    }
}

TEST_F(SivoTimingBoard, TimeSyncPinsAreLimitedOnTimeSyncBoardsOnly)
{
    struct Row {
        uint16_t subsystem;
        uint32_t value;
        bool allowed;
    };
    const Row rows[] = {
        {0x0F, 1, true}, {0x0F, 5, true}, {0x0F, 2, false}, {0x0F, 0, false}, // a time-sync board
        {0x02, 2, true}, {0x02, 0, true},                                     // any other board
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "subsystem " << row.subsystem << " value " << row.value);
        // The check looks at the subsystem ID in the hardware structure on each call, so changing
        // the field is enough to play another board without a new bring-up.
        hw_->subsystem_device_id = row.subsystem;
        EXPECT_EQ(row.allowed, sivo_ts_pin_allowed(hw_, row.value));
    }
}

TEST_F(SivoTimingBoard, DpllStateFallsToHoldoverOnlyAfterHoldoverWasAcquired)
{
    ASSERT_TRUE(sivo_detect_cgu_part(hw_));
    EXPECT_EQ(SIVO_CGU_PART_A, hw_->cgu_part_number);
    uint8_t pin = 0xEE;
    int64_t offset = 0;
    // The previous state passed in is freerun, yet the answer is locked: the history counts only
    // while the DPLL has no lock.
    EXPECT_EQ(SIVO_CGU_STATE_LOCKED, sivo_get_cgu_state(hw_, 0, &pin, &offset, SIVO_CGU_STATE_FREERUN));
    EXPECT_EQ(8, pin);
    EXPECT_EQ(-150050, offset);
    EXPECT_STREQ("locked", sivo_dpll_state_name(SIVO_CGU_STATE_LOCKED));
    // DPLL 2 does not exist, and its state is invalid rather than the previous one carried over.
    // The pin and offset pointers are optional.
    EXPECT_EQ(SIVO_CGU_STATE_INVALID, sivo_get_cgu_state(hw_, 2, nullptr, nullptr, SIVO_CGU_STATE_LOCKED));
    // Every input loses its signal: the DPLLs lose their lock.
    KEP_CGU_INPUT_CONFIG silent = {};
    // An all-zero record has frequency 0, which the unit takes as no signal; input 8 was the one
    // the DPLLs were following.
    ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(handle_, 8, &silent));
    struct Row {
        // Without a lock the unit's answer alone cannot tell holdover from freerun, so the caller
        // hands back the state it saw last. Plain locked falls to freerun, while locked with
        // holdover acquired falls to holdover and stays there.
        uint8_t previous;
        uint8_t next;
        const char *name;
    };
    const Row rows[] = {
        {SIVO_CGU_STATE_LOCKED, SIVO_CGU_STATE_FREERUN, "freerun"},
        {SIVO_CGU_STATE_LOCKED_HO_ACQ, SIVO_CGU_STATE_HOLDOVER, "holdover"},
        {SIVO_CGU_STATE_HOLDOVER, SIVO_CGU_STATE_HOLDOVER, "holdover"},
        {SIVO_CGU_STATE_FREERUN, SIVO_CGU_STATE_FREERUN, "freerun"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "previous " << int(row.previous));
        const uint8_t next = sivo_get_cgu_state(hw_, 1, nullptr, nullptr, row.previous);
        EXPECT_EQ(row.next, next);
        EXPECT_STREQ(row.name, sivo_dpll_state_name(next));
    }
    EXPECT_STREQ("unknown", sivo_dpll_state_name(5));
}

TEST_F(SivoTimingBoard, CguOutputAndInformationRecords)
{
    KEP_CGU_OUTPUT_CONFIG config = {};
    config.Enable = true;
    config.Flag1 = true;
    config.Source = 0x23; // only the low five bits are a source
    config.Frequency = 1000000;
    config.NewPhaseDelay = 77;
    ASSERT_EQ(KEP_SUCCESS, KepSetCguOutputConfig(handle_, 3, &config));
    const SimFwClockOutput &output = Board().cgu.outputs[3];
    EXPECT_EQ(0x07, output.flags); // enable, flag 1 and the fixed bits (the unit keeps bits 2-0)
    // 0x23 loses bit 5 in the five-bit source field, leaving 0x03, and the flags that share the
    // byte are not disturbed by it.
    EXPECT_EQ(0x03, output.source);
    EXPECT_EQ(77u, output.phaseDelay);
    KEP_CGU_OUTPUT_CONFIG got = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguOutputConfig(handle_, 3, &got));
    EXPECT_TRUE(got.Enable);
    EXPECT_TRUE(got.Flag1);
    EXPECT_EQ(3, got.Source);
    EXPECT_EQ(1000000u, got.Frequency);
    // The delay goes in through NewPhaseDelay and comes back in PhaseDelay, so a record that was
    // read cannot simply be written back with its delay kept.
    EXPECT_EQ(77u, got.PhaseDelay);
    KEP_CGU_INFO info = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguInfo(handle_, &info));
    EXPECT_EQ(SIM_FW_CGU_ID, info.Word0);
    EXPECT_EQ(0x04030201u, info.Word1);
    EXPECT_EQ(SIM_FW_CGU_FW_VERSION, info.Word2);
    KEP_CGU_ABILITIES abilities = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguAbilities(handle_, &abilities));
    EXPECT_EQ(SIM_FW_CGU_INPUTS, abilities.Bytes[0]);
    // A byte well inside the record, with a value tied to its index (0xA0 + 20 = 0xB4), so a copy
    // that is shifted or cut short shows up.
    EXPECT_EQ(0xA0 + 20, abilities.Bytes[20]);
    uint8_t enabled = 9;
    ASSERT_EQ(KEP_SUCCESS, KepSetPhyRecoveredClockOutput(handle_, 1, 1));
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyRecoveredClockOutput(handle_, 1, &enabled));
    EXPECT_EQ(1, enabled);
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetPhyRecoveredClockOutput(handle_, 7, &enabled));
}

TEST_F(SivoTimingBoard, CguNamesAndErrorEvent)
{
    struct Row {
        uint8_t part;
        uint8_t pin;
        const char *name;
    };
    // The same pin number means different things on the two parts: pin 8 is EXT_PPS_OUT on part A
    // and invalid on part B. A part that is neither has no valid pin at all.
    const Row rows[] = {
        {SIVO_CGU_PART_A, 1, "INT_PPS_OUT"}, {SIVO_CGU_PART_A, 8, "EXT_PPS_OUT"}, {SIVO_CGU_PART_A, 9, "OCXO"},
        {SIVO_CGU_PART_A, 10, "invalid"},    {SIVO_CGU_PART_B, 4, "EXT_CLK_SYNC"}, {SIVO_CGU_PART_B, 7, "INT_PPS_OUT"},
        {SIVO_CGU_PART_B, 8, "invalid"},     {0x30, 2, "invalid"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "part " << int(row.part) << " pin " << int(row.pin));
        // The name lookup goes by the part number stored in the hardware structure, so no
        // detection has to run between the rows.
        hw_->cgu_part_number = row.part;
        EXPECT_STREQ(row.name, sivo_get_cgu_output_pin_name(hw_, row.pin));
    }
    EXPECT_STREQ("GNSS-1PPS", sivo_get_cgu_input_pin_name(8));
    // The event switches the error reporting on again.
    uint8_t event[32] = {};
    // Both low bits of this byte are set, and the handler must turn the reporting on again for
    // both entries cleared below.
    event[16] = 0x3;
    Board().cgu.errorReporting[0] = false;
    Board().cgu.errorReporting[1] = false;
    sivo_cgu_err_event(hw_, event);
    EXPECT_TRUE(Board().cgu.errorReporting[0]);
    EXPECT_TRUE(Board().cgu.errorReporting[1]);
}

// ---- GPS ------------------------------------------------------------------------------------

TEST_F(SivoTimingBoard, UbxChecksumCoversClassIdLengthAndPayload)
{
    // The sum runs over 0A 04 00 00: the first byte goes 0A, 0E, 0E, 0E and the second adds up
    // those values, 0A, 18, 26, 34. The trailing AA bytes hold the checksum's place and must not
    // be counted.
    const uint8_t poll[8] = {0xB5, 0x62, 0x0A, 0x04, 0x00, 0x00, 0xAA, 0xAA};
    const uint8_t ack[10] = {0xB5, 0x62, 0x05, 0x01, 0x02, 0x00, 0x06, 0x8A, 0, 0};
    struct Row {
        const uint8_t *message;
        uint32_t size;
        uint8_t a, b;
    };
    const Row rows[] = {
        {poll, 8, 0x0E, 0x34}, // bytes 2..5 only
        {ack, 10, 0x98, 0xC1},
        {poll, 4, 0, 0}, // too short: both 0
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "size " << row.size);
        uint8_t a = 0xEE;
        uint8_t b = 0xEE;
        ASSERT_EQ(KEP_SUCCESS, _KepSivoCalcUbxMessageChecksum(row.message, row.size, &a, &b));
        EXPECT_EQ(row.a, a);
        EXPECT_EQ(row.b, b);
    }
    uint8_t a = 0;
    // Size 0 is an invalid parameter, unlike size 4 above, which succeeds and gives a checksum of
    // 0 and 0.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoCalcUbxMessageChecksum(poll, 0, &a, &a));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoCalcUbxMessageChecksum(poll, 8, nullptr, &a));
}

TEST_F(SivoTimingBoard, WritesGoOutInGroupsOfFiveWithoutALoneLeadingByte)
{
    struct Row {
        uint32_t length;
        std::vector<uint32_t> slices;
    };
    // A group is cut to four when exactly six bytes remain, because five would leave a single byte
    // over. So 6 goes out as 4 and 2, and 11 as 5, then 4 and 2 from the remaining six; 12 leaves
    // seven after the first group and needs no cut.
    const Row rows[] = {
        {2, {2}}, {4, {4}}, {5, {5}}, {6, {4, 2}}, {7, {5, 2}}, {11, {5, 4, 2}}, {12, {5, 5, 2}},
    };
    std::vector<uint8_t> data(16, 0x11);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "length " << row.length);
        // The board lives through all rows, so the recorded groups of the previous row have to go
        // first.
        Board().gps.slices.clear();
        const uint64_t writes = Count(kOpWriteI2c);
        ASSERT_EQ(KEP_SUCCESS, _KepSivoGpsWriteData(handle_, data.data(), row.length, false));
        EXPECT_EQ(row.slices, Board().gps.slices);
        EXPECT_EQ(row.slices.size(), Count(kOpWriteI2c) - writes);
    }
    // One byte cannot be split into groups of at least two, so it is refused.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoGpsWriteData(handle_, data.data(), 1, false));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoGpsWriteData(handle_, nullptr, 4, false));
}

TEST_F(SivoTimingBoard, ConfigurationMessageIsAcknowledgedAndABadChecksumIsRefused)
{
    const uint8_t payload[] = {0x01, 0x02, 0x03};
    ASSERT_EQ(KEP_SUCCESS, KepGpsSendConfig(handle_, 0x8A, const_cast<uint8_t *>(payload), sizeof payload));
    ASSERT_EQ(1u, Board().gps.received.size());
    EXPECT_EQ(0x06, Board().gps.received[0].cls);
    EXPECT_EQ(0x8A, Board().gps.received[0].id);
    EXPECT_EQ(std::vector<uint8_t>(payload, payload + 3), Board().gps.received[0].payload);
    EXPECT_TRUE(Board().gps.output.empty()); // the acknowledgement was read

    // The same message with its last checksum byte wrong: the receiver
    // drops it and never acknowledges.
    uint8_t message[11] = {0xB5, 0x62, 0x06, 0x8A, 0x03, 0x00, 0x01, 0x02, 0x03, 0, 0};
    // The function skips the message's last two bytes, so the results can be written straight into
    // them.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoCalcUbxMessageChecksum(message, sizeof message, &message[9], &message[10]));
    // An exclusive-or with a non-zero value changes the byte whatever it was, so the checksum is
    // certain to be wrong.
    message[10] ^= 0x5A;
    // The last argument makes the write wait for the acknowledgement; without it a dropped message
    // would go unnoticed.
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepSivoGpsWriteData(handle_, message, sizeof message, true));
    EXPECT_EQ(1u, Board().gps.badFrames);
    EXPECT_EQ(1u, Board().gps.received.size());
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGpsSendConfig(handle_, 0x8A, const_cast<uint8_t *>(payload), 0));
}

TEST_F(SivoTimingBoard, RefusedConfigurationFailsWithIoFailure)
{
    // The switch takes effect at the next load of the host: open again.
    ASSERT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle_));
    // Cleared at once, so that TearDown does not release the handle a second time if an assertion
    // ends the test before the new bring-up.
    handle_ = nullptr;
    ExitOsStateForTest();
    std::string error;
    ASSERT_TRUE(host_->SetFault("port0.gps_nak", "yes", &error)) << error;
    KepResetLayerStateForTest();
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    // Only the handle is renewed; hw_ still belongs to the released adapter, so this test must go
    // through handle_.
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location_, nullptr, &handle_, kSivoUpdateFlags));
    const uint8_t payload[] = {0x01};
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, KepGpsSendConfig(handle_, 0x8A, const_cast<uint8_t *>(payload), 1));
}

TEST_F(SivoTimingBoard, VersionPollAnswerIsParsedFromItsSyncByte)
{
    std::vector<uint8_t> info(256, 0xEE);
    // The size goes in as the room in the buffer and comes back as the length of the answer.
    uint32_t size = static_cast<uint32_t>(info.size());
    ASSERT_EQ(KEP_SUCCESS, KepGpsGetInfo(handle_, info.data(), &size));
    ASSERT_EQ(1u, Board().gps.received.size());
    EXPECT_EQ(0x0A, Board().gps.received[0].cls); // the MON-VER poll arrived with a good checksum
    EXPECT_EQ(0x04, Board().gps.received[0].id);
    // The payload length is little-endian in bytes 4 and 5. With 100 bytes of payload, six of
    // header and two of checksum the answer is 108 bytes.
    const uint32_t length = info[4] | info[5] << 8;
    EXPECT_EQ(100u, length);
    EXPECT_EQ(length + 8, size); // header, payload and checksum
    uint8_t a = 0;
    uint8_t b = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoCalcUbxMessageChecksum(info.data(), size, &a, &b));
    EXPECT_EQ(a, info[size - 2]);
    EXPECT_EQ(b, info[size - 1]);
    EXPECT_EQ(0xB5, info[0]);
    EXPECT_EQ(0x62, info[1]);
    EXPECT_EQ(0, std::memcmp(&info[6], "ROM SPG 5.10", 12));
    // The byte just past the answer keeps its fill value, so nothing was written beyond the
    // reported size.
    EXPECT_EQ(0xEE, info[size]);
    // A buffer shorter than the answer is refused; one below 48 bytes at once.
    size = 107;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGpsGetInfo(handle_, info.data(), &size));
    size = 47;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGpsGetInfo(handle_, info.data(), &size));
}

TEST_F(SivoTimingBoard, RfBlockStateComesFromTheMonitorMessage)
{
    struct Row {
        uint8_t block;
        KEP_STATUS status;
        uint16_t noise;
    };
    const Row rows[] = {{0, KEP_SUCCESS, 87}, {1, KEP_SUCCESS, 93}, {2, KEP_INVALID_PARAMETER, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "block " << int(row.block));
        KEP_GPS_RF_BLOCK_STATE state = {};
        uint8_t count = 0;
        EXPECT_EQ(row.status, KepGpsGetRfBlockState(handle_, row.block, &state, &count));
        // Checked for the refused block 2 as well: the monitor message must be off again on the
        // failure path, or the receiver would keep sending it.
        EXPECT_FALSE(Board().gps.monitorOn); // switched off again
        if (row.status == KEP_SUCCESS) {
            EXPECT_EQ(SIM_FW_GPS_ANTENNA_STATUS, state.AntennaStatus);
            EXPECT_EQ(SIM_FW_GPS_ANTENNA_POWER, state.AntennaPower);
            EXPECT_EQ(row.noise, state.NoiseLevel);
            EXPECT_EQ(SIM_FW_GPS_RF_BLOCKS, count);
        }
    }
}

TEST_F(SivoTimingBoard, ReadWithNothingWaitingPollsTheCountFor255Rounds)
{
    std::vector<uint8_t> data(64);
    uint32_t length = static_cast<uint32_t>(data.size());
    const uint64_t reads = Count(kOpReadI2c);
    const uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, KepGpsReadData(handle_, data.data(), &length));
    // Silence is not an error: the call succeeds and reports a length of 0.
    EXPECT_EQ(0u, length);
    EXPECT_EQ(255u, Count(kOpReadI2c) - reads);
    // The virtual clock counts nanoseconds. 255 rounds of 10 ms make 2550 ms, and the upper bound
    // of 2560 ms leaves less than one more round.
    EXPECT_LE(255ull * 10ull * 1000000ull, SimClockNow() - start);
    EXPECT_GT(256ull * 10ull * 1000000ull, SimClockNow() - start);
}

TEST_F(SivoTimingBoard, GpsPresenceFollowsTheNetlistAndThePresenceLine)
{
    bool present = false;
    ASSERT_EQ(KEP_SUCCESS, KepIsGpsPresent(handle_, &present));
    EXPECT_TRUE(present);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepIsGpsPresent(handle_, nullptr));
}

TEST_F(SivoUnpluggedGps, UnpluggedReceiverIsAbsentAndRefusesItsOperations)
{
    // Starts as true, so an absent receiver has to be written out as false and not merely left
    // alone.
    bool present = true;
    ASSERT_EQ(KEP_SUCCESS, KepIsGpsPresent(handle_, &present));
    EXPECT_FALSE(present);
    std::vector<uint8_t> info(128);
    uint32_t size = 128;
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepGpsGetInfo(handle_, info.data(), &size));
    const uint8_t payload[] = {1};
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepGpsSendConfig(handle_, 1, const_cast<uint8_t *>(payload), 1));
    // The refusal comes before any message is sent, so the simulated receiver must have seen none.
    EXPECT_TRUE(Board().gps.received.empty());
}

TEST_F(SivoPlainBoard, BoardWithoutReceiverHasNoGps)
{
    bool present = true;
    const uint64_t reads = Count(kOpReadI2c);
    ASSERT_EQ(KEP_SUCCESS, KepIsGpsPresent(handle_, &present));
    EXPECT_FALSE(present);
    EXPECT_EQ(reads, Count(kOpReadI2c)); // not in the netlist: the expander is not asked
}

} // namespace
