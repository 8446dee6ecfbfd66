// The simulated 40-gigabit firmware driven the way the tool drives it: its
// register file, admin-queue rings in simulated DMA memory, the commands it
// answers, its NVM model and its fault switches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw40.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kEntries = 8;
constexpr uint32_t kBufferSize = 4096;

struct RingSet {
    uint32_t sendBaseLow, sendBaseHigh, sendLength, sendHead, sendTail;
    uint32_t receiveBaseLow, receiveBaseHigh, receiveLength, receiveHead, receiveTail;
};
const RingSet kPfSet = {0x80000, 0x80100, 0x80200, 0x80300, 0x80400, 0x80080, 0x80180, 0x80280, 0x80380, 0x80480};
const RingSet kToolsSet = {0x80040, 0x80140, 0x80240, 0x80340, 0x80440,
                           0x800C0, 0x801C0, 0x802C0, 0x803C0, 0x804C0};
const RingSet kVfSet = {0x7C00, 0x7800, 0x6800, 0x6400, 0x8400, 0x6C00, 0x6000, 0x8000, 0x7400, 0x7000};

std::string Description(const std::string &faults = std::string(), uint16_t device = 0x1572)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[host]\nvirtual_clock = yes\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x%04X\n"
                  "driver = dorvn\nfamily = 40g\n", // the family's flash: 8 MiB
                  device);
    return text + (faults.empty() ? std::string() : "[faults]\n" + faults);
}

// One command's answer as the tool sees it.
struct Answer {
    bool completed = false;
    uint8_t descriptor[32] = {};
    std::vector<uint8_t> data;
    uint16_t Code() const { return KepGetLe16(descriptor + 6); }
    uint32_t Word(uint32_t offset) const { return KepGetLe32(descriptor + offset); }
};

// A tool's admin queue on one register set: rings and buffers in the
// simulated driver's DMA memory, programmed the way the shared code does.
class ToolQueue {
public:
    ToolQueue(SimDevice *device, const RingSet &set) : m_device(device), m_set(set)
    {
        m_send = SimMoxAllocateKernelMemory(kEntries * 32, 4096);
        m_receive = SimMoxAllocateKernelMemory(kEntries * 32, 4096);
        for (uint32_t i = 0; i < kEntries; i++) {
            m_sendBuffers.push_back(SimMoxAllocateKernelMemory(kBufferSize, 4096));
            m_receiveBuffers.push_back(SimMoxAllocateKernelMemory(kBufferSize, 4096));
        }
        Program();
    }

    void Program()
    {
        m_nextToUse = 0;
        m_nextToClean = 0;
        for (uint32_t r : {m_set.sendLength, m_set.sendBaseHigh, m_set.sendBaseLow, m_set.sendHead, m_set.sendTail}) {
            Write(r, 0);
        }
        Write(m_set.sendBaseLow, static_cast<uint32_t>(m_send));
        Write(m_set.sendBaseHigh, static_cast<uint32_t>(m_send >> 32));
        Write(m_set.sendLength, kEntries | 0x80000000u);
        for (uint32_t i = 0; i < kEntries; i++) {
            Arm(i);
        }
        for (uint32_t r : {m_set.receiveLength, m_set.receiveBaseLow, m_set.receiveBaseHigh, m_set.receiveHead,
                           m_set.receiveTail}) {
            Write(r, 0);
        }
        Write(m_set.receiveBaseLow, static_cast<uint32_t>(m_receive));
        Write(m_set.receiveBaseHigh, static_cast<uint32_t>(m_receive >> 32));
        Write(m_set.receiveLength, kEntries | 0x80000000u);
        Write(m_set.receiveTail, kEntries - 1);
    }

    uint64_t SendRing() const { return m_send; }

    // Sends a command with parameters (bytes 16-31) and an optional buffer.
    Answer Send(uint16_t opcode, const std::vector<uint8_t> &parameters, std::vector<uint8_t> buffer = {},
                bool toFirmware = false)
    {
        uint8_t *slot = SimMoxResolveMemory(m_send + 32 * m_nextToUse, 32);
        std::memset(slot, 0, 32);
        uint16_t flags = 0x2000;
        for (size_t i = 0; i < parameters.size() && i < 16; i++) {
            slot[16 + i] = parameters[i];
        }
        if (!buffer.empty()) {
            uint64_t address = m_sendBuffers[m_nextToUse];
            std::memcpy(SimMoxResolveMemory(address, buffer.size()), buffer.data(), buffer.size());
            flags |= 0x1000 | (toFirmware ? 0x0400 : 0) | (buffer.size() > 512 ? 0x0200 : 0);
            KepPutLe16(slot + 4, static_cast<uint16_t>(buffer.size()));
            KepPutLe32(slot + 24, static_cast<uint32_t>(address >> 32));
            KepPutLe32(slot + 28, static_cast<uint32_t>(address));
        }
        KepPutLe16(slot, flags);
        KepPutLe16(slot + 2, opcode);
        uint32_t used = m_nextToUse;
        m_nextToUse = (m_nextToUse + 1) % kEntries;
        Write(m_set.sendTail, m_nextToUse);
        Answer answer;
        answer.completed = Read(m_set.sendHead) == m_nextToUse;
        std::memcpy(answer.descriptor, slot, 32);
        if (!buffer.empty()) {
            uint8_t *data = SimMoxResolveMemory(m_sendBuffers[used], buffer.size());
            answer.data.assign(data, data + buffer.size());
        }
        return answer;
    }

    // Takes the next event off the receive ring; false when there is none.
    bool Event(uint8_t *descriptor)
    {
        uint32_t head = Read(m_set.receiveHead) & 0x3FF;
        if (head == m_nextToClean) {
            return false;
        }
        std::memcpy(descriptor, SimMoxResolveMemory(m_receive + 32 * m_nextToClean, 32), 32);
        Arm(m_nextToClean);
        Write(m_set.receiveTail, m_nextToClean);
        m_nextToClean = (m_nextToClean + 1) % kEntries;
        return true;
    }

    uint32_t Read(uint32_t offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(m_device, offset, &value));
        return value;
    }
    void Write(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(m_device, offset, value)); }

private:
    void Arm(uint32_t index)
    {
        uint8_t *slot = SimMoxResolveMemory(m_receive + 32 * index, 32);
        std::memset(slot, 0, 32);
        KepPutLe16(slot, 0x1200);
        KepPutLe16(slot + 4, kBufferSize);
        KepPutLe32(slot + 24, static_cast<uint32_t>(m_receiveBuffers[index] >> 32));
        KepPutLe32(slot + 28, static_cast<uint32_t>(m_receiveBuffers[index]));
    }

    SimDevice *m_device;
    RingSet m_set;
    uint64_t m_send = 0;
    uint64_t m_receive = 0;
    std::vector<uint64_t> m_sendBuffers;
    std::vector<uint64_t> m_receiveBuffers;
    uint32_t m_nextToUse = 0;
    uint32_t m_nextToClean = 0;
};

std::vector<uint8_t> Params(std::initializer_list<std::pair<uint32_t, uint32_t>> bytes)
{
    std::vector<uint8_t> parameters(16, 0);
    for (const auto &[offset, value] : bytes) {
        parameters[offset - 16] = static_cast<uint8_t>(value);
    }
    return parameters;
}

// NVM command parameters: flags, pointer byte, length, offset.
std::vector<uint8_t> NvmParams(uint8_t flags, uint8_t pointer, uint16_t length, uint32_t offset)
{
    std::vector<uint8_t> parameters(16, 0);
    parameters[0] = flags;
    parameters[1] = pointer;
    KepPutLe16(parameters.data() + 2, length);
    KepPutLe32(parameters.data() + 4, offset);
    return parameters;
}

std::vector<uint8_t> Resource(uint16_t access)
{
    std::vector<uint8_t> parameters(16, 0);
    KepPutLe16(parameters.data(), 1);
    KepPutLe16(parameters.data() + 2, access);
    return parameters;
}

void Advance(uint64_t microseconds)
{
    uint64_t now = 0;
    KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    KepPlatWaitUntil(now + microseconds * 1000u);
}

class SimFw40Test : public ::testing::Test {
protected:
    void Start(const std::string &faults = std::string(), uint16_t device = 0x1572, const RingSet &set = kToolsSet)
    {
        m_host = std::make_unique<TempSimHost>(Description(faults, device));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        SimClockUseVirtual(true);
        m_device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        m_queue = std::make_unique<ToolQueue>(m_device, set);
    }
    void TearDown() override
    {
        m_queue.reset();
        m_host.reset();
        SimMoxReset();
        SimClockUseVirtual(false);
    }
    std::vector<uint8_t> Flash(uint32_t offset, uint32_t length)
    {
        std::vector<uint8_t> bytes(length);
        EXPECT_TRUE(SimDeviceReadNvm(m_device, offset, bytes.data(), length));
        return bytes;
    }
    Answer ReadNvm(uint8_t pointer, uint32_t offset, uint16_t length)
    {
        return m_queue->Send(0x0701, NvmParams(1, pointer, length, offset), std::vector<uint8_t>(length, 0));
    }
    uint16_t TakeLock(uint16_t access = 2) { return m_queue->Send(0x0008, Resource(access)).Code(); }

    std::unique_ptr<TempSimHost> m_host;
    SimDevice *m_device = nullptr;
    std::unique_ptr<ToolQueue> m_queue;
};

TEST_F(SimFw40Test, RegistersAnswerAsTheBringUpReadsThem)
{
    Start();
    struct Row {
        uint32_t offset;
        uint32_t mask;
        uint32_t value;
    };
    const Row rows[] = {
        {0x1C0480, 0x3, 0},        // port of function 0
        {0x9C000, 0x7, 0},         // PF id
        {0xB6100, 0x020000E1, 0x020000C1}, // SR size exponent 6, autoload done
        {0xB6108, 0x40, 0x40},     // NVM valid
        {0xB6008, 0x18, 0x18},     // ready after reset
        {0xB8188, 0x3, 0},         // no reset running
        {0xBE484, 0x1C8, 0x1C8},   // flash exposed through BAR0 in an 8 MiB window
        {0xB6104, 0xFFFF, 0xBB20}, // FLASHID of an 8 MiB part
        {0xB8120, 0x1, 0},         // one port present
        {0xB8124, 0x1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(m_queue->Read(row.offset) & row.mask, row.value);
    }
    // The microsecond timer follows the virtual clock.
    uint32_t before = m_queue->Read(0x881BC);
    Advance(2500);
    EXPECT_EQ(m_queue->Read(0x881BC) - before, 2500u);
    // PF reset bit self-clears.
    m_queue->Write(0x92400, 1);
    EXPECT_EQ(m_queue->Read(0x92400) & 1u, 0u);
}

// The firmware holds a valid NVM's flash (0xB6108 bit 6); with the flash
// protection off the bit reads clear, the flash open to software, while the
// NVM the firmware reads stays what it was.
TEST_F(SimFw40Test, FlashProtectionOffLeavesTheFlashUnheld)
{
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off);
        Start(off ? "port0.flash_protection_off = yes\n" : "");
        EXPECT_EQ(off ? 0u : 0x40u, m_queue->Read(0xB6108) & 0x40u);
        EXPECT_EQ(0u, ReadNvm(0, 0, 2).Code());
        TearDown();
    }
}

// The flash window of BAR0: where the size field of 0xBE484 places it, its
// dwords are the flash bytes; writes change nothing while the firmware runs.
TEST_F(SimFw40Test, FlashWindowShowsTheFlash)
{
    Start();
    const struct {
        const char *Name;
        uint32_t SizeField; // bits 8-6 of 0xBE484
        uint32_t Base;      // BAR0 offset of the window
        uint32_t Size;
    } rows[] = {
        {"8 MiB, after the registers' 8 MiB", 7, 0x800000, 0x800000},
        {"4 MiB, after the first 4 MiB", 6, 0x400000, 0x400000},
        {"2 MiB", 5, 0x400000, 0x200000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        m_queue->Write(0xBE484, row.SizeField << 6);
        EXPECT_EQ(row.SizeField << 6 | 0x8u, m_queue->Read(0xBE484) & 0x1F8u);
        for (uint32_t at : {0u, 0x1234u, row.Size - 4}) {
            SCOPED_TRACE(at);
            EXPECT_EQ(KepGetLe32(Flash(at, 4).data()), m_queue->Read(row.Base + at));
        }
        // A read at any address gives the bytes from there on.
        EXPECT_EQ(KepGetLe32(Flash(0x1236, 4).data()), m_queue->Read(row.Base + 0x1236));
        const std::vector<uint8_t> before = Flash(0x2000, 4);
        m_queue->Write(row.Base + 0x2000, 0);
        EXPECT_EQ(before, Flash(0x2000, 4));
    }
}

TEST_F(SimFw40Test, ShadowRamRegistersReadAndWriteWords)
{
    Start();
    m_queue->Write(0xB6110, (0x18u << 14) | 0x40000000u);
    EXPECT_NE(m_queue->Read(0xB6110) & 0x80000000u, 0u);
    EXPECT_EQ(m_queue->Read(0xB6114) >> 16, SimFw40Versions().nvmVersion);
    m_queue->Write(0xB6114, 0xBEEF);
    m_queue->Write(0xB6110, (0x900u << 14) | 0x60000000u);
    EXPECT_EQ(KepGetLe16(Flash(2 * 0x900, 2).data()), 0xBEEF);
    // What the register road reads, the admin command reads too.
    Answer word = ReadNvm(0, 2 * 0x900, 2);
    EXPECT_EQ(KepGetLe16(word.data.data()), 0xBEEF);
}

TEST_F(SimFw40Test, FactoryImageIsConsistent)
{
    Start();
    std::vector<uint8_t> bank = Flash(0, SIM_FW40_SR_BANK_SIZE);
    EXPECT_EQ(KepGetLe16(bank.data()) & 0xC0, 0x40);
    EXPECT_EQ(SimFw40Checksum(bank.data()), KepGetLe16(bank.data() + 2 * 0x3F));
    EXPECT_EQ(Flash(SIM_FW40_SR_BANK_SIZE, SIM_FW40_SR_BANK_SIZE), bank);
    SimFw40Versions versions;
    EXPECT_EQ(KepGetLe16(bank.data() + 2 * 0x2D) | KepGetLe16(bank.data() + 2 * 0x2E) << 16, versions.etrack);
    // The EMP image (pointer 0x0B) carries the version the firmware reports.
    uint32_t emp = (KepGetLe16(bank.data() + 2 * 0x0B) & 0x7FFFu) * 4096u;
    std::vector<uint8_t> version = Flash(emp + 968, 4);
    EXPECT_EQ(KepGetLe16(version.data()), versions.firmwareMajor);
    EXPECT_EQ(KepGetLe16(version.data() + 2), versions.firmwareMinor);
}

TEST_F(SimFw40Test, EachRingSetAnswersTheVersionAndEchoesItsBase)
{
    struct Row {
        const char *what;
        const RingSet *set;
        uint16_t device;
        uint16_t apiMinor;
    };
    const Row rows[] = {
        {"PF set, first generation", &kPfSet, 0x1572, 15},
        {"Tools AQ, first generation", &kToolsSet, 0x1572, 15},
        {"Tools AQ, second generation", &kToolsSet, 0x37D0, 12},
        {"VF set", &kVfSet, 0x154C, 15},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Start("", row.device);
        ToolQueue queue(m_device, *row.set);
        EXPECT_EQ(queue.Read(row.set->sendBaseLow), static_cast<uint32_t>(queue.SendRing()));
        Answer version = queue.Send(0x0001, {});
        ASSERT_TRUE(version.completed);
        EXPECT_EQ(version.Code(), 0);
        EXPECT_EQ(SimFwDescFlags(version.descriptor) & 0x3, 0x3); // done and complete
        EXPECT_EQ(version.Word(20), SIM_FW40_FIRMWARE_BUILD);
        EXPECT_EQ(KepGetLe16(version.descriptor + 24), SimFw40Versions().firmwareMajor);
        EXPECT_EQ(KepGetLe16(version.descriptor + 26), SimFw40Versions().firmwareMinor);
        EXPECT_EQ(KepGetLe16(version.descriptor + 28), 1);
        EXPECT_EQ(KepGetLe16(version.descriptor + 30), row.apiMinor);
        EXPECT_EQ(SimFwCommandCount(m_device, 0x0001), 1u);
        TearDown();
    }
}

TEST_F(SimFw40Test, CommandsAnswerTheirCodes)
{
    Start();
    struct Row {
        const char *what;
        uint16_t opcode;
        std::vector<uint8_t> parameters;
        uint16_t code;
    };
    const Row rows[] = {
        {"set PF context", 0x0004, Params({{16, 0}}), 0},
        {"unknown opcode", 0x0123, {}, 3},
        {"OEM post update without the step", 0x0720, {}, 3},
        {"progress of a transition firmware", 0x0706, {}, 3},
        {"update in process opened", 0x0706, Params({{16, 1}}), 0},
        {"and closed", 0x0706, Params({{16, 0}}), 0},
        {"minimum rollback revision", 0x0707, {}, 0},
        {"erase without ownership", 0x0702, NvmParams(1, 0x42, 0xFFFF, 0), 1},
        {"unknown resource", 0x0008, Params({{16, 7}}), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Answer answer = m_queue->Send(row.opcode, row.parameters);
        ASSERT_TRUE(answer.completed);
        EXPECT_EQ(answer.Code(), row.code);
        EXPECT_EQ((KepGetLe16(answer.descriptor) & 0x4) != 0, row.code != 0);
    }
}

TEST_F(SimFw40Test, NvmLockGrantsReportsAndExpires)
{
    Start();
    Answer grant = m_queue->Send(0x0008, Resource(1));
    EXPECT_EQ(grant.Code(), 0);
    EXPECT_EQ(grant.Word(20), 3000u);
    Answer again = m_queue->Send(0x0008, Resource(1));
    EXPECT_EQ(again.Code(), 10); // already held by this function
    EXPECT_EQ(m_queue->Send(0x0009, Resource(0)).Code(), 0);
    Answer write = m_queue->Send(0x0008, Resource(2));
    EXPECT_EQ(write.Word(20), 180000u);
    Advance(180000000ull);
    EXPECT_EQ(TakeLock(1), 0); // the firmware revoked the expired grant
}

TEST_F(SimFw40Test, ForeignLockHolderCountsDownOnTheVirtualClock)
{
    Start("port0.nvm_owner = 20000\n");
    Answer busy = m_queue->Send(0x0008, Resource(2));
    EXPECT_EQ(busy.Code(), 12);
    EXPECT_EQ(busy.Word(20), 20000u);
    Advance(18000000ull);
    busy = m_queue->Send(0x0008, Resource(2));
    EXPECT_EQ(busy.Code(), 12);
    EXPECT_EQ(busy.Word(20), 2000u);
    Advance(2000000ull);
    EXPECT_EQ(TakeLock(), 0);
}

TEST_F(SimFw40Test, RefusedLockStaysRefused)
{
    Start("port0.nvm_owner = refuse\n");
    EXPECT_EQ(TakeLock(), 1);
    Advance(120000000ull);
    EXPECT_EQ(TakeLock(1), 1);
}

TEST_F(SimFw40Test, FlashReadsStopAtTheEndAndAtSectors)
{
    Start();
    struct Row {
        uint32_t offset;
        uint16_t length;
        uint16_t code;
    };
    const Row rows[] = {
        {0x7FFFFF, 1, 0}, {0x800000, 1, 14}, {0x400000, 1, 0}, {0x0FFF, 2, 14}, {0x1000, 4096, 0}, {0x2000, 0, 14},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(ReadNvm(0, row.offset, row.length).Code(), row.code);
    }
    // The tool's size search: 1-byte probes halving from 0x400000.
    uint32_t probe = 0x400000;
    uint32_t step = 0x200000;
    uint32_t last = 0;
    bool good = false;
    for (int i = 0; i < 11; i++) {
        last = probe;
        good = ReadNvm(0, probe, 1).Code() == 0;
        probe = good ? probe + step : probe - step;
        step /= 2;
    }
    EXPECT_EQ(good ? last + 4096 : last, 0x800000u);
}

TEST_F(SimFw40Test, ModuleWritesLandOnlyAfterTheErase)
{
    Start();
    std::vector<uint8_t> bank = Flash(0, 0x100);
    uint32_t nvmBank = (KepGetLe16(bank.data() + 2 * 0x42) & 0x7FFFu) * 4096u;
    uint32_t emp = (KepGetLe16(bank.data() + 2 * 0x0B) & 0x7FFFu) * 4096u;
    std::vector<uint8_t> empBefore = Flash(emp, 4096);
    std::vector<uint8_t> piece(4096);
    for (size_t i = 0; i < piece.size(); i++) {
        piece[i] = static_cast<uint8_t>(i * 13);
    }
    ASSERT_EQ(TakeLock(), 0);
    std::vector<uint8_t> before = Flash(nvmBank, 4096);
    Answer refused = m_queue->Send(0x0703, NvmParams(0, 0x42, 4096, 0), piece, true);
    EXPECT_EQ(refused.Code(), 1);
    EXPECT_EQ(Flash(nvmBank, 4096), before);

    EXPECT_EQ(m_queue->Send(0x0702, NvmParams(1, 0x42, 0xFFFF, 0)).Code(), 0);
    uint8_t event[32];
    ASSERT_TRUE(m_queue->Event(event));
    EXPECT_EQ(KepGetLe16(event + 2), 0x0702);
    EXPECT_EQ(event[17], 0x42);
    EXPECT_EQ(Flash(nvmBank, 4096), std::vector<uint8_t>(4096, 0xFF));

    for (uint32_t offset : {0u, 4096u}) {
        Answer written = m_queue->Send(0x0703, NvmParams(offset == 4096 ? 1 : 0, 0x42, 4096, offset), piece, true);
        EXPECT_EQ(written.Code(), 0);
        ASSERT_TRUE(m_queue->Event(event));
        EXPECT_EQ(KepGetLe16(event + 2), 0x0703);
        EXPECT_EQ(KepGetLe16(event + 6), 0);
        EXPECT_EQ(event[16], 0); // power-on reset for the NVM bank
        EXPECT_EQ(event[17], 0x42);
        EXPECT_EQ(KepGetLe16(event + 18), 4096);
        EXPECT_EQ(KepGetLe32(event + 20), offset);
        EXPECT_EQ(ReadNvm(0x42, offset, 4096).data, piece);
    }
    EXPECT_EQ(Flash(emp, 4096), empBefore);
    // The update is complete: the next one needs its own erase.
    EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0x42, 16, 0), std::vector<uint8_t>(16, 0), true).Code(), 1);
}

TEST_F(SimFw40Test, EmpImageWriteStagesInItsAreaAndRestartsTheFirmware)
{
    Start();
    ASSERT_EQ(TakeLock(), 0);
    EXPECT_EQ(m_queue->Send(0x0702, NvmParams(1, 0x40, 0xFFFF, 0)).Code(), 0);
    uint8_t event[32];
    ASSERT_TRUE(m_queue->Event(event));
    std::vector<uint8_t> header = ReadNvm(0x0B, 0, 4096).data;
    KepPutLe16(header.data() + 968, 9);
    KepPutLe16(header.data() + 970, 1);
    Answer written = m_queue->Send(0x0703, NvmParams(1, 0x0B, 4096, 0), header, true);
    EXPECT_EQ(written.Code(), 0);
    ASSERT_TRUE(m_queue->Event(event));
    EXPECT_EQ(event[17], 0x40); // the free provision area's pointer
    EXPECT_EQ(m_queue->Read(0xB8188) & 3u, 1u);
    EXPECT_EQ(m_queue->Read(0xB6008) & 0x18u, 0u);
    Advance(200000);
    EXPECT_EQ(m_queue->Read(0xB8188) & 3u, 0u);
    EXPECT_EQ(m_queue->Read(0xB6008) & 0x18u, 0x18u);
    Answer version = m_queue->Send(0x0001, {});
    EXPECT_EQ(KepGetLe16(version.descriptor + 24), 9);
    EXPECT_EQ(KepGetLe16(version.descriptor + 26), 1);
}

// The EMP image's last piece is refused when its security revision is
// below the minimal one the Shadow RAM keeps for it (words 0x66 and 0x67):
// the image is never put in place and the firmware does not restart.
TEST_F(SimFw40Test, EmpImageBelowTheMinimalSecurityRevisionIsNeverPutInPlace)
{
    const uint32_t kHeaderSecurityRevision = 40; // of the signed header that starts the image
    const struct {
        const char *name;
        uint32_t minimal; // 0: the factory Shadow RAM's
        uint32_t srev;
        uint16_t code;
    } rows[] = {
        {"factory minimum", 0, 1, SIM_FW_RC_OK},
        {"below a raised minimum", 2, 1, SIM_FW_RC_SVN_PROHIBITED},
        {"at a raised minimum", 2, 2, SIM_FW_RC_OK},
        {"far below a high word minimum", 0x10000, 0xFFFF, SIM_FW_RC_SVN_PROHIBITED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        uint8_t event[32];
        ASSERT_EQ(TakeLock(), 0);
        if (row.minimal != 0) {
            std::vector<uint8_t> words(4);
            KepPutLe16(words.data(), static_cast<uint16_t>(row.minimal));
            KepPutLe16(words.data() + 2, static_cast<uint16_t>(row.minimal >> 16));
            ASSERT_EQ(m_queue->Send(0x0703, NvmParams(0, 0, 4, 2 * 0x66), words, true).Code(), 0);
            ASSERT_TRUE(m_queue->Event(event));
        }
        const uint32_t emp = (KepGetLe16(Flash(2 * 0x0B, 2).data()) & 0x7FFFu) * 4096u;
        const std::vector<uint8_t> before = Flash(emp, 4096);
        ASSERT_EQ(m_queue->Send(0x0702, NvmParams(1, 0x40, 0xFFFF, 0)).Code(), 0);
        ASSERT_TRUE(m_queue->Event(event));
        std::vector<uint8_t> header = ReadNvm(0x0B, 0, 4096).data;
        KepPutLe32(header.data() + kHeaderSecurityRevision, row.srev);
        EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0x0B, 4096, 0), header, true).Code(), row.code);
        const bool refused = row.code != SIM_FW_RC_OK;
        EXPECT_EQ(Flash(emp, 4096), refused ? before : header);
        EXPECT_EQ(m_queue->Read(0xB8188) & 3u, refused ? 0u : 1u); // the EMP reset runs only for an image put in place
        if (refused) {
            // The area takes no more pieces until it is erased again.
            EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0x0B, 4096, 0), header, true).Code(), SIM_FW_RC_EPERM);
        }
        TearDown();
    }
}

TEST_F(SimFw40Test, ShadowRamWritesAndConfigurationPersistAcrossDeviceReset)
{
    Start();
    ASSERT_EQ(TakeLock(), 0);
    std::vector<uint8_t> word = {0x34, 0x12};
    EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0, 2, 2 * 0x2D), word, true).Code(), 0);
    uint8_t event[32];
    ASSERT_TRUE(m_queue->Event(event));
    EXPECT_EQ(event[17], 0);
    std::vector<uint8_t> element = {60, 0, 0, 0, 0xCD, 0xAB};
    std::vector<uint8_t> count(16, 0);
    count[0] = 2;
    count[2] = 1;
    EXPECT_EQ(m_queue->Send(0x0705, count, element, true).Code(), 0);

    m_queue.reset();
    SimDeviceReset();
    SimMoxReset();
    m_device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    m_queue = std::make_unique<ToolQueue>(m_device, kToolsSet);
    EXPECT_EQ(KepGetLe16(ReadNvm(0, 2 * 0x2D, 2).data.data()), 0x1234);
    std::vector<uint8_t> read(16, 0);
    read[0] = 2;
    read[4] = 60;
    Answer config = m_queue->Send(0x0704, read, std::vector<uint8_t>(6, 0));
    EXPECT_EQ(config.Code(), 0);
    EXPECT_EQ(KepGetLe16(config.descriptor + 18), 1);
    EXPECT_EQ(KepGetLe16(config.data.data() + 4), 0xABCD);
    EXPECT_EQ(m_queue->Send(0x0704, Params({{16, 2}, {20, 61}}), std::vector<uint8_t>(6, 0)).Code(), 2);
}

TEST_F(SimFw40Test, CapabilitiesAskForTheSizeTheyNeed)
{
    Start();
    Answer small = m_queue->Send(0x000B, {}, std::vector<uint8_t>(64, 0));
    EXPECT_EQ(small.Code(), 16);
    uint16_t needed = KepGetLe16(small.descriptor + 4);
    EXPECT_EQ(needed % 32, 0);
    Answer full = m_queue->Send(0x000B, {}, std::vector<uint8_t>(1536, 0));
    EXPECT_EQ(full.Code(), 0);
    EXPECT_EQ(full.Word(20) * 32u, needed);
    EXPECT_EQ(KepGetLe16(full.data.data()), 1); // first element: switch mode
    // The ports the tool counts through the firmware's register read.
    std::vector<uint8_t> address(16, 0);
    KepPutLe32(address.data() + 4, 0xB8124);
    Answer port = m_queue->Send(0xFF03, address);
    EXPECT_EQ(port.Code(), 0);
    EXPECT_EQ(port.Word(28) & 1u, 1u);
    // A protected register written through the firmware takes effect.
    std::vector<uint8_t> trigger(16, 0);
    KepPutLe32(trigger.data() + 4, 0xB8190);
    KepPutLe32(trigger.data() + 12, 4);
    Answer reset = m_queue->Send(0xFF04, trigger);
    EXPECT_TRUE(reset.completed); // answered first, then the firmware resets
    EXPECT_EQ(reset.Code(), 0);
    EXPECT_EQ(m_queue->Read(0xB8188) & 3u, 1u);
    EXPECT_EQ(m_queue->Read(kToolsSet.sendLength), 0u); // the reset dropped the rings
}

TEST_F(SimFw40Test, AnswerFaultsGiveBusyTimeOutAndCriticalError)
{
    struct Row {
        const char *fault;
        bool firstCompleted; // the first NVM read was answered
        uint16_t firstCode;
        bool critical;       // bit 30 of the send length after it
        uint16_t laterCode;  // the next NVM read, on a programmed queue
    };
    const Row rows[] = {
        {"port0.fw_busy = 2\n", true, 12, false, 12},
        {"port0.fw_busy = 1\n", true, 12, false, 0},
        {"port0.fw_no_answer = 1\n", false, 0, false, 0},
        {"port0.fw_critical = 1\n", false, 0, true, 0},
        {"port0.fw_busy = always\nport0.fw_fault_opcode = 0x0001\n", true, 0, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fault);
        Start(row.fault);
        Answer first = ReadNvm(0, 0, 2);
        EXPECT_EQ(first.completed, row.firstCompleted);
        if (row.firstCompleted) {
            EXPECT_EQ(first.Code(), row.firstCode);
        }
        EXPECT_EQ((m_queue->Read(kToolsSet.sendLength) & 0x40000000u) != 0, row.critical);
        if (!first.completed) {
            m_queue->Program(); // the tool's restart of the rings
        }
        EXPECT_EQ(m_queue->Read(kToolsSet.sendLength) & 0x40000000u, 0u);
        Answer later = ReadNvm(0, 0, 2);
        EXPECT_TRUE(later.completed);
        EXPECT_EQ(later.Code(), row.laterCode);
        TearDown();
    }
}

TEST_F(SimFw40Test, ForeignToolsQueueOwnerHoldsItsRegisters)
{
    Start("port0.tools_queue_owner = foreign\n", 0x1572, kPfSet);
    EXPECT_NE(m_queue->Read(kToolsSet.sendLength) & 0xF0000000u, 0u);
    EXPECT_NE(m_queue->Read(kToolsSet.sendBaseLow), 0u);
    // The PF queue still answers; a reset leaves the foreign ring in place.
    EXPECT_EQ(m_queue->Send(0x0001, {}).Code(), 0);
    m_queue->Write(0xB8190, 1);
    EXPECT_NE(m_queue->Read(kToolsSet.sendLength) & 0x80000000u, 0u);
}

TEST_F(SimFw40Test, WriteFaultsLeaveTheFlashAsTheyFindIt)
{
    struct Row {
        const char *fault;
        uint16_t eraseCode;
        uint16_t secondWriteCode;
        bool secondAnswered;
        bool events;
        bool secondLanded;
    };
    const Row rows[] = {
        {"port0.erase_fail = 1\n", 5, 1, true, true, false},
        {"port0.write_fail = 2\n", 0, 5, true, true, false},
        {"port0.no_completion_event = always\n", 0, 0, true, false, true},
        {"port0.power_cut_write = 2\n", 0, 0, false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fault);
        Start(row.fault);
        uint32_t nvmBank = (KepGetLe16(Flash(2 * 0x42, 2).data()) & 0x7FFFu) * 4096u;
        std::vector<uint8_t> before = Flash(nvmBank, 2 * 4096);
        std::vector<uint8_t> piece(4096, 0x5A);
        ASSERT_EQ(TakeLock(), 0);
        EXPECT_EQ(m_queue->Send(0x0702, NvmParams(1, 0x42, 0xFFFF, 0)).Code(), row.eraseCode);
        uint8_t event[32];
        EXPECT_EQ(m_queue->Event(event), row.events && row.eraseCode == 0);
        if (row.eraseCode != 0) {
            EXPECT_EQ(Flash(nvmBank, 2 * 4096), before);
        }
        Answer first = m_queue->Send(0x0703, NvmParams(0, 0x42, 4096, 0), piece, true);
        EXPECT_EQ(first.Code(), row.eraseCode == 0 ? 0 : 1);
        EXPECT_EQ(m_queue->Event(event), row.events && row.eraseCode == 0);
        Answer second = m_queue->Send(0x0703, NvmParams(1, 0x42, 4096, 4096), piece, true);
        EXPECT_EQ(second.completed, row.secondAnswered);
        if (row.secondAnswered) {
            EXPECT_EQ(second.Code(), row.secondWriteCode);
        }
        std::vector<uint8_t> landed = Flash(nvmBank + 4096, 4096);
        EXPECT_EQ(landed == piece, row.secondLanded);
        if (row.eraseCode == 0 && !row.secondLanded) {
            EXPECT_EQ(landed, std::vector<uint8_t>(4096, 0xFF)); // erased, never written
        }
        if (!row.secondAnswered) {
            EXPECT_FALSE(m_queue->Send(0x0001, {}).completed); // the power stays off
        }
        TearDown();
    }
}

// Shadow RAM pieces (module 0) are writes like any other for the write
// faults, counted in one sequence with the module writes: a failed piece
// lands nothing; a power cut comes right after the piece landed.
TEST_F(SimFw40Test, ShadowRamPiecesCountForTheWriteFaults)
{
    const struct {
        const char *fault;
        bool answered;
        uint16_t code;
        bool landed;
    } rows[] = {
        {"", true, 0, true},
        {"port0.write_fail = 2\n", true, 5, false},
        {"port0.power_cut_write = 2\n", false, 0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fault);
        Start(row.fault);
        const std::vector<uint8_t> before = Flash(4096, 4096);
        const std::vector<uint8_t> piece(4096, 0x5A);
        ASSERT_EQ(TakeLock(), 0);
        EXPECT_EQ(m_queue->Send(0x0703, NvmParams(0, 0, 4096, 0), piece, true).Code(), 0);
        EXPECT_EQ(Flash(0, 4096), piece);
        Answer second = m_queue->Send(0x0703, NvmParams(0, 0, 4096, 4096), piece, true);
        EXPECT_EQ(second.completed, row.answered);
        if (row.answered) {
            EXPECT_EQ(second.Code(), row.code);
        } else {
            EXPECT_FALSE(m_queue->Send(0x0001, {}).completed); // the power stays off
        }
        EXPECT_EQ(Flash(4096, 4096), row.landed ? piece : before);
        TearDown();
    }
}

// Bytes programmed one at a time through the flash program registers are
// kept in the emulator until the next flash access; a reload of the host
// (as at the end of every test) lands them before the adapters go away.
TEST_F(SimFw40Test, ProgrammedBytesLandWhenTheHostIsReloaded)
{
    constexpr uint32_t kProgramControl = 0xB6120;
    constexpr uint32_t kProgramData = 0xB6124;
    constexpr uint32_t kProgramStart = 0x5000000;
    constexpr uint32_t kOffset = 0x20000;
    Start();
    const uint8_t before = Flash(kOffset, 1)[0];
    ASSERT_TRUE(SimDeviceWriteRegister(m_device, kProgramData, 0x12));
    ASSERT_TRUE(SimDeviceWriteRegister(m_device, kProgramControl, kProgramStart | kOffset));
    m_queue.reset();
    m_host->Reload();
    m_device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    EXPECT_EQ(Flash(kOffset, 1)[0], before & 0x12);
}

// The bank-valid bits (7-6) of the Shadow RAM control word are the
// firmware's: a write over them, such as the one-byte request that ends a
// refused write transaction, lands its other bits and leaves the first bank
// the valid one, so that the device's Shadow RAM stays where a restore
// writes it.
TEST_F(SimFw40Test, ShadowRamWritesKeepTheBankValidBits)
{
    const struct {
        std::vector<uint8_t> bytes;
        uint8_t control;
    } rows[] = {
        {{0x00}, 0x40},
        {{0x80}, 0x40},
        {{0xFF, 0x12}, 0x7F},
        {{0x65, 0x10}, 0x65},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.bytes[0]));
        Start();
        const std::vector<uint8_t> second = Flash(0x10000, 2);
        ASSERT_EQ(TakeLock(), 0);
        const auto length = static_cast<uint16_t>(row.bytes.size());
        EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0, length, 0), row.bytes, true).Code(), 0);
        std::vector<uint8_t> landed = row.bytes;
        landed[0] = row.control;
        EXPECT_EQ(Flash(0, length), landed);
        EXPECT_EQ(ReadNvm(0, 0, length).data, landed); // the first bank is still the valid one
        EXPECT_EQ(Flash(0x10000, 2), second);
        TearDown();
    }
}

// A small module is staged in its free provision area (pointer 0x46) and
// put in place only by its last piece; a failed piece drops the staging, so
// the closing piece that follows it changes nothing.
TEST_F(SimFw40Test, ModulesStagedInTheirAreaLandWithTheirLastPiece)
{
    const struct {
        const char *faults;
        uint16_t lastCode;
        bool moduleNew;
    } rows[] = {{"", 0, true}, {"port0.write_fail = 1\n", 1, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.faults);
        Start(row.faults);
        const uint32_t module = (KepGetLe16(Flash(2 * 0x03, 2).data()) & 0x7FFFu) * 4096u;
        const uint32_t area = (KepGetLe16(Flash(2 * 0x46, 2).data()) & 0x7FFFu) * 4096u;
        const std::vector<uint8_t> before = Flash(module, 2 * 4096);
        std::vector<uint8_t> pieces(2 * 4096);
        for (size_t i = 0; i < pieces.size(); i++) {
            pieces[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        ASSERT_EQ(TakeLock(), 0);
        ASSERT_EQ(m_queue->Send(0x0702, NvmParams(1, 0x46, 0xFFFF, 0)).Code(), 0);
        std::vector<uint8_t> first(pieces.begin(), pieces.begin() + 4096);
        std::vector<uint8_t> second(pieces.begin() + 4096, pieces.end());
        m_queue->Send(0x0703, NvmParams(0, 0x03, 4096, 0), first, true);
        EXPECT_EQ(Flash(module, 2 * 4096), before); // nothing in place before the last piece
        EXPECT_EQ(m_queue->Send(0x0703, NvmParams(1, 0x03, 4096, 4096), second, true).Code(), row.lastCode);
        EXPECT_EQ(Flash(module, 2 * 4096), row.moduleNew ? pieces : before);
        EXPECT_EQ(Flash(area, 2 * 4096), std::vector<uint8_t>(2 * 4096, 0xFF)); // the area is free again
        TearDown();
    }
}

// A power cut during an erase: the area is left partly erased (its first
// sector reads erased, its last one as it was), the erase's answer never
// comes and nothing answers after it.
TEST_F(SimFw40Test, PowerCutDuringAnEraseLeavesTheAreaPartlyErased)
{
    Start("port0.power_cut_erase = 1\n");
    uint32_t nvmBank = (KepGetLe16(Flash(2 * 0x42, 2).data()) & 0x7FFFu) * 4096u;
    uint32_t size = KepGetLe16(Flash(2 * 0x43, 2).data()) * 4096u;
    ASSERT_GT(size, 4096u);
    const std::vector<uint8_t> last = Flash(nvmBank + size - 4096, 4096);
    ASSERT_NE(Flash(nvmBank, 4096), std::vector<uint8_t>(4096, 0xFF));
    ASSERT_NE(last, std::vector<uint8_t>(4096, 0xFF));
    ASSERT_EQ(TakeLock(), 0);
    EXPECT_FALSE(m_queue->Send(0x0702, NvmParams(1, 0x42, 0xFFFF, 0)).completed);
    EXPECT_EQ(Flash(nvmBank, 4096), std::vector<uint8_t>(4096, 0xFF));
    EXPECT_EQ(last, Flash(nvmBank + size - 4096, 4096));
    EXPECT_FALSE(m_queue->Send(0x0001, {}).completed);
}
} // namespace

namespace {
TEST(SimFw40Faults, SwitchesOfA40gAdapterAreChecked)
{
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(Description(), &host, &error)) << error;
    struct Row {
        const char *name;
        const char *value;
        bool good;
    };
    const Row rows[] = {
        {"port0.fw_busy", "2", true},
        {"port0.fw_no_answer", "always", true},
        {"port0.fw_fault_opcode", "0x0701", true},
        {"port0.nvm_owner", "20000", true},
        {"port0.nvm_owner", "refuse", true},
        {"port0.tools_queue_owner", "foreign", true},
        {"port0.erase_fail", "1", true},
        {"port0.power_cut_write", "0", false},
        {"port0.power_cut_erase", "3", true},
        {"port0.csr_owner", "foreign", false}, // the 100-gigabit mailbox only
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        EXPECT_EQ(SimHostCheckFault(host, row.name, row.value, &error), row.good) << error;
    }
    EXPECT_EQ(host.adapters.at(0).nvmSize, SIM_FW40_FLASH_SIZE);
}
// The second generation's firmware refuses a Shadow RAM piece that would
// change one of its read-only words (words 0-2 but for word 0's bank
// validity bits, the pointer words 0x06, 0x0D and 0x3A) with 1 and writes
// nothing; a piece that leaves them as they are is taken, and so is every
// piece on the first generation.
TEST_F(SimFw40Test, SecondGenerationRefusesWritesThatChangeItsReadOnlyWords)
{
    struct Row {
        const char *what;
        uint16_t device;
        uint32_t word;   // the piece's first word
        uint32_t words;  // its length in words
        uint32_t change; // the word the piece changes (XOR mask below)
        uint16_t mask;
        uint16_t code;
    };
    const Row rows[] = {
        {"word 1 changed", 0x37D0, 1, 1, 1, 0xFFFF, SIM_FW_RC_EPERM},
        {"word 2 changed in a longer piece", 0x37D0, 0, 8, 2, 0x0101, SIM_FW_RC_EPERM},
        {"word 0 changed", 0x37D0, 0, 1, 0, 0x1000, SIM_FW_RC_EPERM},
        {"pointer word 0x0D changed", 0x37D0, 0x0C, 2, 0x0D, 0x0001, SIM_FW_RC_EPERM},
        {"read-only words as they are", 0x37D0, 0, 8, 5, 0x00FF, SIM_FW_RC_OK},
        {"word 0's bank validity bits only", 0x37D0, 0, 1, 0, 0x00C0, SIM_FW_RC_OK},
        {"the PCIe alternate pointer", 0x37D0, 0x3E, 1, 0x3E, 0x0001, SIM_FW_RC_OK},
        {"word 1 on the first generation", 0x1572, 1, 1, 1, 0xFFFF, SIM_FW_RC_OK},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Start("", row.device);
        ASSERT_EQ(TakeLock(), 0);
        Answer read = ReadNvm(0, 2 * row.word, static_cast<uint16_t>(2 * row.words));
        ASSERT_EQ(read.Code(), 0);
        std::vector<uint8_t> before(read.data.begin(), read.data.begin() + 2 * row.words);
        std::vector<uint8_t> piece = before;
        const uint32_t at = 2 * (row.change - row.word);
        KepPutLe16(piece.data() + at, static_cast<uint16_t>(KepGetLe16(piece.data() + at) ^ row.mask));
        EXPECT_EQ(m_queue->Send(0x0703, NvmParams(0, 0, static_cast<uint16_t>(2 * row.words), 2 * row.word), piece, true).Code(), row.code);
        Answer after = ReadNvm(0, 2 * row.word, static_cast<uint16_t>(2 * row.words));
        std::vector<uint8_t> now(after.data.begin(), after.data.begin() + 2 * row.words);
        if (row.code != SIM_FW_RC_OK) {
            EXPECT_EQ(before, now) << "a refused piece writes nothing";
        } else if (row.mask == 0x00C0) {
            EXPECT_EQ(before, now) << "the validity bits are the firmware's";
        } else {
            EXPECT_EQ(piece, now);
        }
        TearDown();
    }
}
} // namespace
