// The J47 family's host-interface flash commands against a fake management
// firmware that keeps a flash of its own: the command bytes as the
// firmware finds them, chunking and erase sequences, ownership per command
// unless the caller holds it, the pauses on the virtual clock, refused and
// unanswered commands, module authentication with the firmware apply, the
// update behaviour and the whole-flash read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepflash.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "tesk_api.h"
#include "tesk_fake_device.h"
#include "tesk_flash.h"
#include "tesk_flash_hostif.h"
#include "tesk_i.h"
#include "tesk_i_functable.h"
#include "test_adapter.h"

namespace {

constexpr uint16_t kJ47 = 0x1563;
constexpr uint32_t kFlashSize = 0x40000;
constexpr uint32_t kLogMask = 0x90000;
// Flash facts: a host-interface window of 256 KB (64 KB << 2, nothing taken off).
constexpr uint32_t kFactsWindowWholeFlash = (2u << 6) | 0x4u;

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

uint32_t BigEndian32(const std::vector<uint8_t> &b, size_t i)
{
    return (uint32_t{b[i]} << 24) | (uint32_t{b[i + 1]} << 16) | (uint32_t{b[i + 2]} << 8) | b[i + 3];
}
uint16_t BigEndian16(const std::vector<uint8_t> &b, size_t i)
{
    return static_cast<uint16_t>((b[i] << 8) | b[i + 1]);
}

// What the fake firmware does: flash commands over its flash, refusals on
// request, the reset counter grown by the apply command.
struct FakeFlashFirmware {
    std::vector<uint8_t> Flash;
    uint8_t FailCode = 0;  // refuse (status 2) the FailNth command of this code
    uint32_t FailNth = 0;
    uint32_t Seen = 0;
    uint8_t Behavior = 0x02;
    bool ApplyResets = true;

    void Answer(std::vector<uint8_t> &b, TeskFakeDevice &Device)
    {
        const uint8_t code = b[0];
        if (code == FailCode && ++Seen == FailNth) {
            b[1] = 0;
            b[2] = kFakeFwStatusFailed;
            return;
        }
        const uint32_t address = BigEndian32(b, 4);
        switch (code) {
        case TESK_HI_CMD_FLASH_READ: {
            const uint16_t count = BigEndian16(b, 8);
            std::memcpy(&b[12], &Flash[address], count);
            // The reply length counts the eight bytes after the header; its
            // bits 8-10 ride in bits 5-7 of the status byte.
            const uint32_t length = count + 8u;
            b[1] = static_cast<uint8_t>(length);
            b[2] = static_cast<uint8_t>(TESK_HI_STATUS_SUCCESS | ((length >> 3) & 0xE0u));
            return;
        }
        case TESK_HI_CMD_FLASH_WRITE: {
            const uint16_t count = BigEndian16(b, 8);
            for (uint16_t i = 0; i < count; i++) {
                Flash[address + i] &= b[12 + i]; // a write only clears bits
            }
            break;
        }
        case TESK_HI_CMD_FLASH_ERASE:
            std::memset(&Flash[address], 0xFF, b[8] * 0x1000u);
            break;
        case TESK_HI_CMD_AUTHENTICATE_MODULE:
            break;
        case TESK_HI_CMD_APPLY_UPDATE:
            if (ApplyResets) {
                Device.SetReg(TESK_FWRESETCNT, Device.Reg(TESK_FWRESETCNT) + 1);
            }
            break;
        case TESK_HI_CMD_READ_UPDATE_BEHAVIOR:
            b[4] = Behavior;
            b[1] = 1;
            break;
        default:
            b[1] = 0;
            b[2] = kFakeFwStatusFailed;
            return;
        }
        if (code != TESK_HI_CMD_READ_UPDATE_BEHAVIOR) {
            b[1] = 0;
        }
        b[2] = TESK_HI_STATUS_SUCCESS;
    }
};

// The adapter's own slots: the flash size and the ownership the access
// layer's entry points call, each logged.
std::vector<std::string> *g_events = nullptr;
KEP_STATUS g_acquireStatus = KEP_SUCCESS;
KEP_STATUS g_releaseStatus = KEP_SUCCESS;
KEP_STATUS g_flashSizeStatus = KEP_SUCCESS;
std::vector<uint32_t> *g_progress = nullptr;

KEP_STATUS FlashSizeSlot(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = kFlashSize;
    return g_flashSizeStatus;
}
KEP_STATUS FlashInfoSlot(KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info)
{
    *Info = {};
    Info->FlashSize = kFlashSize;
    return KEP_SUCCESS;
}
KEP_STATUS AcquireSlot(KEP_ADAPTER_HANDLE, bool ForWrite)
{
    g_events->push_back(ForWrite ? "acquire write" : "acquire read");
    return g_acquireStatus;
}
KEP_STATUS ReleaseSlot(KEP_ADAPTER_HANDLE)
{
    g_events->push_back("release");
    return g_releaseStatus;
}
void ProgressSlot(uint32_t Percent) { g_progress->push_back(Percent); }

class HostIfFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events = &events_;
        g_progress = &progress_;
        g_acquireStatus = KEP_SUCCESS;
        g_releaseStatus = KEP_SUCCESS;
        g_flashSizeStatus = KEP_SUCCESS;
        fw_.Flash.resize(kFlashSize);
        for (uint32_t i = 0; i < kFlashSize; i++) {
            fw_.Flash[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        }
        std::memset(static_cast<void *>(&interface_), 0, sizeof(interface_));
        // Registers reach the fake through the hardware record it made.
        interface_.Hw = *device_.Hw();
        KEP_ADAPTER_STRUCTURE *record = adapter_.Record();
        record->AdapterInterface = &interface_;
        record->MacType = KEP_MAC_TYPE_10G_J47;
        record->DeviceId = kJ47;
        adapter_.Table().GetFlashSize = FlashSizeSlot;
        adapter_.Table().GetFlashInfo = FlashInfoSlot;
        adapter_.Table().AcquireFlashOwnership = AcquireSlot;
        adapter_.Table().ReleaseFlashOwnership = ReleaseSlot;
        adapter_.Table().EraseFlashRegion = _KepTeskHostIfEraseFlashRegion;
        device_.SetReg(TESK_REG_FLASH_FACTS_J47, kFactsWindowWholeFlash);
        device_.Handler = [this](std::vector<uint8_t> &b) { fw_.Answer(b, device_); };
    }
    void TearDown() override
    {
        g_events = nullptr;
        g_progress = nullptr;
    }
    KEP_ADAPTER_HANDLE Handle() { return adapter_.Handle(); }
    KEP_FLASH_INFO &Info() { return adapter_.Record()->FlashInfo; }
    // The commands of one code: address and count (or sector count) each.
    std::vector<std::pair<uint32_t, uint32_t>> Sent(uint8_t Code) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        for (const std::vector<uint8_t> &b : device_.Commands) {
            if (b[0] == Code) {
                sent.emplace_back(BigEndian32(b, 4), Code == TESK_HI_CMD_FLASH_ERASE ? b[8] : BigEndian16(b, 8));
            }
        }
        return sent;
    }
    std::vector<uint8_t> Codes() const
    {
        std::vector<uint8_t> codes;
        for (const std::vector<uint8_t> &b : device_.Commands) {
            codes.push_back(b[0]);
        }
        return codes;
    }
    std::vector<std::string> OwnedPairs(const char *Acquire, size_t Count) const
    {
        std::vector<std::string> pairs;
        for (size_t i = 0; i < Count; i++) {
            pairs.push_back(Acquire);
            pairs.push_back("release");
        }
        return pairs;
    }

    TeskFakeDevice device_{kJ47};
    TestAdapter adapter_;
    TESK_ADAPTER_INTERFACE interface_;
    FakeFlashFirmware fw_;
    std::vector<std::string> events_;
    std::vector<uint32_t> progress_;
};

using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(HostIfFlash, ReadsInChunksOfAtMost1024BytesAndRefusesBadRequests)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Count;
        uint32_t Scale;
        KEP_STATUS Expected;
        Commands Reads;
        std::vector<uint32_t> Progress;
    };
    const Case cases[] = {
        {"2048 bytes: two commands", 0x1000, 2048, 50, KEP_SUCCESS, {{0x1000, 1024}, {0x1400, 1024}}, {0, 25}},
        {"a short last chunk", 0x20, 1028, 100, KEP_SUCCESS, {{0x20, 1024}, {0x420, 4}}, {0, 99}},
        {"the last dword of the flash", kFlashSize - 4, 4, 1, KEP_SUCCESS, {{kFlashSize - 4, 4}}, {0}},
        {"6 bytes", 0, 6, 100, KEP_INVALID_PARAMETER, {}, {}},
        {"past the flash end", kFlashSize - 4, 8, 100, KEP_INVALID_PARAMETER, {}, {}},
        {"offset wraps", 0xFFFFFFFCu, 8, 100, KEP_INVALID_PARAMETER, {}, {}},
        {"scale 0", 0, 4, 0, KEP_INVALID_PARAMETER, {}, {}},
        {"scale 101", 0, 4, 101, KEP_INVALID_PARAMETER, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device_.Commands.clear();
        events_.clear();
        progress_.clear();
        std::vector<uint8_t> out(c.Count + 8, 0xA5);
        EXPECT_EQ(c.Expected, _KepTeskHostIfReadFlashData(Handle(), c.Offset, c.Count, out.data(), ProgressSlot,
                                                          c.Scale));
        EXPECT_EQ(c.Reads, Sent(TESK_HI_CMD_FLASH_READ));
        EXPECT_EQ(c.Progress, progress_);
        EXPECT_EQ(OwnedPairs("acquire read", c.Reads.size()), events_);
        if (c.Expected == KEP_SUCCESS) {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.Count, fw_.Flash.begin() + c.Offset));
            EXPECT_EQ(0xA5, out[c.Count]); // nothing written past the count
        }
        for (const std::vector<uint8_t> &b : device_.Commands) {
            // The header, the 6-byte length, and the fill after the request.
            EXPECT_EQ(TESK_HI_CMD_FLASH_READ, b[0]);
            EXPECT_EQ(6, b[1]);
            EXPECT_EQ(0xFF, b[3]);
        }
    }
}

TEST_F(HostIfFlash, ReadCommandLayoutAndFill)
{
    std::vector<uint8_t> out(8);
    // Keep what the firmware found: the handler replies into the same bytes.
    std::vector<uint8_t> found;
    device_.Handler = [&](std::vector<uint8_t> &b) {
        found = b;
        fw_.Answer(b, device_);
    };
    ASSERT_EQ(KEP_SUCCESS, _KepTeskHostIfReadFlashData(Handle(), 0x12344, 8, out.data(), nullptr, 100));
    const std::vector<uint8_t> head = {0x30, 6, 0, 0xFF, 0x00, 0x01, 0x23, 0x44, 0x00, 0x08};
    EXPECT_EQ(head, std::vector<uint8_t>(found.begin(), found.begin() + 10));
    EXPECT_TRUE(std::all_of(found.begin() + 12, found.end(), [](uint8_t v) { return v == 0xFF; }));
}

TEST_F(HostIfFlash, ReadStopsAtTheFirstFailedChunk)
{
    struct Case {
        const char *Name;
        uint32_t FailNth;          // refuse this read (0: none)
        bool Silent;
        uint8_t StatusWithLengthBits; // a reply status byte carrying length bits (0: the fake's own)
        bool HeldRead, HeldWrite;
        KEP_STATUS AcquireStatus;
        KEP_STATUS Expected;
        size_t ReadsSent;
        std::vector<std::string> Events;
        const char *Line;
    };
    const std::vector<std::string> twoOwned = {"acquire read", "release", "acquire read", "release"};
    const Case cases[] = {
        {"second chunk refused", 2, false, 0, false, false, KEP_SUCCESS, KEP_STATUS_FLASH_READ_FAILED, 2, twoOwned,
         "Failed to read offset 0x2000, breaking!\n"},
        {"no answer", 0, true, 0, false, false, KEP_SUCCESS, KEP_STATUS_FLASH_READ_FAILED, 1,
         {"acquire read", "release"}, "Failed to read offset 0x2000, breaking!\n"},
        {"status 2 under length bits", 0, false, 0x82, false, false, KEP_SUCCESS, KEP_STATUS_FLASH_READ_FAILED, 1,
         {"acquire read", "release"}, "Failed to read offset 0x2000, breaking!\n"},
        {"ownership refused", 0, false, 0, false, false, KEP_STATUS_RESOURCE_UNAVAILABLE,
         KEP_STATUS_RESOURCE_UNAVAILABLE, 0, {"acquire read"}, "Failed to obtain flash ownership!\n"},
        {"read ownership held", 0, false, 0, true, false, KEP_SUCCESS, KEP_SUCCESS, 3, {}, nullptr},
        {"write ownership held", 0, false, 0, false, true, KEP_SUCCESS, KEP_SUCCESS, 3, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        events_.clear();
        fw_.FailCode = TESK_HI_CMD_FLASH_READ;
        fw_.FailNth = c.FailNth;
        fw_.Seen = 0;
        device_.Silent = c.Silent;
        device_.Handler = [&](std::vector<uint8_t> &b) {
            fw_.Answer(b, device_);
            if (c.StatusWithLengthBits != 0) {
                b[2] = c.StatusWithLengthBits;
            }
        };
        g_acquireStatus = c.AcquireStatus;
        Info().ReadOwnershipHeld = c.HeldRead;
        Info().WriteOwnershipHeld = c.HeldWrite;
        std::vector<uint8_t> out(3000);
        EXPECT_EQ(c.Expected, _KepTeskHostIfReadFlashData(Handle(), 0x2000, 3000 / 4 * 4, out.data(), nullptr, 100));
        EXPECT_EQ(c.ReadsSent, Sent(TESK_HI_CMD_FLASH_READ).size());
        EXPECT_EQ(c.Events, events_);
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
        // Whatever the caller held it still holds.
        EXPECT_EQ(c.HeldRead, Info().ReadOwnershipHeld != 0);
        EXPECT_EQ(c.HeldWrite, Info().WriteOwnershipHeld != 0);
    }
}

TEST_F(HostIfFlash, WritesInChunksWithTheirLengthAndProgress)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Count;
        Commands Writes;
        std::vector<uint32_t> Progress;
    };
    const Case cases[] = {
        {"2048 bytes: two commands", 0x3000, 2048, {{0x3000, 1024}, {0x3400, 1024}}, {100, 50}},
        {"one short command", 0x3010, 12, {{0x3010, 12}}, {100}},
        {"a short last chunk", 0x5000, 1030, {{0x5000, 1024}, {0x5400, 6}}, {100, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device_.Commands.clear();
        events_.clear();
        progress_.clear();
        std::vector<uint8_t> data(c.Count);
        for (uint32_t i = 0; i < c.Count; i++) {
            data[i] = static_cast<uint8_t>(0x5A ^ i);
        }
        std::memset(&fw_.Flash[c.Offset], 0xFF, c.Count);
        const std::vector<uint8_t> before = fw_.Flash;
        EXPECT_EQ(KEP_SUCCESS, _KepTeskHostIfWriteFlashData(Handle(), c.Offset, c.Count, data.data(), ProgressSlot));
        EXPECT_EQ(c.Writes, Sent(TESK_HI_CMD_FLASH_WRITE));
        EXPECT_EQ(c.Progress, progress_);
        EXPECT_EQ(OwnedPairs("acquire write", c.Writes.size()), events_);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), fw_.Flash.begin() + c.Offset));
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + c.Offset, fw_.Flash.begin()));
        EXPECT_TRUE(std::equal(before.begin() + c.Offset + c.Count, before.end(),
                               fw_.Flash.begin() + c.Offset + c.Count));
        for (const std::vector<uint8_t> &b : device_.Commands) {
            // The write's length is 16-bit big-endian in bytes 1-2: data + 8.
            EXPECT_EQ(BigEndian16(b, 8) + 8u, BigEndian16(b, 1));
            EXPECT_EQ(0xFF, b[3]);
        }
    }
}

TEST_F(HostIfFlash, WritePausesAfterEveryTenthOwnCommand)
{
    struct Case {
        const char *Name;
        uint32_t Chunks;
        bool WriteHeld;
        uint64_t PausedMs;
    };
    const Case cases[] = {
        {"nine commands", 9, false, 0},
        {"ten commands", 10, false, 8},
        {"twenty-one commands", 21, false, 16},
        {"under the caller's ownership", 21, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        events_.clear();
        Info().WriteOwnershipHeld = c.WriteHeld;
        std::vector<uint8_t> data(c.Chunks * 1024, 0);
        const uint64_t start = device_.ElapsedMs();
        EXPECT_EQ(KEP_SUCCESS, _KepTeskHostIfWriteFlashData(Handle(), 0, c.Chunks * 1024, data.data(), nullptr));
        EXPECT_EQ(c.PausedMs, device_.ElapsedMs() - start);
        EXPECT_EQ(c.WriteHeld ? std::vector<std::string>{} : OwnedPairs("acquire write", c.Chunks), events_);
        EXPECT_EQ(c.WriteHeld, Info().WriteOwnershipHeld != 0);
    }
}

TEST_F(HostIfFlash, WriteRefusalsAndFailures)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Count;
        bool NullData;
        uint32_t FailNth;
        KEP_STATUS AcquireStatus;
        KEP_STATUS Expected;
        size_t WritesSent;
        const char *Line;
    };
    const Case cases[] = {
        {"past the flash", kFlashSize - 8, 12, false, 0, KEP_SUCCESS, KEP_INVALID_PARAMETER, 0, nullptr},
        {"no data", 0, 12, true, 0, KEP_SUCCESS, KEP_INVALID_PARAMETER, 0, nullptr},
        {"second chunk refused", 0x8000, 3000, false, 2, KEP_SUCCESS, KEP_STATUS_FLASH_WRITE_FAILED, 2,
         "Failed to write sector 0x8400, breaking!\n"},
        {"ownership refused", 0x8000, 3000, false, 0, KEP_STATUS_RESOURCE_UNAVAILABLE,
         KEP_STATUS_RESOURCE_UNAVAILABLE, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        fw_.FailCode = TESK_HI_CMD_FLASH_WRITE;
        fw_.FailNth = c.FailNth;
        fw_.Seen = 0;
        g_acquireStatus = c.AcquireStatus;
        std::memset(&fw_.Flash[0x8000], 0xFF, 0x1000);
        const std::vector<uint8_t> before = fw_.Flash;
        std::vector<uint8_t> data(c.Count, 0x11);
        EXPECT_EQ(c.Expected, _KepTeskHostIfWriteFlashData(Handle(), c.Offset, c.Count,
                                                           c.NullData ? nullptr : data.data(), nullptr));
        EXPECT_EQ(c.WritesSent, Sent(TESK_HI_CMD_FLASH_WRITE).size());
        EXPECT_TRUE(Contains(capture.Text(), "Entering _KepTeskHostIfWriteFlashData\n"));
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
        if (c.FailNth != 0) {
            // The first chunk landed, nothing after the refused one.
            EXPECT_TRUE(std::all_of(fw_.Flash.begin() + 0x8000, fw_.Flash.begin() + 0x8400,
                                    [](uint8_t v) { return v == 0x11; }));
            EXPECT_TRUE(std::equal(before.begin() + 0x8400, before.end(), fw_.Flash.begin() + 0x8400));
        } else {
            EXPECT_EQ(before, fw_.Flash);
        }
        EXPECT_EQ(0, Info().WriteOwnershipHeld);
    }
}

TEST_F(HostIfFlash, EraseSequences)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Size;
        Commands Erases;
        uint32_t ErasedFrom, ErasedTo;
    };
    const Case cases[] = {
        {"0x2000 at 0x1000: two sectors", 0x1000, 0x2000, {{0x1000, 1}, {0x2000, 1}}, 0x1000, 0x3000},
        {"0x3000 at 0: three sectors", 0, 0x3000, {{0, 1}, {0x1000, 1}, {0x2000, 1}}, 0, 0x3000},
        {"0x10000 from 0",
         0,
         0x10000,
         {{0, 3}, {0x3000, 3}, {0x6000, 3}, {0x9000, 3}, {0xC000, 3}, {0xF000, 1}},
         0,
         0x10000},
        {"a partial last sector", 0x4000, 0x3001, {{0x4000, 3}, {0x7000, 1}}, 0x4000, 0x8000},
        // A request inside a sector is widened to the sectors it touches.
        {"inside a sector", 0x1800, 0x1000, {{0x1000, 1}, {0x2000, 1}}, 0x1000, 0x3000},
        {"one byte inside a sector", 0x2FFF, 1, {{0x2000, 1}}, 0x2000, 0x3000},
        {"nothing", 0x1800, 0, {}, 0, 0},
        {"up to the flash end", kFlashSize - 0x1000, 0x1000, {{kFlashSize - 0x1000, 1}}, kFlashSize - 0x1000,
         kFlashSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device_.Commands.clear();
        events_.clear();
        std::fill(fw_.Flash.begin(), fw_.Flash.end(), 0x00);
        const uint64_t start = device_.ElapsedMs();
        EXPECT_EQ(KEP_SUCCESS, _KepTeskHostIfEraseFlashRegion(Handle(), c.Offset, c.Size));
        EXPECT_EQ(c.Erases, Sent(TESK_HI_CMD_FLASH_ERASE));
        EXPECT_EQ(OwnedPairs("acquire write", c.Erases.size()), events_);
        // 10 ms between two commands.
        EXPECT_EQ(c.Erases.empty() ? 0u : 10u * (c.Erases.size() - 1), device_.ElapsedMs() - start);
        for (uint32_t i = 0; i < kFlashSize; i += 0x800) {
            EXPECT_EQ(i >= c.ErasedFrom && i < c.ErasedTo ? 0xFF : 0x00, fw_.Flash[i]) << std::hex << i;
        }
        for (const std::vector<uint8_t> &b : device_.Commands) {
            EXPECT_EQ(5, b[1]);
            EXPECT_EQ(0xFF, b[3]);
        }
    }
}

TEST_F(HostIfFlash, EraseRefusalsAndFailures)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Size;
        bool BadHandle;
        KEP_STATUS FlashSizeStatus;
        uint32_t FailNth;
        KEP_STATUS AcquireStatus;
        KEP_STATUS ReleaseStatus;
        KEP_STATUS Expected;
        Commands Erases;
        uint32_t ErasedTo; // blank from 0 up to here afterwards
        const char *Line;
    };
    const Case cases[] = {
        {"past the flash", kFlashSize - 0x1000, 0x1001, false, KEP_SUCCESS, 0, KEP_SUCCESS, KEP_SUCCESS,
         KEP_INVALID_PARAMETER, {}, 0, "Region offset: 0003f000 + Region Size: 00001001 exceeded FlashSize: 00040000\n"},
        {"invalid handle", 0, 0x1000, true, KEP_SUCCESS, 0, KEP_SUCCESS, KEP_SUCCESS,
         KEP_STATUS_ADAPTER_HANDLE_INVALID, {}, 0, "Invalid handle\n"},
        {"flash size unknown", 0, 0x1000, false, KEP_STATUS_FLASH_READ_FAILED, 0, KEP_SUCCESS, KEP_SUCCESS,
         KEP_STATUS_FLASH_READ_FAILED, {}, 0, "Flash size cannot be defined - returned c86a2052\n"},
        {"second command refused", 0, 0x10000, false, KEP_SUCCESS, 2, KEP_SUCCESS, KEP_SUCCESS,
         KEP_STATUS_FLASH_WRITE_FAILED, {{0, 3}, {0x3000, 3}}, 0x3000, "Failed to erase region 0x3000, breaking!\n"},
        {"ownership refused", 0, 0x10000, false, KEP_SUCCESS, 0, KEP_STATUS_RESOURCE_UNAVAILABLE, KEP_SUCCESS,
         KEP_STATUS_RESOURCE_UNAVAILABLE, {}, 0, "Issue with taking ownership of the Flash - returned C86A2014\n"},
        {"ownership not given back", 0, 0x10000, false, KEP_SUCCESS, 0, KEP_SUCCESS,
         KEP_STATUS_RESOURCE_UNAVAILABLE, KEP_STATUS_RESOURCE_UNAVAILABLE, {{0, 3}}, 0x3000,
         "Failed to release flash ownership - returned C86A2014\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        fw_.FailCode = TESK_HI_CMD_FLASH_ERASE;
        fw_.FailNth = c.FailNth;
        fw_.Seen = 0;
        g_flashSizeStatus = c.FlashSizeStatus;
        g_acquireStatus = c.AcquireStatus;
        g_releaseStatus = c.ReleaseStatus;
        std::fill(fw_.Flash.begin(), fw_.Flash.end(), 0x00);
        EXPECT_EQ(c.Expected,
                  _KepTeskHostIfEraseFlashRegion(c.BadHandle ? UnregisteredHandle() : Handle(), c.Offset, c.Size));
        EXPECT_EQ(c.Erases, Sent(TESK_HI_CMD_FLASH_ERASE));
        EXPECT_TRUE(Contains(capture.Text(), "Entering _KepTeskHostIfEraseFlashRegion\n"));
        EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        // Only what a command erased is blank.
        for (uint32_t i = 0; i < 0x10000; i += 0x1000) {
            EXPECT_EQ(i < c.ErasedTo ? 0xFF : 0x00, fw_.Flash[i]) << std::hex << i;
        }
        Info().ReadOwnershipHeld = 0;
        Info().WriteOwnershipHeld = 0;
    }
}

TEST_F(HostIfFlash, WriteRegionErasesThenWrites)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Size;
        bool NullData;
        uint8_t FailCode;
        KEP_STATUS Expected;
        std::vector<uint8_t> Codes;
        const char *Line;
    };
    const uint8_t e = TESK_HI_CMD_FLASH_ERASE, w = TESK_HI_CMD_FLASH_WRITE;
    const Case cases[] = {
        {"one sector and a half", 0x6000, 0x1800, false, 0, KEP_SUCCESS, {e, e, w, w, w, w, w, w}, nullptr},
        {"no data", 0x6000, 0x1000, true, 0, KEP_STATUS_FLASH_IMAGE_BAD, {}, "Flash image doesn't fit flash device\n"},
        {"nothing", 0x6000, 0, false, 0, KEP_STATUS_FLASH_IMAGE_BAD, {}, "Flash image doesn't fit flash device\n"},
        {"past the flash", kFlashSize - 0x1000, 0x1004, false, 0, KEP_STATUS_FLASH_IMAGE_BAD, {},
         "Flash image doesn't fit flash device\n"},
        {"erase refused", 0x6000, 0x1000, false, e, KEP_STATUS_FLASH_WRITE_FAILED, {e},
         "Flash region cannot be erased\n"},
        {"write refused", 0x6000, 0x1000, false, w, KEP_STATUS_FLASH_WRITE_FAILED, {e, w},
         "Flash region cannot be written\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        fw_.FailCode = c.FailCode;
        fw_.FailNth = 1;
        fw_.Seen = 0;
        std::fill(fw_.Flash.begin(), fw_.Flash.end(), 0x00);
        std::vector<uint8_t> data(c.Size + 4, 0x3C);
        EXPECT_EQ(c.Expected, _KepTeskHostIfWriteFlashRegion(Handle(), c.NullData ? nullptr : data.data(), c.Size,
                                                             c.Offset, nullptr));
        EXPECT_EQ(c.Codes, Codes());
        EXPECT_TRUE(Contains(capture.Text(), "Entering _KepTeskHostIfWriteFlashRegion\n"));
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
        if (c.Expected == KEP_SUCCESS) {
            EXPECT_TRUE(std::all_of(fw_.Flash.begin() + c.Offset, fw_.Flash.begin() + c.Offset + c.Size,
                                    [](uint8_t v) { return v == 0x3C; }));
            // The rest of the last erased sector is blank, past it untouched.
            EXPECT_EQ(0xFF, fw_.Flash[c.Offset + c.Size]);
            EXPECT_EQ(0x00, fw_.Flash[0x8000]);
            EXPECT_EQ(0x00, fw_.Flash[c.Offset - 1]);
        }
    }
}

TEST_F(HostIfFlash, SingleValuesLittleEndian)
{
    const uint32_t at = 0x9001; // not dword aligned
    fw_.Flash[at] = 0x11;
    fw_.Flash[at + 1] = 0x22;
    fw_.Flash[at + 2] = 0x33;
    fw_.Flash[at + 3] = 0x44;
    uint8_t v8 = 0;
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepJ47ReadFlash8(Handle(), at, &v8));
    EXPECT_EQ(KEP_SUCCESS, _KepJ47ReadFlash16(Handle(), at, &v16));
    EXPECT_EQ(KEP_SUCCESS, _KepJ47ReadFlash32(Handle(), at, &v32));
    EXPECT_EQ(0x11, v8);
    EXPECT_EQ(0x2211, v16);
    EXPECT_EQ(0x44332211u, v32);
    // Every read fetches four bytes, so the last three bytes of the flash
    // cannot be read one by one.
    for (const Commands::value_type &read : Sent(TESK_HI_CMD_FLASH_READ)) {
        EXPECT_EQ(Commands::value_type(at, 4), read);
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ47ReadFlash8(Handle(), kFlashSize - 3, &v8));

    struct Case {
        const char *Name;
        uint32_t Width;
        uint32_t Value;
        std::vector<uint8_t> Bytes; // the flash from at - 1 to at + 4 afterwards
    };
    const Case cases[] = {
        {"byte", 1, 0xA1, {0xFF, 0xA1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"word", 2, 0xB2A1, {0xFF, 0xA1, 0xB2, 0xFF, 0xFF, 0xFF}},
        {"dword", 4, 0xD4C3B2A1, {0xFF, 0xA1, 0xB2, 0xC3, 0xD4, 0xFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device_.Commands.clear();
        std::memset(&fw_.Flash[at - 1], 0xFF, 6);
        KEP_STATUS status = KEP_SUCCESS;
        if (c.Width == 1) {
            status = _KepJ47WriteFlash8(Handle(), at, static_cast<uint8_t>(c.Value));
        } else if (c.Width == 2) {
            status = _KepJ47WriteFlash16(Handle(), at, static_cast<uint16_t>(c.Value));
        } else {
            status = _KepJ47WriteFlash32(Handle(), at, c.Value);
        }
        EXPECT_EQ(KEP_SUCCESS, status);
        EXPECT_EQ(Commands({{at, c.Width}}), Sent(TESK_HI_CMD_FLASH_WRITE));
        EXPECT_EQ(c.Bytes, std::vector<uint8_t>(fw_.Flash.begin() + at - 1, fw_.Flash.begin() + at + 5));
    }
}

TEST(TeskHostIfModuleId, MapsAccessLayerModules)
{
    struct Case {
        uint32_t Module;
        uint8_t Id;
    };
    const Case cases[] = {
        {TESK_FLASH_MODULE_SHADOW_RAM, 0xFF}, {TESK_FLASH_MODULE_OPTION_ROM, 0xFE}, {TESK_FLASH_MODULE_PHY, 5},
        {TESK_FLASH_MODULE_J47_SMALL_12, 6},  {TESK_FLASH_MODULE_FIRMWARE, 1},      {TESK_FLASH_MODULE_J47_SMALL_22, 4},
        {1, 0}, {8, 0}, {10, 0}, {20, 0}, {23, 0}, {TESK_FLASH_MODULE_FPA, 0}, {0xFFFFFFFFu, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Module);
        EXPECT_EQ(c.Id, _KepTeskGetHostIfModuleId(c.Module));
    }
}

TEST_F(HostIfFlash, ModuleUpdateAuthenticatesAndAppliesFirmware)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        bool AuthRefused;
        bool ApplyResets;
        uint32_t CounterReadsBeforeGrowth; // reads of FWRESETCNT that still show the old value
        KEP_STATUS AcquireStatus;
        KEP_STATUS Expected;
        std::vector<uint8_t> Codes;
        uint8_t SentId;
        uint64_t ElapsedMs;
        const char *Line;
    };
    const uint8_t a = TESK_HI_CMD_AUTHENTICATE_MODULE, x = TESK_HI_CMD_APPLY_UPDATE;
    const Case cases[] = {
        {"PHY module", TESK_FLASH_MODULE_PHY, false, true, 0, KEP_SUCCESS, KEP_SUCCESS, {a}, 5, 0, nullptr},
        {"option ROM", TESK_FLASH_MODULE_OPTION_ROM, false, true, 0, KEP_SUCCESS, KEP_SUCCESS, {a}, 0xFE, 0, nullptr},
        {"firmware, counter grows at once", TESK_FLASH_MODULE_FIRMWARE, false, true, 1, KEP_SUCCESS, KEP_SUCCESS,
         {a, x}, 1, 1000, "Succesfully applied FW update\n"},
        {"firmware, counter grows late", TESK_FLASH_MODULE_FIRMWARE, false, true, 6, KEP_SUCCESS, KEP_SUCCESS,
         {a, x}, 1, 1005, "Succesfully applied FW update\n"},
        {"firmware, counter never grows", TESK_FLASH_MODULE_FIRMWARE, false, false, 0, KEP_SUCCESS,
         KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT, {a, x}, 1, 200, nullptr},
        {"authentication refused", TESK_FLASH_MODULE_FIRMWARE, true, true, 0, KEP_SUCCESS,
         KEP_STATUS_FLASH_AUTHENTICATION_FAILED, {a}, 1, 0, "Error authenticating module 0x01\n"},
        {"ownership refused", TESK_FLASH_MODULE_PHY, false, true, 0, KEP_STATUS_RESOURCE_UNAVAILABLE,
         KEP_STATUS_RESOURCE_UNAVAILABLE, {}, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        events_.clear();
        fw_.FailCode = c.AuthRefused ? a : 0;
        fw_.FailNth = 1;
        fw_.Seen = 0;
        fw_.ApplyResets = c.ApplyResets;
        g_acquireStatus = c.AcquireStatus;
        device_.SetReg(TESK_FWRESETCNT, 7);
        // The counter shows its old value for the first reads after the apply.
        uint32_t reads = 0;
        bool applied = false;
        device_.ReadHook = [&](uint32_t Offset, uint32_t *Value) {
            if (Offset != TESK_FWRESETCNT || !applied) {
                return false;
            }
            *Value = ++reads < c.CounterReadsBeforeGrowth ? 7 : device_.Reg(TESK_FWRESETCNT);
            return true;
        };
        device_.Handler = [&](std::vector<uint8_t> &b) {
            applied = applied || b[0] == x;
            fw_.Answer(b, device_);
        };
        const uint64_t start = device_.ElapsedMs();
        EXPECT_EQ(c.Expected, _KepTeskHostIfFlashModuleUpdate(Handle(), c.Module));
        EXPECT_EQ(c.Codes, Codes());
        EXPECT_EQ(c.ElapsedMs, device_.ElapsedMs() - start);
        if (!c.Codes.empty()) {
            const std::vector<uint8_t> &auth = device_.Commands[0];
            EXPECT_EQ(std::vector<uint8_t>({a, 1, 0, 0xFF, c.SentId}), std::vector<uint8_t>(auth.begin(), auth.begin() + 5));
        }
        if (c.Codes.size() > 1) {
            EXPECT_EQ(0, device_.Commands[1][1]);
        }
        const std::vector<std::string> owned = {"acquire write", "release"};
        const std::vector<std::string> refused = {"acquire write"};
        EXPECT_EQ(c.AcquireStatus == KEP_SUCCESS ? owned : refused, events_);
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
        device_.ReadHook = nullptr;
    }
    DebugCapture capture(kLogMask);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepTeskHostIfFlashModuleUpdate(UnregisteredHandle(), 9));
    EXPECT_TRUE(Contains(capture.Text(), "_KepTeskHostIfFlashModuleUpdate: Invalid parameter - handle"));
}

TEST_F(HostIfFlash, UpdateBehavior)
{
    struct Case {
        const char *Name;
        bool Refused;
        bool Silent;
        uint8_t Behavior;
        uint8_t Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"answered", false, false, 0x03, 0x03, nullptr},
        {"answered 0", false, false, 0x00, 0x00, nullptr},
        {"refused", true, false, 0x03, 1, "Unable to read Update Behavior 0x02\n"},
        {"no answer", false, true, 0x03, 1, "Unable to read Update Behavior"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        fw_.FailCode = c.Refused ? TESK_HI_CMD_READ_UPDATE_BEHAVIOR : 0;
        fw_.FailNth = 1;
        fw_.Seen = 0;
        fw_.Behavior = c.Behavior;
        device_.Silent = c.Silent;
        EXPECT_EQ(c.Expected, _KepTeskReadUpdateBehavior(Handle()));
        EXPECT_EQ(std::vector<uint8_t>{TESK_HI_CMD_READ_UPDATE_BEHAVIOR}, Codes());
        EXPECT_EQ(0, device_.Commands[0][1]);
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line)) << capture.Text();
        }
    }
}

TEST_F(HostIfFlash, WholeFlashWithinTheHostInterfaceWindow)
{
    struct Case {
        const char *Name;
        uint32_t Facts;
    };
    const Case cases[] = {
        {"window the flash size", kFactsWindowWholeFlash},
        {"512 KB less 256 KB", 3u << 6},
        {"window larger than the flash", (5u << 6) | 0x4u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kLogMask);
        device_.Commands.clear();
        progress_.clear();
        device_.SetReg(TESK_REG_FLASH_FACTS_J47, c.Facts);
        std::vector<uint8_t> out(kFlashSize + 16, 0);
        uint32_t count = static_cast<uint32_t>(out.size());
        EXPECT_EQ(KEP_SUCCESS, _KepJ47ReadFlashImage(Handle(), out.data(), &count, ProgressSlot));
        EXPECT_EQ(kFlashSize, count);
        EXPECT_TRUE(std::equal(fw_.Flash.begin(), fw_.Flash.end(), out.begin()));
        EXPECT_EQ(kFlashSize / 1024, Sent(TESK_HI_CMD_FLASH_READ).size());
        EXPECT_TRUE(Contains(capture.Text(), "Setting data size to read via Host IF to 0x40000\n"));
        EXPECT_TRUE(Contains(capture.Text(), "All Flash is read\n"));
        EXPECT_EQ(99u, progress_.back());
    }
}

TEST_F(HostIfFlash, WholeFlashRefusals)
{
    DebugCapture capture(kLogMask);
    std::vector<uint8_t> out(kFlashSize);
    uint32_t count = kFlashSize - 1;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepJ47ReadFlashImage(Handle(), out.data(), &count, nullptr));
    EXPECT_EQ(kFlashSize, count);
    count = kFlashSize - 1;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepTeskHostIfReadFlashImage(Handle(), out.data(), &count, nullptr));
    EXPECT_EQ(kFlashSize, count);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ47ReadFlashImage(Handle(), out.data(), nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ47ReadFlashImage(Handle(), nullptr, &count, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ47ReadFlashImage(UnregisteredHandle(), out.data(), &count, nullptr));
    EXPECT_TRUE(Contains(capture.Text(), "Error: Invalid parameter\n"));
    g_flashSizeStatus = KEP_STATUS_FLASH_READ_FAILED;
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, _KepJ47ReadFlashImage(Handle(), out.data(), &count, nullptr));
    EXPECT_TRUE(Contains(capture.Text(), "Error: Getting Flash size failed\n"));
    EXPECT_TRUE(device_.Commands.empty());

    // A read that fails part way names it.
    g_flashSizeStatus = KEP_SUCCESS;
    fw_.FailCode = TESK_HI_CMD_FLASH_READ;
    fw_.FailNth = 3;
    count = kFlashSize;
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, _KepJ47ReadFlashImage(Handle(), out.data(), &count, nullptr));
    EXPECT_TRUE(Contains(capture.Text(), "Error: Reading via Host Interface failed\n"));
}

TEST_F(HostIfFlash, HostIfImageReadTakesTheWholeFlash)
{
    std::vector<uint8_t> out(kFlashSize + 0x1000, 0);
    uint32_t count = static_cast<uint32_t>(out.size());
    EXPECT_EQ(KEP_SUCCESS, _KepTeskHostIfReadFlashImage(Handle(), out.data(), &count, nullptr));
    EXPECT_EQ(kFlashSize, count);
    EXPECT_TRUE(std::equal(fw_.Flash.begin(), fw_.Flash.end(), out.begin()));
}

} // namespace

namespace {

template <typename F> void *Address(F *Function) { return reinterpret_cast<void *>(Function); }

uint32_t g_fillFlashMode = 0;
uint32_t FillFlashMode(KEP_ADAPTER_HANDLE) { return g_fillFlashMode; }

// The J47 flash filler installs the host-interface routines in normal flash
// mode (and on J47EM_a in any mode); the byte routines give way to the
// serial ones in debug mode on the other types.
TEST(TeskHostIfSlots, J47FlashFillerInstallsTheHostInterfaceRoutines)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        uint32_t FlashMode;
        uint32_t Slot;
        void *Holds;
    };
    const Case cases[] = {
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 144, Address(_KepJ47ReadFlash32)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 145, Address(_KepJ47ReadFlash16)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 146, Address(_KepJ47ReadFlash8)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 147, Address(_KepJ47ReadFlashImage)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 152, Address(_KepJ47WriteFlash32)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 153, Address(_KepJ47WriteFlash16)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 154, Address(_KepJ47WriteFlash8)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 156, Address(_KepTeskHostIfEraseFlashRegion)},
        {"normal", KEP_MAC_TYPE_10G_J47, 0, 164, Address(_KepTeskHostIfWriteFlashRegion)},
        {"J47EM_a debug", KEP_MAC_TYPE_10G_J47EM_A, 1, 146, Address(_KepJ47ReadFlash8)},
        {"J47EM_a debug", KEP_MAC_TYPE_10G_J47EM_A, 1, 154, Address(_KepJ47WriteFlash8)},
        {"debug", KEP_MAC_TYPE_10G_J47, 1, 144, Address(_KepJ47ReadFlash32)},
        {"debug", KEP_MAC_TYPE_10G_J47, 1, 146, Address(KepSerialReadFlash8)},
        {"debug", KEP_MAC_TYPE_10G_J47, 1, 154, Address(KepSerialWriteFlash8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", slot " + std::to_string(c.Slot));
        TestAdapter adapter;
        TESK_ADAPTER_INTERFACE interface;
        std::memset(static_cast<void *>(&interface), 0, sizeof(interface));
        adapter.Record()->AdapterInterface = &interface;
        adapter.Record()->MacType = c.MacType;
        adapter.Record()->DeviceId = kJ47;
        adapter.Table().GetFlashMode = FillFlashMode;
        g_fillFlashMode = c.FlashMode;
        _KepTeskFillFlashFunctionsJ47(adapter.Record());
        EXPECT_EQ(c.Holds, adapter.SlotAt(c.Slot));
    }
}

} // namespace
