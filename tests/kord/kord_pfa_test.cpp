// The port tool's PFA TLV layer and the 100-gigabit settings built on it,
// on a test adapter whose shadow RAM is a word model: the TLV walk at the
// edges of the area, rewrites that must not grow a TLV, the NVM pointer
// check, the capability test, and the cage power arithmetic and power texts.
#include <gtest/gtest.h>

#include <vector>

#include "kord_pfa.h"
#include "kord_sivo_device.h"
#include "kord_sivo_features.h"
#include "kord_sivo_test_device.h"

namespace {

// The tests build small TLV areas in a vector that stands for shadow RAM, run the PFA and cage
// power functions on them, and inspect the words afterwards. The KordPfa fixture wires the adapter
// callbacks to that vector through a global pointer, so what SetPfa writes is what the code under
// test reads. The pointer check and the power arithmetic need no adapter and run from tables on
// plain values or a zeroed device.
constexpr uint16_t kPfa = 0x100;
// The fixture stores kPfa in this word. The feature functions tested below take a device but no
// area address, unlike the TLV functions, which are handed kPfa directly.
constexpr uint32_t kPfaPointerWord = 0x40;

// The table slots take plain function pointers, which cannot carry a fixture, so the callbacks
// reach the current adapter through this global. It is set for the lifetime of one KordPfa object.
TestAdapter *gAdapter = nullptr;
uint32_t gCapabilityQueries = 0;

// Offset and Count are in 16-bit words, matching the elements of the vector.
KEP_STATUS ReadBuffer(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Count, uint16_t *Buffer)
{
    for (uint32_t i = 0; i < Count; i++) {
        Buffer[i] = gAdapter->Eeprom()[Offset + i];
    }
    return KEP_SUCCESS;
}

KEP_STATUS TopologyReported(KEP_ADAPTER_HANDLE, bool *Enabled)
{
    // The count lets a test tell an answer fetched from the adapter from one given without asking.
    gCapabilityQueries++;
    *Enabled = true;
    return KEP_SUCCESS;
}

class KordPfa : public ::testing::Test {
protected:
    // The three null slots are those the port option tests fill with admin queue, pending update
    // and checksum callbacks; nothing here scripts them.
    KordPfa() : m_device(nullptr, nullptr, nullptr)
    {
        gAdapter = &m_device.Adapter();
        gCapabilityQueries = 0;
        // The shadow RAM has to be attached before Sr() can store the pointer word below.
        m_device.Adapter().AttachEeprom(0x1000);
        m_device.Adapter().Table().ReadEepromBuffer16 = ReadBuffer;
        m_device.Adapter().Table().IsTxTopoSchedEnabled = TopologyReported;
        Sr()[kPfaPointerWord] = kPfa;
    }
    ~KordPfa() override { gAdapter = nullptr; }

    std::vector<uint16_t> &Sr() { return m_device.Adapter().Eeprom(); }

    // Lays out the PFA at kPfa: its length word, then the words given.
    void SetPfa(const std::vector<uint16_t> &Tlvs)
    {
        // The length word counts itself: the nine words of kTlvs give 10 and an empty area gives
        // 1. Words behind a shorter area keep their old content, so a walk must stop by this
        // length.
        Sr()[kPfa] = static_cast<uint16_t>(Tlvs.size() + 1);
        for (size_t i = 0; i < Tlvs.size(); i++) {
            Sr()[kPfa + 1 + i] = Tlvs[i];
        }
    }

    KORD_DEVICE *Device() { return m_device.Device(); }

    KordSivoTestDevice m_device;
};

// {type, N}, then N words: an empty TLV, transmit balancing, cage power.
const std::vector<uint16_t> kTlvs = {0x0010, 0, 0x014B, 1, 0x0011, 0x0153, 2, 0x0104, 0x0204};

TEST_F(KordPfa, TlvSearchWalksTheAreaAndStopsAtItsEnd)
{
    // Address is that of the type word. Element i of the area lies at kPfa + 1 + i, so 0x0153,
    // element 5 of kTlvs, is found at kPfa + 6.
    const struct {
        std::vector<uint16_t> Area;
        uint16_t Type;
        KORD_STATUS Status;
        uint16_t Address;
    } cases[] = {
        {{}, 0x014B, KORD_TLV_NOT_FOUND, 0},            // length word 1: no TLV at all
        {kTlvs, 0x0010, KORD_SUCCESS, kPfa + 1},
        {kTlvs, 0x014B, KORD_SUCCESS, kPfa + 3},      // past the TLV without data
        {kTlvs, 0x0153, KORD_SUCCESS, kPfa + 6},
        {kTlvs, 0x0099, KORD_TLV_NOT_FOUND, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.Type << ", area of " << c.Area.size());
        SetPfa(c.Area);
        uint16_t address = 0;
        EXPECT_EQ(_KordGetTlvOffset(Device(), kPfa, c.Type, &address), c.Status);
        // The address is compared on success alone; the test fixes no value for a failed search.
        if (c.Status == KORD_SUCCESS) {
            EXPECT_EQ(address, c.Address);
        }
    }
}

TEST_F(KordPfa, TlvReadGivesDataAndLength)
{
    SetPfa(kTlvs);
    uint16_t words[2] = {};
    // The length goes in as the room in the buffer, in words, and comes back as the length of the
    // TLV.
    uint16_t length = 2;
    ASSERT_EQ(_KordReadTlv(Device(), kPfa, 0x0153, words, &length), KORD_SUCCESS);
    EXPECT_EQ(words[0], 0x0104);
    EXPECT_EQ(words[1], 0x0204);
    EXPECT_EQ(length, 2);
    // A null buffer with length 0 asks for the size alone, so a caller can size its buffer first.
    length = 0;
    ASSERT_EQ(_KordReadTlv(Device(), kPfa, 0x014B, nullptr, &length), KORD_SUCCESS);
    EXPECT_EQ(length, 1);
}

TEST_F(KordPfa, TlvRewriteKeepsItsLengthAndNeverGrows)
{
    SetPfa(kTlvs);
    const uint16_t one[] = {0x0000};
    ASSERT_EQ(_KordModifyTlv(Device(), kPfa, 0x014B, one, 1), KORD_SUCCESS);
    // In kTlvs the 0x014B entry has its length at kPfa + 4 and its one data word at kPfa + 5; a
    // rewrite changes the data and leaves the length.
    EXPECT_EQ(Sr()[kPfa + 4], 1);
    EXPECT_EQ(Sr()[kPfa + 5], 0x0000);

    // Comparing the whole shadow RAM with this snapshot shows that a refused rewrite leaves no
    // partial write, which would run into the next TLV's type word.
    const std::vector<uint16_t> before = Sr();
    const uint16_t two[] = {0x0010, 0x0010};
    EXPECT_EQ(_KordModifyTlv(Device(), kPfa, 0x014B, two, 2), KORD_TLV_TOO_SHORT);
    EXPECT_EQ(_KordModifyTlv(Device(), kPfa, 0x0099, one, 1), KORD_TLV_NOT_FOUND);
    EXPECT_EQ(Sr(), before);
}

TEST(KordNvmPointer, SectorPointersAndInvalidWords)
{
    // A set high bit means the low 15 bits count sectors of 2048 words: 0x8003 gives 3 * 2048 =
    // 6144. Low bits of 0 or 0x7FFF are invalid either way, and then the pointer comes back with
    // the high bit removed but not multiplied.
    const struct {
        uint32_t Word;
        KORD_STATUS Status;
        uint32_t Pointer;
    } cases[] = {
        {0x8003, KORD_SUCCESS, 6144},           {0x0123, KORD_SUCCESS, 0x0123},
        {0x7FFF, KORD_INVALID_NVM_POINTER, 0x7FFF}, {0xFFFF, KORD_INVALID_NVM_POINTER, 0x7FFF},
        {0x0000, KORD_INVALID_NVM_POINTER, 0},  {0x8000, KORD_INVALID_NVM_POINTER, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.Word);
        uint32_t pointer = c.Word;
        EXPECT_EQ(_KordValidateNvmPointer(&pointer), c.Status);
        EXPECT_EQ(pointer, c.Pointer);
    }
}

TEST_F(KordPfa, OnlyTheTransmitSchedulerCapabilityIsAskedFor)
{
    // Another capability is answered with false without querying the adapter, which the count of 0
    // confirms.
    EXPECT_FALSE(_KordIsCapabilitySet(Device(), 0x84));
    EXPECT_EQ(gCapabilityQueries, 0u);
    EXPECT_TRUE(_KordIsCapabilitySet(Device(), KORD_CAPABILITY_TX_SCHED_TOPOLOGY));
    EXPECT_EQ(gCapabilityQueries, 1u);
}

TEST_F(KordPfa, DisablingTransmitBalancingClearsTheWordAndKeepsTheTlv)
{
    SetPfa(kTlvs);
    ASSERT_EQ(_KordSivoSwitchTxbalancingInDevice(Device(), KORD_MODE_DISABLED), KORD_SUCCESS);
    EXPECT_EQ(Sr()[kPfa + 4], 1);
    EXPECT_EQ(Sr()[kPfa + 5], 0x0000);
    EXPECT_EQ(Device()->TxBalancingMode, KORD_MODE_DISABLED);
    EXPECT_EQ(_KordSivoSwitchTxbalancingInDevice(Device(), KORD_MODE_UNKNOWN), KORD_INVALID_PARAMETER);
}

TEST_F(KordPfa, CageOverrideKeepsTheHighBitsAndSetsTheOverride)
{
    // One TLV with eight words, one per cage, so cage n lies at kPfa + 3 + n and starts as 0xA400
    // | n.
    std::vector<uint16_t> area = {0x0153, 8};
    for (uint16_t cage = 0; cage < 8; cage++) {
        area.push_back(static_cast<uint16_t>(0xA400 | cage));
    }
    SetPfa(area);
    ASSERT_EQ(_KordSivoModifyCagePowerOverrideTlv(Device(), KORD_SIVO_OVERRIDE_SET, 1, 7), KORD_SUCCESS);
    EXPECT_EQ(Sr()[kPfa + 3], 0xA400);
    // Cage 1 goes from 0xA401 to 0xA507: the low byte takes the value 7, bit 8 marks the override,
    // and the other high bits stay.
    EXPECT_EQ(Sr()[kPfa + 4], 0xA507);
    // Cage 0 is passed, yet cage 1 loses its override bit, so clearing is not limited to the cage
    // given. The value 7 stays in the low byte.
    ASSERT_EQ(_KordSivoModifyCagePowerOverrideTlv(Device(), KORD_SIVO_OVERRIDE_CLEAR, 0, 0), KORD_SUCCESS);
    EXPECT_EQ(Sr()[kPfa + 4], 0xA407);
}

// The power limits of the cages from their part numbers and the board limit.
TEST(KordCagePower, MinimaAndMaximaOfTheAvailableCages)
{
    // Powers are in half watts. A maximum is the board limit less the minima of the other cages:
    // 20 - 2 = 18 for two cages, 20 - 3 - 3 = 14 for three. In the last row the others need 4 of
    // 3, so the maximum is 0.
    const struct {
        std::vector<uint8_t> Parts;
        uint16_t Board;
        KORD_STATUS Status;
        uint16_t Minimum;
        uint16_t Maximum;
    } cases[] = {
        {{0x11, 0x11}, 20, KORD_SUCCESS, 2, 18},
        {{0x12, 0x14, 0x14}, 20, KORD_SUCCESS, 3, 14},  // both kinds: every minimum 1.5 W
        {{0x13}, 9, KORD_SUCCESS, 3, 9},
        {{0x11, 0x11, 0x11}, 3, KORD_INCONSISTENT_NVM, 2, 0}, // board limit below the others' minima
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Parts.size() << " cages, board " << c.Board);
        KORD_DEVICE device = {};
        for (size_t i = 0; i < c.Parts.size(); i++) {
            device.Cages[i].Available = 1;
            device.Cages[i].PartNumber = c.Parts[i];
        }
        device.BoardPowerLimit = c.Board;
        // The minima have to be computed first, because the maxima are derived from them.
        ASSERT_EQ(_KordSivoGetMinPower(&device), KORD_SUCCESS);
        EXPECT_EQ(_KordSivoGetMaxAvailablePower(&device), c.Status);
        for (size_t i = 0; i < c.Parts.size(); i++) {
            EXPECT_EQ(device.Cages[i].MinimumPower, c.Minimum);
            EXPECT_EQ(device.Cages[i].MaximumPower, c.Maximum);
        }
    }
    KORD_DEVICE unknown = {};
    // The unavailable cages before it are passed over; the part number 0x20 of this one yields no
    // minimum.
    unknown.Cages[3].Available = 1;
    unknown.Cages[3].PartNumber = 0x20;
    EXPECT_EQ(_KordSivoGetMinPower(&unknown), KORD_INCONSISTENT_NVM);
}

TEST(KordCagePower, PowerTextsInHalfWatts)
{
    // Texts are in watts and values in half watts, so "3.5" gives 7. The fraction may read as 0 or
    // 5, which is why "12.50", read as 50, is refused.
    const struct {
        const char *Text;
        KORD_STATUS Status;
        uint32_t Value;
    } cases[] = {
        {"3.5", KORD_SUCCESS, 7}, {"1", KORD_SUCCESS, 2},          {"9.0", KORD_SUCCESS, 18},
        {"12.05", KORD_SUCCESS, 25}, // the part after the point reads as 5
        {"12.50", KORD_INVALID_PARAMETER, 0}, {"2.25", KORD_INVALID_PARAMETER, 0},
        {"-1", KORD_INVALID_PARAMETER, 0},    {"32767", KORD_INVALID_PARAMETER, 0},
        {"abc", KORD_INVALID_PARAMETER, 0},
    };
    KORD_DEVICE device = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        uint32_t value = 0;
        EXPECT_EQ(_KordSivoTranslateMaxPowerValueToUint(&device, c.Text, 0, &value), c.Status);
        EXPECT_EQ(value, c.Value);
    }
}

TEST(KordCagePower, RequestsOutsideTheCageRange)
{
    KORD_DEVICE device = {};
    // The first two values are the limits, 2 and 18 half watts, and both ends are allowed.
    device.Cages[0] = {2, 18, 0, 0x11, 1};
    const struct {
        uint32_t Value;
        KORD_STATUS Status;
    } cases[] = {{1, KORD_VALUE_OUT_OF_RANGE}, {2, KORD_SUCCESS}, {18, KORD_SUCCESS}, {19, KORD_VALUE_OUT_OF_RANGE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        // The text "x" is no number, yet 2 and 18 pass: the range check goes by the value alone.
        EXPECT_EQ(_KordSivoVerifyMaxPowerValue(&device, "x", 0, c.Value), c.Status);
    }
}

}  // namespace
