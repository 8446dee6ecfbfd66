// The J47 shadow RAM over the host interface, against a fake management
// firmware that keeps the words: reads split into 512-word commands and
// copied out of the mailbox, one-word writes and their reply statuses, the
// J47 checksum over an image and over the device, its validation and its
// update with the flush into flash, and the parameters of each J47 type.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_J46.h"
#include "tesk_J47_eeprom.h"
#include "tesk_api.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_fake_device.h"
#include "tesk_fake_shadow_ram.h"
#include "tesk_host_if.h"
#include "tesk_semaphore.h"

namespace {

constexpr uint16_t kJ47 = 0x1563;
constexpr uint16_t kJ47EM_x = 0x15AD;
constexpr uint16_t kJ47EM_a = 0x15C8;
// Must equal the size that the EEC value below encodes. Cases that probe the EEPROM size as a
// limit are written with kWords, while the device gets its size from the EEC register.
constexpr uint16_t kWords = 0x4000;
// EEC size exponent 8: 64 << 8 = 0x4000 words.
constexpr uint32_t kEecSize0x4000 = 8u << TESK_EEC_SIZE_SHIFT;

// A substring match, so an expected line may be only the tail of a logged one, as in "for offset
// 0202 host interface return status 02".
bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

// A J47 whose shadow RAM holds distinct words (word i = 0x1000 + i).
struct J47 {
    TeskFakeDevice Device;
    TeskFakeShadowRam Ram;
    // Device is declared before Ram and so is built first; Ram's constructor takes it, and
    // swapping the two members would hand over an unbuilt object. The EEC goes to the J47 address
    // whatever DeviceId is, so a type that keeps its EEC elsewhere needs it set again by the test.
    explicit J47(uint16_t DeviceId = kJ47) : Device(DeviceId), Ram(Device, kWords)
    {
        Device.SetReg(tesk_reg_values_J47.eec, kEecSize0x4000);
        Ram.FillCounting(0x1000);
    }
    tesk_hw *Hw() { return Device.Hw(); }
};

TEST(TeskJ47ShadowRamRead, BufferReadsGoOutInPiecesOf512Words)
{
    struct Case {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
        // 1025 words split as 512 + 512 + 1, which gives 1024, 1024 and 2 bytes. A count of 0
        // sends no command and still succeeds.
        std::vector<uint16_t> PieceBytes; // byte lengths of the commands sent
    };
    const Case cases[] = {
        {"1025 words", 0x10, 1025, {1024, 1024, 2}},
        {"exactly one piece", 0, 512, {1024}},
        {"one word past a piece", 0x100, 513, {1024, 2}},
        {"odd count takes the low half of the last dword", 0x21, 3, {6}},
        {"one word", 0x3F, 1, {2}},
        {"no words", 0x10, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J47 d;
        constexpr uint16_t kSentinel = 0xDEAD;
        // One element more than asked for. It keeps the sentinel unless the read stores too much,
        // and it gives the zero-word case a real element to point at.
        std::vector<uint16_t> data(c.Words + 1u, kSentinel);
        EXPECT_EQ(TESK_SUCCESS, tesk_read_ee_hostif_buffer_J47(d.Hw(), c.Offset, c.Words, data.data()));
        for (uint32_t i = 0; i < c.Words; i++) {
            ASSERT_EQ(d.Ram.Words[c.Offset + i], data[i]) << "word " << i;
        }
        // Exactly the words asked for: the high half of an odd last dword
        // (the next shadow-RAM word) is not stored.
        EXPECT_EQ(kSentinel, data[c.Words]);
        // An ASSERT, because the loop below indexes HostCommands by the expected piece count and
        // would run past its end if fewer commands were sent.
        ASSERT_EQ(c.PieceBytes.size(), d.Ram.HostCommands.size());
        // Commands address bytes, so the word offset doubles. For 1025 words at 0x10 the commands
        // start at 0x20, 0x420 and 0x820.
        uint32_t address = c.Offset * 2u;
        for (size_t i = 0; i < c.PieceBytes.size(); i++) {
            EXPECT_EQ(TESK_HI_CMD_SHADOW_RAM_READ, d.Ram.HostCommands[i].Code);
            EXPECT_EQ(address, d.Ram.HostCommands[i].ByteAddress);
            EXPECT_EQ(c.PieceBytes[i], d.Ram.HostCommands[i].ByteLength);
            // The NVM and the management firmware are held for each command.
            EXPECT_EQ(TESK_J47_READ_SEMAPHORE_MASK, d.Device.SyncAtCommand[i] & TESK_J47_READ_SEMAPHORE_MASK);
            address += c.PieceBytes[i];
        }
        // Both semaphores must be free again after the call, also when no command was sent.
        EXPECT_EQ(0u, d.Device.Sync() & TESK_J47_READ_SEMAPHORE_MASK);
    }
}

TEST(TeskJ47ShadowRamRead, WordReadCommandBytes)
{
    J47 d;
    uint16_t word = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_read_ee_hostif_J47(d.Hw(), 0x1234, &word));
    EXPECT_EQ(d.Ram.Words[0x1234], word);
    ASSERT_EQ(1u, d.Device.Commands.size());
    const std::vector<uint8_t> &b = d.Device.Commands[0];
    // Bytes 4-7 carry the byte address, high byte first: 0x1234 * 2 = 0x2468. Bytes 8-9 carry the
    // length in bytes, 2 for one word.
    const std::vector<uint8_t> expected = {0x31, 6, 0, 0xFF, 0x00, 0x00, 0x24, 0x68, 0x00, 0x02, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, std::vector<uint8_t>(b.begin(), b.begin() + 16));
    EXPECT_EQ(TESK_J47_READ_SEMAPHORE_MASK, d.Device.SyncAtCommand[0] & TESK_J47_READ_SEMAPHORE_MASK);
    EXPECT_EQ(0u, d.Device.Sync() & TESK_J47_READ_SEMAPHORE_MASK);
}

// The request needs three commands (1024, 1024 and 2 bytes), so a count of 1 shows that the read
// gives up at the first unanswered one. Without the NVM semaphore it must not send even that.
TEST(TeskJ47ShadowRamRead, FailuresAreReturnedAndTheResourcesGivenBack)
{
    struct Case {
        const char *Name;
        bool Silent;
        bool HoldNvm;
        int32_t Expected;
        const char *Line;
        size_t Commands;
    };
    const Case cases[] = {
        {"firmware never answers", true, false, TESK_ERR_HOST_INTERFACE_COMMAND,
         "tesk_read_ee_hostif_buffer_J47: Host interface command failed\n", 1},
        {"another owner keeps the NVM", false, true, TESK_ERR_SWFW_SYNC,
         "tesk_read_ee_hostif_buffer_J47: EEPROM read buffer - semaphore failed\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J47 d;
        d.Device.Silent = c.Silent;
        if (c.HoldNvm) {
            // Another software owner's NVM bit that stays set.
            d.Device.HoldSyncBits(TESK_GSSR_EEP_SM, kHoldForever);
        }
        std::vector<uint16_t> data(1025);
        EXPECT_EQ(c.Expected, tesk_read_ee_hostif_buffer_J47(d.Hw(), 0, 1025, data.data()));
        EXPECT_EQ(c.Commands, d.Device.Commands.size());
        EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        // Only the management firmware bit is checked. In the second case the NVM bit still
        // belongs to the other owner and rightly stays set.
        EXPECT_EQ(0u, d.Device.Sync() & TESK_GSSR_SW_MNG_SM);
    }
}

TEST(TeskJ47ShadowRamWrite, CommandBytesAndReplyStatuses)
{
    struct Case {
        const char *Name;
        uint8_t ReplyStatus;
        bool Silent;
        int32_t Expected;
        // Log line expected, or nullptr when the case makes no claim about the log. The text is
        // matched literally, so the number formats and the -33 are part of the check.
        const char *Line;
    };
    const Case cases[] = {
        {"accepted", TESK_HI_STATUS_SUCCESS, false, TESK_SUCCESS, nullptr},
        {"reply status 2", 0x02, false, TESK_ERR_HOST_INTERFACE_COMMAND,
         "tesk_write_ee_hostif_data_J47: for offset 002a host interface return status 02\n"},
        {"firmware never answers", TESK_HI_STATUS_SUCCESS, true, TESK_ERR_HOST_INTERFACE_COMMAND,
         "tesk_write_ee_hostif_data_J47: for offset 002a failed with status -33\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J47 d;
        d.Ram.WriteReplyStatus = c.ReplyStatus;
        d.Device.Silent = c.Silent;
        EXPECT_EQ(c.Expected, tesk_write_ee_hostif_J47(d.Hw(), 0x2A, 0xBEEF));
        // One command also in the failing cases: neither a refused nor an unanswered write is sent
        // again.
        ASSERT_EQ(1u, d.Device.Commands.size());
        const std::vector<uint8_t> &b = d.Device.Commands[0];
        // Word 0x2A lies at byte address 0x54, sent high byte first, and the length is 2. The data
        // word goes the other way round, low byte first, so 0xBEEF appears as 0xEF, 0xBE in bytes
        // 12-13.
        const std::vector<uint8_t> expected = {0x33, 10, 0, 0xFF, 0, 0, 0x00, 0x54, 0x00, 0x02, 0, 0, 0xEF, 0xBE, 0, 0};
        EXPECT_EQ(expected, std::vector<uint8_t>(b.begin(), b.begin() + 16));
        // The NVM is held across the write, the management firmware for the command.
        EXPECT_EQ(TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM,
                  d.Device.SyncAtCommand[0] & (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM));
        EXPECT_EQ(0u, d.Device.Sync() & (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM));
        // A write that fails must leave the shadow RAM as it was filled: word 0x2A still holds
        // 0x102A.
        EXPECT_EQ(c.Expected == TESK_SUCCESS ? 0xBEEF : 0x1000 + 0x2A, d.Ram.Words[0x2A]);
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
    }
}

TEST(TeskJ47ShadowRamWrite, BufferWriteStopsAtTheFirstRefusedWord)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    J47 d;
    d.Ram.WriteReplyStatus = 0x02;
    // Writes 1 and 2 are accepted and refusals start with the third, the one for word 0x202. Of
    // the five words only three are therefore sent: 0x202 keeps its filled value 0x1202, and 0x203
    // is never tried.
    d.Ram.WriteReplyFromNth = 3;
    std::vector<uint16_t> data = {0xA000, 0xA001, 0xA002, 0xA003, 0xA004};
    EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND,
              tesk_write_ee_hostif_buffer_J47(d.Hw(), 0x200, static_cast<uint16_t>(data.size()), data.data()));
    EXPECT_EQ(3u, d.Ram.HostCommands.size());
    EXPECT_EQ(0xA000, d.Ram.Words[0x200]);
    EXPECT_EQ(0xA001, d.Ram.Words[0x201]);
    EXPECT_EQ(0x1202, d.Ram.Words[0x202]);
    EXPECT_EQ(0x1203, d.Ram.Words[0x203]);
    // Two layers log the same failure: the buffer write says that it stopped, and the one-word
    // write names the offset and the reply status.
    EXPECT_TRUE(Contains(capture.Text(), "tesk_write_ee_hostif_buffer_J47: Eeprom buffered write failed\n"));
    EXPECT_TRUE(Contains(capture.Text(), "for offset 0202 host interface return status 02\n"));
    EXPECT_EQ(0u, d.Device.Sync() & (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM));

    // Every word of a buffer that the firmware accepts lands in order.
    J47 ok;
    EXPECT_EQ(TESK_SUCCESS,
              tesk_write_ee_hostif_buffer_J47(ok.Hw(), 0x200, static_cast<uint16_t>(data.size()), data.data()));
    EXPECT_EQ(data, std::vector<uint16_t>(ok.Ram.Words.begin() + 0x200, ok.Ram.Words.begin() + 0x205));
}

// An image of `size` words: words 0-0x41 are 1, every pointer word 0.
std::vector<uint16_t> PlainImage(size_t size)
{
    std::vector<uint16_t> image(size, 0);
    for (size_t i = 0; i < TESK_J47_CHECKSUM_WORDS; i++) {
        image[i] = (i >= TESK_J47_FIRST_POINTER && i <= TESK_J47_LAST_POINTER) ? 0 : 1;
    }
    return image;
}

// The checksum of PlainImage: 0x42 words less the 13 pointer words and the
// checksum word are 1.
constexpr uint16_t kPlainSum = 0x42 - 13 - 1;

TEST(TeskJ47Checksum, LayoutOverAnImage)
{
    struct Case {
        const char *Name;
        size_t ImageWords;
        std::vector<std::pair<uint32_t, uint16_t>> Set; // words to set in the plain image
        // One field can hold both because a checksum fits in 16 bits and is never negative as an
        // int32_t, while a failure comes back as a negative status.
        int32_t Expected;                               // checksum, or a status
    };
    const uint16_t base = static_cast<uint16_t>(0xBABA - kPlainSum);
    // The inner cast wraps the difference to 16 bits, as the checksum does. For a pointer of
    // 0xFFFF, 0xBA86 - 0xFFFF becomes 0xBA87.
    auto minus = [&](uint32_t extra) { return static_cast<int32_t>(static_cast<uint16_t>(base - extra)); };
    // A pointer word is itself summed, even when its section is skipped. A self-sized section adds
    // the words after its length but not the length; a fixed one adds its first word too. A
    // pointer or length that reaches the EEPROM size skips the section: 0x100 + 0x3F00 = 0x4000. A
    // section that fits the EEPROM but not the image is an error instead: pointer 0x100 with
    // length 4 ends at word 0x104, so 0x105 words suffice and 0x104 do not.
    const Case cases[] = {
        {"0x41 words is too short", 0x41, {}, TESK_ERR_PARAM},
        {"0x42 words: the words 0x00-0x41", 0x42, {}, minus(0)},
        {"word 0x41 counts", 0x42, {{0x41, 0x101}}, minus(0x100)},
        {"the checksum word does not count", 0x42, {{0x3F, 0x7777}}, minus(0)},
        // A self-sized section at 0x100: its length 3 and the three words after it.
        {"self-sized section", 0x200, {{0x02, 0x100}, {0x100, 3}, {0x101, 1}, {0x102, 2}, {0x103, 4}, {0x104, 8}},
         minus(0x100 + 1 + 2 + 4)},
        // Word 0x06 points to 0x24 words, 0x07 and 0x08 to 8, length word included.
        {"fixed section of word 0x06", 0x200, {{0x06, 0x100}, {0x100, 5}, {0x123, 7}, {0x124, 100}},
         minus(0x100 + 5 + 7)},
        {"fixed section of word 0x07", 0x200, {{0x07, 0x100}, {0x100, 5}, {0x107, 7}, {0x108, 100}},
         minus(0x100 + 5 + 7)},
        {"fixed section of word 0x08", 0x200, {{0x08, 0x100}, {0x100, 5}, {0x107, 7}, {0x108, 100}},
         minus(0x100 + 5 + 7)},
        // Not followed: the PHY and option-ROM pointers, the firmware pointer.
        {"words 0x04, 0x05 and 0x0F are not followed", 0x200,
         {{0x04, 0x100}, {0x05, 0x100}, {0x0F, 0x100}, {0x100, 3}, {0x101, 9}},
         // Word 0x0F counts as a plain word (1 in the plain image).
         minus(0x100 + 0x100 + 0xFF)},
        {"pointer 0xFFFF", 0x200, {{0x09, 0xFFFF}}, minus(0xFFFF)},
        {"pointer at the EEPROM size", 0x200, {{0x09, kWords}}, minus(kWords)},
        {"length 0xFFFF", 0x200, {{0x09, 0x100}, {0x100, 0xFFFF}}, minus(0x100)},
        {"length running to the EEPROM size", 0x200, {{0x09, 0x100}, {0x100, kWords - 0x100}}, minus(0x100)},
        {"self-sized section past the image end", 0x104, {{0x09, 0x100}, {0x100, 4}}, TESK_ERR_PARAM},
        {"section ending at the image end", 0x105, {{0x09, 0x100}, {0x100, 4}}, minus(0x100)},
        {"fixed section past the image end", 0x110, {{0x06, 0x100}}, TESK_ERR_PARAM},
        {"pointer at the image end", 0x100, {{0x09, 0x100}}, TESK_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J47 d;
        // PlainImage needs room for the full checksum area, so the image is built at least that
        // long and then cut. Only the 0x41-word case really shrinks.
        std::vector<uint16_t> image = PlainImage(std::max<size_t>(c.ImageWords, TESK_J47_CHECKSUM_WORDS));
        image.resize(c.ImageWords);
        // Applied after the resize and without a bounds check, so a case may only set words inside
        // its ImageWords.
        for (const auto &[at, value] : c.Set) {
            image[at] = value;
        }
        EXPECT_EQ(c.Expected, tesk_calc_checksum_J47(d.Hw(), image.data(), static_cast<uint32_t>(image.size())));
        // An image is checked without a word of the device.
        EXPECT_TRUE(d.Ram.HostCommands.empty());
    }
}

TEST(TeskJ47Checksum, TheDeviceGivesWhatItsImageGives)
{
    // A section longer than one 256-word block, a fixed one, and words 4-5
    // that must not be followed.
    J47 d;
    // Full EEPROM size, because the image later replaces the whole content of the fake shadow RAM.
    std::vector<uint16_t> image = PlainImage(kWords);
    image[0x02] = 0x800;
    // The length word and its 600 words make 601 to read, in blocks of 256, 256 and 89 starting at
    // 0x800, 0x900 and 0xA00.
    image[0x800] = 600;
    for (uint32_t i = 1; i <= 600; i++) {
        image[0x800 + i] = static_cast<uint16_t>(i * 7);
    }
    image[0x06] = 0x1000;
    // Fills 0x30 words although the section of word 0x06 has only 0x24. The 12 beyond it are not
    // zero, so a sum that ran too far would show.
    for (uint32_t i = 0; i < 0x30; i++) {
        image[0x1000 + i] = static_cast<uint16_t>(0x300 + i);
    }
    // A well-formed section behind a pointer that is not followed. No read at 0x2000 may appear in
    // the list of commands below.
    image[0x04] = 0x2000;
    image[0x2000] = 2;
    image[0x2001] = 0x5555;
    d.Ram.Words = image;
    // Working from the image sends no command, so the reads collected below come from the device
    // calculation alone.
    const int32_t fromImage = tesk_calc_checksum_J47(d.Hw(), image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_GE(fromImage, 0);
    EXPECT_EQ(fromImage, tesk_calc_eeprom_checksum_J47(d.Hw()));
    // Words 0-0x41 in one command; the long section in 256-word blocks.
    std::vector<std::pair<uint32_t, uint16_t>> reads;
    for (const auto &command : d.Ram.HostCommands) {
        // Bytes back to words. The fixed section at 0x1000 is fetched as a full 256-word block
        // although only 0x24 words of it are summed.
        reads.emplace_back(command.ByteAddress / 2, static_cast<uint16_t>(command.ByteLength / 2));
    }
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {
        {0, 0x42}, {0x800, 256}, {0x900, 256}, {0xA00, 89}, {0x1000, 256}};
    EXPECT_EQ(expected, reads);
}

// A shadow RAM whose checksum word is right.
void MakeValid(J47 &d)
{
    d.Ram.Words[0x09] = 0x300;
    d.Ram.Words[0x300] = 4;
    for (uint32_t i = TESK_J47_FIRST_POINTER; i <= TESK_J47_LAST_POINTER; i++) {
        if (i != 0x09) {
            d.Ram.Words[i] = 0;
        }
    }
    const int32_t sum = tesk_calc_checksum_J47(d.Hw(), d.Ram.Words.data(), kWords);
    ASSERT_GE(sum, 0);
    // The checksum word is not part of the sum, so storing the result does not make it stale.
    d.Ram.Words[TESK_EEPROM_CHECKSUM] = static_cast<uint16_t>(sum);
    d.Ram.HostCommands.clear();
}

TEST(TeskJ47Checksum, ValidateTellsAValidFromABrokenChecksum)
{
    struct Case {
        const char *Name;
        bool Break;
        bool OutParameter;
        int32_t Expected;
    };
    const Case cases[] = {
        {"valid", false, true, TESK_SUCCESS},
        {"broken", true, true, TESK_ERR_EEPROM_CHECKSUM},
        {"broken, no out parameter", true, false, TESK_ERR_EEPROM_CHECKSUM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J47 d;
        MakeValid(d);
        const uint16_t right = d.Ram.Words[TESK_EEPROM_CHECKSUM];
        if (c.Break) {
            // Word 0x301 lies in the summed section and holds 0x1301, so the flip clears a bit and
            // gives 0x1201. The sum falls by 0x100, and the computed checksum rises by 0x100 while
            // the stored one stays.
            d.Ram.Words[0x301] ^= 0x0100;
        }
        // A filler value, so that an out parameter left unwritten does not pass for a checksum.
        uint16_t out = 0x5A5A;
        EXPECT_EQ(c.Expected, tesk_validate_eeprom_checksum(d.Hw(), c.OutParameter ? &out : nullptr));
        if (c.OutParameter) {
            // The computed checksum, also when it does not match.
            EXPECT_EQ(static_cast<uint16_t>(c.Break ? right + 0x0100 : right), out);
        }
        EXPECT_EQ(c.Break, Contains(capture.Text(), "tesk_validate_eeprom_checksum_J47: Invalid EEPROM checksum\n"));
        EXPECT_EQ(0u, d.Device.Sync() & (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM));
    }
}

TEST(TeskJ47Checksum, UpdateWritesTheChecksumThenFlushes)
{
    J47 d;
    MakeValid(d);
    const uint16_t right = d.Ram.Words[TESK_EEPROM_CHECKSUM];
    // Clearing the stored checksum makes sure that the right value can only come from the update.
    // Adding 3 to a summed word then lowers the expected checksum by 3.
    d.Ram.Words[TESK_EEPROM_CHECKSUM] = 0;
    d.Ram.Words[0x302] = static_cast<uint16_t>(d.Ram.Words[0x302] + 3);
    ASSERT_EQ(TESK_SUCCESS, tesk_update_eeprom_checksum(d.Hw()));
    EXPECT_EQ(static_cast<uint16_t>(right - 3), d.Ram.Words[TESK_EEPROM_CHECKSUM]);
    EXPECT_EQ(1u, d.Ram.Flushes);
    ASSERT_FALSE(d.Ram.HostCommands.empty());
    // The flush must be the last command. Sent before the checksum write, it would put the old
    // checksum into flash.
    EXPECT_EQ(TESK_HI_CMD_SHADOW_RAM_FLUSH, d.Ram.HostCommands.back().Code);
    // The flush is a bare 4-byte header.
    const std::vector<uint8_t> &flush = d.Device.Commands.back();
    EXPECT_EQ((std::vector<uint8_t>{0x36, 0, 0, 0xFF}), std::vector<uint8_t>(flush.begin(), flush.begin() + 4));
    EXPECT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(d.Hw(), nullptr));
}

TEST(TeskJ47Checksum, UpdateDoesNotFlushWhenTheChecksumWriteFails)
{
    J47 d;
    MakeValid(d);
    // Refuses from the first write on. The stored checksum is already right here, so the error
    // also shows that the update writes the word without comparing it first.
    d.Ram.WriteReplyStatus = 0x02;
    EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND, tesk_update_eeprom_checksum(d.Hw()));
    EXPECT_EQ(0u, d.Ram.Flushes);
    for (const auto &command : d.Ram.HostCommands) {
        EXPECT_NE(TESK_HI_CMD_SHADOW_RAM_FLUSH, command.Code);
    }
}

TEST(TeskJ47Checksum, ADeviceThatDoesNotAnswerFailsTheChecksum)
{
    struct Case {
        const char *Name;
        // Wraps the three calls in one signature. Validate and update go in through the general
        // entry points, and their log lines show that these end in the J47 functions.
        std::function<int32_t(tesk_hw *)> Call;
        const char *Line;
    };
    const Case cases[] = {
        {"calc", [](tesk_hw *hw) { return tesk_calc_eeprom_checksum_J47(hw); },
         "tesk_calc_checksum_J47: Failed to read EEPROM image\n"},
        {"validate", [](tesk_hw *hw) { return tesk_validate_eeprom_checksum(hw, nullptr); },
         "tesk_validate_eeprom_checksum_J47: EEPROM read failed\n"},
        {"update", [](tesk_hw *hw) { return tesk_update_eeprom_checksum(hw); },
         "tesk_update_eeprom_checksum_J47: EEPROM read failed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J47 d;
        d.Device.Silent = true;
        EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND, c.Call(d.Hw()));
        EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        // Nothing written, nothing flushed.
        EXPECT_EQ(1u, d.Device.Commands.size());
        EXPECT_EQ(0u, d.Device.Sync() & (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM));
    }
}

// The size is 64 << exponent in 16 bits: exponent 9 gives 0x8000, the largest that fits, and
// exponent 10 gives 0x10000, which is cut to 0.
TEST(TeskJ47EepromParams, SizeByTypeFromTheirEec)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t J47Eec;    // EEC at 0x10010
        uint32_t OwnEec;    // EEC at the MAC type's own address (J47EM_a: 0x15FF8)
        uint16_t Expected;
    };
    const Case cases[] = {
        {"J47, exponent 8", kJ47, 8u << TESK_EEC_SIZE_SHIFT, 8u << TESK_EEC_SIZE_SHIFT, 0x4000},
        {"J47, exponent 0", kJ47, 0, 0, 64},
        {"J47, exponent 9", kJ47, 9u << TESK_EEC_SIZE_SHIFT, 9u << TESK_EEC_SIZE_SHIFT, 0x8000},
        {"J47, exponent 10 does not fit", kJ47, 10u << TESK_EEC_SIZE_SHIFT, 10u << TESK_EEC_SIZE_SHIFT, 0},
        {"J47EM_x, the J46 rule", kJ47EM_x, 7u << TESK_EEC_SIZE_SHIFT, 7u << TESK_EEC_SIZE_SHIFT, 0x2000},
        // J47EM_a's EEC lives at 0x15FF8; its parameters read only that one.
        {"J47EM_a, its own EEC", kJ47EM_a, 3u << TESK_EEC_SIZE_SHIFT, 6u << TESK_EEC_SIZE_SHIFT, 0x1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        TeskFakeDevice d(c.DeviceId);
        d.SetReg(tesk_reg_values_J47.eec, c.J47Eec);
        // Where the type keeps its EEC at the J47 address this overwrites the value just set,
        // which is why those cases give the same value twice. For J47EM_a the two differ: its own
        // exponent 6 gives 0x1000, while the J47 register's 3 would give 0x200.
        d.SetReg(d.Hw()->reg_values->eec, c.OwnEec);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
        EXPECT_EQ(TESK_EEPROM_TYPE_FLASH, d.Hw()->eeprom.type);
        EXPECT_EQ(TESK_EEPROM_SEMAPHORE_DELAY_MS, d.Hw()->eeprom.semaphore_delay);
        EXPECT_EQ(c.Expected, d.Hw()->eeprom.word_size);
        EXPECT_TRUE(Contains(capture.Text(), "Eeprom params: type = 2, size = " + std::to_string(c.Expected) + "\n"))
            << capture.Text();
        // Once the type is known the parameters stay.
        d.SetReg(tesk_reg_values_J47.eec, 1u << TESK_EEC_SIZE_SHIFT);
        d.SetReg(d.Hw()->reg_values->eec, 1u << TESK_EEC_SIZE_SHIFT);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
        EXPECT_EQ(c.Expected, d.Hw()->eeprom.word_size);
    }
}

TEST(TeskJ47Operations, EveryJ47TypeReadsItsShadowRamThroughTheHostInterface)
{
    const uint16_t devices[] = {kJ47, kJ47EM_x, kJ47EM_a};
    for (uint16_t id : devices) {
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << id);
        J47 d(id);
        // The fixture sets the EEC at the J47 address only, and J47EM_a has its own elsewhere, so
        // the size is set again at the address of the type under test.
        d.Device.SetReg(d.Hw()->reg_values->eec, kEecSize0x4000);
        uint16_t word = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(d.Hw(), 0x77, &word));
        EXPECT_EQ(0x1077, word);
        uint16_t words[2] = {};
        ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom_buffer(d.Hw(), 0x80, 2, words));
        EXPECT_EQ(0x1080, words[0]);
        EXPECT_EQ(0x1081, words[1]);
        ASSERT_EQ(TESK_SUCCESS, tesk_write_eeprom(d.Hw(), 0x90, 0x4242));
        EXPECT_EQ(0x4242, d.Ram.Words[0x90]);
        // One command for each of the three calls; the two-word buffer read fits in a single one.
        EXPECT_EQ(3u, d.Ram.HostCommands.size());
    }
}

} // namespace
