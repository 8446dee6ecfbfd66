// The simulated 100-gigabit firmware driven through its registers: the
// register file, the CSR mailbox and the control-queue rings, the command
// table, resources, capabilities, the NVM model and the fault switches.
#include <gtest/gtest.h>

#include <cstring>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_control.h"
#include "sim_fw100_board.h"
#include "sim_fw100_layout.h"
#include "sim_fw100_roads.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
// The adapter section must stay last, since tests append lines such as nvm_size to this text and
// they have to fall into it. Function 1 in the location is what the PF register is expected to
// show, and port0 is the prefix SetFault puts before a switch name.
const char kHost[] = "[host]\nvirtual_clock = yes\n"
                     "[adapter port0]\nlocation = 0000:5e:00.1\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n";

const uint16_t kGetVersion = 0x0001;
const uint16_t kRequestResource = 0x0008;
const uint16_t kReleaseResource = 0x0009;
const uint16_t kDeviceCaps = 0x000B;
const uint16_t kReadNvm = 0x0701;
const uint16_t kEraseNvm = 0x0702;
const uint16_t kUpdateNvm = 0x0703;
const uint16_t kChecksum = 0x0706;
const uint16_t kWriteActivate = 0x0707;
const uint16_t kEmpReset = 0x0709;
const uint32_t kNvmBank1 = 0x20000;
// An NVM bank is 0x200000 bytes long, so the second starts at 0x20000 + 0x200000. A new adapter
// runs from the first bank, which makes this the one that erases and writes of the NVM module
// reach until an EMP reset switches over.
const uint32_t kNvmBank2 = 0x220000;

class Fw100Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }
    // The host description turns the virtual clock on; this turns it off again so that tests run
    // later in the process do not inherit it. Tests here that build their own TempSimHost end with
    // the same call.
    void TearDown() override { SimClockUseVirtual(false); }
    // Looked up anew on each call, so that no test holds a device pointer across SimDeviceReset,
    // which starts a new device record.
    SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    bool SetFault(const std::string &name, const std::string &value) { return m_host.SetFault("port0." + name, value); }
    uint32_t Reg(uint32_t offset)
    {
        // A failed access is reported with its offset in hex and the test goes on. Reads can move
        // the device along: the reset status turns idle only after several of them, so an extra
        // call may change what a test sees.
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value)) << std::hex << offset;
        return value;
    }
    std::vector<uint8_t> Flash(uint32_t offset, uint32_t length)
    {
        std::vector<uint8_t> bytes(length);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), offset, bytes.data(), length));
        return bytes;
    }

    // gtest builds a new fixture object for each test, so each starts with its own host, flash and
    // fault switches. SetUp only checks that this construction worked.
    TempSimHost m_host{kHost};
};

// Descriptors of the NVM and resource commands.
void NvmDescriptor(uint8_t *d, uint16_t opcode, uint16_t module, uint32_t offset, uint16_t length, uint8_t flags)
{
    Fw100Descriptor(d, opcode);
    // The offset is 24 bits wide: the low 16 go to bytes 16 and 17, the rest to byte 18, so
    // 0x1FF000 becomes 0xF000 and 0x1F. Higher bits are lost; 0x1000000 would arrive as 0, so
    // offsets have to stay below 16 MiB.
    KepPutLe16(d + 16, static_cast<uint16_t>(offset));
    d[18] = static_cast<uint8_t>(offset >> 16);
    // For module writes, flag 1 marks the last piece and 0 those before it. Module 0 with 0x80
    // reads the flash at its flat address; with 0 or 1 an offset below 64 KiB means the shadow
    // RAM.
    d[19] = flags;
    KepPutLe16(d + 20, module);
    KepPutLe16(d + 22, length);
}

void ResourceDescriptor(uint8_t *d, uint16_t opcode, uint16_t id, uint16_t access, uint32_t timeout)
{
    Fw100Descriptor(d, opcode);
    KepPutLe16(d + 16, id);
    KepPutLe16(d + 18, access);
    // The timeout is in milliseconds: 180000 asks for three minutes. The firmware's answer has the
    // granted time, or the holder's remaining time, in these same four bytes.
    KepPutLe32(d + 20, timeout);
}

Fw100Answer CsrRead(SimDevice *device, uint16_t module, uint32_t offset, uint16_t length, uint8_t flags)
{
    uint8_t d[32];
    NvmDescriptor(d, kReadNvm, module, offset, length, flags);
    // Descriptor and buffer are given the same length here, so the two cannot disagree. The bytes
    // read come back in the answer's data.
    return Fw100CsrSend(device, d, std::vector<uint8_t>(length, 0));
}

uint16_t CsrTakeNvm(SimDevice *device)
{
    uint8_t d[32];
    // The mailbox may ask again while it still holds the NVM and gets 0 once more. Tests rely on
    // this after a new device record or a changed fault switch.
    ResourceDescriptor(d, kRequestResource, SIM_FW100_RESOURCE_NVM, 2, 180000);
    return Fw100Code(Fw100CsrSend(device, d));
}

uint16_t CsrReleaseNvm(SimDevice *device)
{
    uint8_t d[32];
    ResourceDescriptor(d, kReleaseResource, SIM_FW100_RESOURCE_NVM, 0, 0);
    return Fw100Code(Fw100CsrSend(device, d));
}

uint16_t CsrErase(SimDevice *device, uint16_t module, uint16_t size)
{
    uint8_t d[32];
    // An erase takes a whole bank from offset 0. The size counts 4 KiB sectors and must equal the
    // module's size word; for the NVM module a 1 is refused with EINVAL.
    NvmDescriptor(d, kEraseNvm, module, 0, size, 0);
    return Fw100Code(Fw100CsrSend(device, d));
}

Fw100Answer CsrWrite(SimDevice *device, uint16_t module, uint32_t offset, const std::vector<uint8_t> &data,
                     uint8_t flags)
{
    uint8_t d[32];
    // The length is cut to 16 bits, so one call can carry at most 65535 bytes. The tests send
    // module pages of 4096 bytes, and for the shadow RAM a few bytes that have to stay inside one
    // 4 KiB sector.
    NvmDescriptor(d, kUpdateNvm, module, offset, static_cast<uint16_t>(data.size()), flags);
    return Fw100CsrSend(device, d, data, true);
}

Fw100Answer CsrSimple(SimDevice *device, uint16_t opcode, uint8_t byte16 = 0, uint8_t byte18 = 0, uint8_t byte19 = 0)
{
    uint8_t d[32];
    Fw100Descriptor(d, opcode);
    // What the bytes mean depends on the opcode. For the checksum, byte 16 is 1 to check and 2 to
    // recompute. For the write activate, byte 18 = 1 commits the shadow RAM, and byte 19 names the
    // banks to switch (0x08 NVM, 0x10 option ROM, 0x20 netlist) together with the preservation
    // value.
    d[16] = byte16;
    d[18] = byte18;
    d[19] = byte19;
    return Fw100CsrSend(device, d);
}

std::vector<uint8_t> Pattern(uint32_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; i++) {
        // Seed 3 gives 3, 10, 17 and so on, modulo 256. As 7 is odd, all 256 byte values occur
        // before the sequence repeats, so a page can be mistaken neither for erased nor for zeroed
        // flash.
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}
} // namespace

TEST_F(Fw100Test, RegistersAnswerWhatBringUpReads)
{
    // A bit in the mask but not in the value has to read 0. In the NVM_GENERAL row the mask ends
    // in 0x1E1 and the value in 0xC1, so bits 0x100 and 0x20 must be clear. Bits outside the mask
    // are not tested.
    const struct {
        uint32_t offset;
        uint32_t mask;
        uint32_t value;
    } rows[] = {
        {SIM_FW100_REG_SILICON, 0xFF, 1},
        {SIM_FW100_REG_READY, 0x33B, 0x33B},
        {SIM_FW100_REG_NVM_GENERAL, 0x20001E1, 0x20000C1}, // present, 64 KiB SR, first copy, SR ready
        {SIM_FW100_REG_NVM_STATUS, 0x40, 0x40},
        {SIM_FW100_REG_PF, 0x7, 1},
        {SIM_FW100_REG_DEVICE_ID, 0xFFFF, 0x1592},
        {SIM_FW100_REG_RESET_STATUS, 0x3, 0},
        {SIM_FW100_REG_FW_STATE, 0xFF0000, 0},
        {SIM_FW100_REG_FLASH_EXPOSED, 0x8, 0},
        {SIM_FW100_CSR_ENABLE, 0x1, 1},
        {SIM_FW100_CSR_WINDOW1, 0xFFFFFFFF, SIM_FW100_CSR_FREE},
        {SIM_FW100_CSR_CONTROL, 0xE, 0},
        {0x2300F0, 0xFF, 0xFF},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(row.value, Reg(row.offset) & row.mask);
    }
    uint32_t value = 0;
    // The register space ends at 0x800000. The dword just below it still answers; from there on,
    // reads and writes alike have to report failure.
    EXPECT_TRUE(SimDeviceReadRegister(Device(), 0x7FFFFC, &value));
    for (uint32_t offset : {0x800000u, 0x800004u, 0x1000000u}) {
        SCOPED_TRACE(offset);
        EXPECT_FALSE(SimDeviceReadRegister(Device(), offset, &value));
        EXPECT_FALSE(SimDeviceWriteRegister(Device(), offset, 1));
    }
}

TEST_F(Fw100Test, CsrMailboxAnswersTheVersionAndCountsTheRoundTrip)
{
    uint8_t d[32];
    Fw100Descriptor(d, kGetVersion);
    // Bytes 8 to 11 are the sender's cookie, which has to come back untouched so that an answer
    // can be matched to its command. The four bytes differ, so a swapped order would show.
    KepPutLe32(d + 8, 0x11223344);
    Fw100Answer answer = Fw100CsrSend(Device(), d);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(SIM_FW100_CSR_ANSWER1, answer.control & 0xE);
    EXPECT_EQ(kGetVersion, KepGetLe16(answer.descriptor + 2));
    EXPECT_EQ(0u, Fw100Code(answer));
    EXPECT_EQ(0x11223344u, KepGetLe32(answer.descriptor + 8)); // cookie kept
    EXPECT_EQ(7, answer.descriptor[25]);                          // firmware major
    EXPECT_EQ(1, answer.descriptor[29]);                          // API major
    EXPECT_EQ(7, answer.descriptor[30]);                          // API minor
    EXPECT_EQ(1u, SimFwCommandCount(Device(), kGetVersion));
    // Sending the same descriptor again counts a second time. The counter is kept per opcode,
    // while the order list takes one entry per command, repeats included.
    Fw100CsrSend(Device(), d);
    EXPECT_EQ(2u, SimFwCommandCount(Device(), kGetVersion));
    EXPECT_EQ((std::vector<uint16_t>{kGetVersion, kGetVersion}), SimFwCommandOrder(Device()));
}

TEST_F(Fw100Test, CommandsWithoutAHandlerAnswerNotSupported)
{
    for (uint16_t opcode : {0x0002, 0x0C94, 0xDD10, 0xFF33, 0xFF12}) {
        SCOPED_TRACE(opcode);
        uint8_t d[32];
        Fw100Descriptor(d, opcode);
        Fw100Answer answer = Fw100CsrSend(Device(), d);
        // An opcode without a handler is answered, not met with silence: the descriptor comes back
        // with the error flag and the not-supported code. A caller can thus tell a missing command
        // from firmware that hangs, which the fw_no_answer switch produces.
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(SIM_FW_RC_NOT_SUPPORTED, Fw100Code(answer));
        EXPECT_NE(0, KepGetLe16(answer.descriptor) & SIM_FW_FLAG_ERR);
    }
    EXPECT_EQ(nullptr, SimFw100FindHandler(0x0C94));
    EXPECT_NE(nullptr, SimFw100FindHandler(kReadNvm));
}

TEST_F(Fw100Test, ResourcesAreGrantedRefusedWhileHeldElsewhereAndGivenBack)
{
    // The tools queue and the CSR mailbox count as two agents to the resource lock. What one
    // holds, the other can neither take nor release, and the same descriptor is sent over both
    // roads to show it.
    Fw100Ring tools(Device(), kSimFw100ToolsQueue);
    ASSERT_TRUE(tools.SetUpOk());
    uint8_t d[32];
    ResourceDescriptor(d, kRequestResource, SIM_FW100_RESOURCE_NVM, 2, 180000);
    Fw100Answer granted = tools.Send(d);
    ASSERT_TRUE(granted.answered);
    EXPECT_EQ(0u, Fw100Code(granted));
    EXPECT_EQ(180000u, KepGetLe32(granted.descriptor + 20));
    // The CSR road is another agent: busy, with the holder's remaining time.
    KepPlatWaitUntil(SimClockNow() + 1000000000ull);
    Fw100Answer busy = Fw100CsrSend(Device(), d);
    EXPECT_EQ(SIM_FW_RC_EBUSY, Fw100Code(busy));
    // The wait was 1000000000 ns of virtual time, one second, so 180000 - 1000 = 179000 ms should
    // remain. A difference of up to 2 ms passes.
    EXPECT_NEAR(179000.0, KepGetLe32(busy.descriptor + 20), 2.0);
    ResourceDescriptor(d, kReleaseResource, SIM_FW100_RESOURCE_NVM, 0, 0);
    EXPECT_EQ(SIM_FW_RC_EPERM, Fw100Code(Fw100CsrSend(Device(), d))); // not the holder
    // The refused release left the grant with the tools queue, which now gives it back itself. The
    // take that follows over the mailbox works only because of that.
    EXPECT_EQ(0u, Fw100Code(tools.Send(d)));
    EXPECT_EQ(0u, CsrTakeNvm(Device()));
}

TEST_F(Fw100Test, ForeignNvmOwnerHoldsUntilItsTimeRunsOutOrRefuses)
{
    ASSERT_TRUE(SetFault("nvm_owner", "25"));
    uint8_t d[32];
    ResourceDescriptor(d, kRequestResource, SIM_FW100_RESOURCE_NVM, 1, 180000);
    Fw100Answer busy = Fw100CsrSend(Device(), d);
    EXPECT_EQ(SIM_FW_RC_EBUSY, Fw100Code(busy));
    // The foreign owner's 25 is in milliseconds as well. Waiting 30000000 ns, or 30 ms, outlasts
    // it, so the same request is then granted. With "refuse" the answer is EPERM, not EBUSY, so a
    // caller that retries on busy has nothing to wait for.
    EXPECT_EQ(25u, KepGetLe32(busy.descriptor + 20));
    KepPlatWaitUntil(SimClockNow() + 30000000ull);
    EXPECT_EQ(0u, Fw100Code(Fw100CsrSend(Device(), d)));
    ASSERT_TRUE(SetFault("nvm_owner", "refuse"));
    EXPECT_EQ(SIM_FW_RC_EPERM, Fw100Code(Fw100CsrSend(Device(), d)));
}

TEST_F(Fw100Test, RingRoadAnswersInTheSlotAndPostsCompletionEvents)
{
    for (const SimFw100QueueRegisters *set : {&kSimFw100PfQueue, &kSimFw100ToolsQueue}) {
        SCOPED_TRACE(set->send.length);
        Fw100Ring ring(Device(), *set);
        ASSERT_TRUE(ring.SetUpOk());
        // Setup writes the ring's 8 entries together with the enable bit into the length register;
        // reading the same value back shows that the queue took it.
        EXPECT_EQ(8u | SIM_FW100_LENGTH_ENABLE, ring.Register(set->send.length));
        uint8_t d[32];
        Fw100Descriptor(d, kGetVersion);
        Fw100Answer version = ring.Send(d);
        ASSERT_TRUE(version.answered);
        EXPECT_EQ(0u, Fw100Code(version));
        EXPECT_EQ(7, version.descriptor[25]);
        // A read with a buffer: the data lands in the slot's DMA buffer.
        NvmDescriptor(d, kReadNvm, 0, 0, 64, 0x80);
        Fw100Answer read = ring.Send(d, std::vector<uint8_t>(64, 0));
        ASSERT_TRUE(read.answered);
        // Module 0 with flag 0x80 reads the flash at its flat address, so the answer must equal
        // what Flash reads without going through the firmware. A read posts no event, and the
        // receive ring stays empty.
        EXPECT_EQ(Flash(0, 64), read.data);
        Fw100Answer event;
        EXPECT_FALSE(ring.NextEvent(&event));
        // An erase completes with an event of its opcode on the receive ring.
        ResourceDescriptor(d, kRequestResource, SIM_FW100_RESOURCE_NVM, 2, 180000);
        ASSERT_EQ(0u, Fw100Code(ring.Send(d)));
        NvmDescriptor(d, kEraseNvm, SIM_FW100_SR_NETLIST_MODULE, 0, SIM_FW100_NETLIST_SIZE, 0);
        // The answer in the send slot is one half of an erase; the other is the event on the
        // receive ring that reports its completion. The event repeats the opcode in bytes 2 and 3
        // and the module in bytes 20 and 21, which tells a waiter whose it is.
        EXPECT_EQ(0u, Fw100Code(ring.Send(d)));
        ASSERT_TRUE(ring.NextEvent(&event));
        EXPECT_EQ(kEraseNvm, KepGetLe16(event.descriptor + 2));
        EXPECT_EQ(0u, Fw100Code(event));
        EXPECT_EQ(SIM_FW100_SR_NETLIST_MODULE, KepGetLe16(event.descriptor + 20));
        EXPECT_FALSE(ring.NextEvent(&event));
        // Given back so that the next pass of the loop, on the other queue, finds the NVM free.
        ResourceDescriptor(d, kReleaseResource, SIM_FW100_RESOURCE_NVM, 0, 0);
        EXPECT_EQ(0u, Fw100Code(ring.Send(d)));
    }
}

TEST_F(Fw100Test, CapabilitiesListTheElementsAndThePendingUpdate)
{
    Fw100Ring ring(Device(), kSimFw100ToolsQueue);
    uint8_t d[32];
    Fw100Descriptor(d, kDeviceCaps);
    Fw100Answer caps = ring.Send(d, std::vector<uint8_t>(4096, 0));
    ASSERT_EQ(0u, Fw100Code(caps));
    uint32_t count = KepGetLe32(caps.descriptor + 20);
    ASSERT_GT(count, 5u);
    // Bytes 20 to 23 of the answer's descriptor hold the number of elements, each 32 bytes long
    // with its id in the first two. The search stops at that number and not at the buffer's end,
    // so the zeros behind the list cannot match. -1 means the id is not there.
    auto find = [&](const Fw100Answer &answer, uint16_t id) {
        for (uint32_t i = 0; i < KepGetLe32(answer.descriptor + 20); i++) {
            if (KepGetLe16(answer.data.data() + 32 * i) == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_GE(find(caps, 72), 0);
    EXPECT_LT(find(caps, 73), 0);
    int restrict = find(caps, 119);
    ASSERT_GE(restrict, 0);
    EXPECT_EQ(1u, KepGetLe32(caps.data.data() + 32 * restrict + 4));
    int security = find(caps, 128);
    ASSERT_GE(security, 0);
    EXPECT_EQ(0x8u, KepGetLe32(caps.data.data() + 32 * security + 4) & 0x8u);
    // A buffer too small for the list is refused with the size it needs.
    Fw100Answer small = ring.Send(d, std::vector<uint8_t>(64, 0));
    // 64 bytes hold two elements and the list has more than five. The refusal still tells the size
    // needed, count * 32 bytes, so a caller can come back with a buffer that is large enough.
    EXPECT_NE(0u, Fw100Code(small));
    EXPECT_EQ(count * 32, KepGetLe16(small.descriptor + 4));
    // After a write activate of the NVM the pending element stands in.
    Fw100Answer activate = CsrSimple(Device(), kWriteActivate, 0, 0, 0x08);
    ASSERT_EQ(0u, Fw100Code(activate));
    EXPECT_EQ(1, activate.descriptor[19] & 1); // EMP reset enabled
    // The same query now answers otherwise: element 73 takes the place of 72. The activation came
    // over the mailbox and the tools queue sees it, so the pending state belongs to the device and
    // not to one road.
    caps = ring.Send(d, std::vector<uint8_t>(4096, 0));
    EXPECT_GE(find(caps, 73), 0);
    EXPECT_LT(find(caps, 72), 0);
}

TEST_F(Fw100Test, NewAdapterStartsFromAValidSyntheticFlash)
{
    EXPECT_EQ(0x1000000u, SimHostCurrent().adapters.at(0).nvmSize);
    std::vector<uint8_t> first = Flash(0, 2), second = Flash(SIM_FW100_SR_COPY_SIZE, 2);
    // The top two bits of a shadow RAM copy's first byte must be 01 for the copy to count as
    // valid. On a new adapter the first copy has them and the second does not, so there is no
    // doubt which one is current.
    EXPECT_EQ(0x40, first[0] & 0xC0);
    EXPECT_NE(0x40, second[0] & 0xC0);
    Fw100Answer checksum = CsrSimple(Device(), kChecksum, 1);
    ASSERT_EQ(0u, Fw100Code(checksum));
    EXPECT_EQ(0xBABAu, KepGetLe16(checksum.descriptor + 18));
    const struct {
        uint32_t word;
        uint16_t value;
    } words[] = {{SIM_FW100_SR_NVM_VERSION, SIM_FW100_NVM_VERSION},
                 {SIM_FW100_SR_ETRACK_LOW, SIM_FW100_ETRACK & 0xFFFF},
                 {SIM_FW100_SR_ETRACK_HIGH, SIM_FW100_ETRACK >> 16},
                 {SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_POINTER},
                 {SIM_FW100_SR_NVM_MODULE + 1, SIM_FW100_NVM_SIZE},
                 {SIM_FW100_SR_OROM_MODULE, SIM_FW100_OROM_POINTER},
                 {SIM_FW100_SR_NETLIST_MODULE + 1, SIM_FW100_NETLIST_SIZE}};
    for (const auto &row : words) {
        SCOPED_TRACE(row.word);
        // The shadow RAM constants count 16-bit words and the read command counts bytes, hence the
        // 2 * here and in the reads below.
        Fw100Answer word = CsrRead(Device(), 0, 2 * row.word, 2, 1);
        ASSERT_EQ(0u, Fw100Code(word));
        EXPECT_EQ(row.value, KepGetLe16(word.data.data()));
    }
    // The PBA: TLV 0x16 of the PFA, characters high byte first.
    uint16_t pfa = KepGetLe16(CsrRead(Device(), 0, 2 * SIM_FW100_SR_PFA_POINTER, 2, 1).data.data());
    // pfa is a word index. The word there is the area's length, so the first TLV starts one word
    // on, with its type, its length and then its data. The text begins at byte 6, past type,
    // length and one more data word. A word of 0x4142 reads "AB".
    std::vector<uint8_t> tlv = CsrRead(Device(), 0, 2u * (pfa + 1), 16, 1).data;
    EXPECT_EQ(SIM_FW100_TLV_PBA, KepGetLe16(tlv.data()));
    std::string pba;
    for (uint32_t i = 0; i < 5; i++) {
        uint16_t word = KepGetLe16(tlv.data() + 6 + 2 * i);
        pba += static_cast<char>(word >> 8);
        pba += static_cast<char>(word & 0xFF);
    }
    EXPECT_EQ(SIM_FW100_PBA, pba);
    // Module reads address the active bank: the NVM bank's embedded SR copy.
    Fw100Answer etrack = CsrRead(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_BANK_SR_COPY + 90, 4, 1);
    EXPECT_EQ(SIM_FW100_ETRACK, KepGetLe16(etrack.data.data()) | uint32_t(KepGetLe16(etrack.data.data() + 2)) << 16);
}

TEST_F(Fw100Test, ReadsPastTheFlashOrAcrossASectorFailSoTheSizeCanBeBisected)
{
    // In the sector row, 0xFF0 + 0x20 = 0x1010 passes 0x1000. The module rows show a bank of
    // 0x200000 bytes: 0x1000 bytes at 0x1FF000 just fit, one byte at 0x200000 does not. Two bytes
    // at 0xFFFFFF fail although the first of them exists.
    const struct {
        uint16_t module;
        uint32_t offset;
        uint16_t length;
        uint8_t flags;
        uint16_t code;
    } rows[] = {
        {0, 0xFFFFFF, 1, 0x80, 0},
        {0, 0xFFF000, 0x1000, 0x80, 0},
        {0, 0xFF0, 0x20, 0x80, SIM_FW_RC_EINVAL},  // across 4 KiB
        {0, 0xFFFE, 2, 0, 0},                      // last shadow RAM word
        {0, 0x10000, 2, 0, 0},                     // beyond the shadow RAM: the flash
        {0, 0xFFFFFF, 2, 0, SIM_FW_RC_EINVAL},     // beyond the flash
        {SIM_FW100_SR_NVM_MODULE, 0x1FF000, 0x1000, 0, 0},
        {SIM_FW100_SR_NVM_MODULE, 0x200000, 1, 0, SIM_FW_RC_EINVAL},
        {0x48, 0, 2, 0, SIM_FW_RC_ENOENT},
        {SIM_FW100_TLV_MIN_SREV, 0, 12, 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.offset);
        SCOPED_TRACE(row.module);
        EXPECT_EQ(row.code, Fw100Code(CsrRead(Device(), row.module, row.offset, row.length, row.flags)));
    }
    // low is an offset that reads; high is one that fails, or at the start the upper limit, which
    // is itself never read. Halving 0x1000000 down to 1 takes 24 reads. On this flash none of them
    // fails, so high stays where it is and low climbs to 0xFFFFFF.
    uint32_t low = 0, high = 0x1000000;
    while (high - low > 1) {
        uint32_t middle = (low + high) / 2;
        (Fw100Code(CsrRead(Device(), 0, middle, 1, 0x80)) == 0 ? low : high) = middle;
    }
    EXPECT_EQ(0x1000000u, high);
}

TEST(Fw100Flash, AnEightMegabyteFlashEndsWhereTheBisectionFindsIt)
{
    TempSimHost host(std::string(kHost) + "nvm_size = 0x800000\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    EXPECT_EQ(0u, Fw100Code(CsrRead(device, 0, 0x7FFFFF, 1, 0x80)));
    EXPECT_EQ(SIM_FW_RC_EINVAL, Fw100Code(CsrRead(device, 0, 0x800000, 1, 0x80)));
    // The first middle is 0x800000, which already fails and becomes high. The 23 steps after it
    // raise low to 0x7FFFFF, the last byte that reads.
    uint32_t low = 0, high = 0x1000000;
    while (high - low > 1) {
        uint32_t middle = (low + high) / 2;
        (Fw100Code(CsrRead(device, 0, middle, 1, 0x80)) == 0 ? low : high) = middle;
    }
    EXPECT_EQ(0x800000u, high);
    SimClockUseVirtual(false);
}

TEST_F(Fw100Test, ShadowRamWritesRefuseReadOnlyWordsAndReachFlashOnlyOnCommit)
{
    ASSERT_EQ(0u, CsrTakeNvm(Device()));
    for (uint32_t word : {0x04u, 0x16u, 0x40u, 0x42u, 0x44u, 0x4Eu, 0x132u}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(SIM_FW_RC_EPERM, Fw100Code(CsrWrite(Device(), 0, 2 * word, {1, 0}, 1)));
        // These four bytes start one word earlier, so the protected word is the second one
        // written. One protected word is enough to refuse the whole command. For word 0x42 the two
        // writes start at bytes 0x84 and 0x82.
        EXPECT_EQ(SIM_FW_RC_EPERM, Fw100Code(CsrWrite(Device(), 0, 2 * word - 2, {1, 0, 2, 0}, 1)));
    }
    EXPECT_EQ(0u, Fw100Code(CsrWrite(Device(), 0, 2 * 0x43, {0, 2}, 1))); // a size word may change
    EXPECT_EQ(SIM_FW_RC_EINVAL, Fw100Code(CsrWrite(Device(), 0, 0xFFE, {1, 2, 3, 4}, 1))); // two sectors
    ASSERT_EQ(0u, Fw100Code(CsrWrite(Device(), 0, 0x200, {0x34, 0x12}, 1)));
    EXPECT_EQ(0x1234u, KepGetLe16(CsrRead(Device(), 0, 0x200, 2, 1).data.data()));
    // The write has changed the running shadow RAM alone: the flash still holds zeros there, and
    // the sum is no longer 0xBABA until the checksum is recomputed.
    EXPECT_EQ((std::vector<uint8_t>{0, 0}), Flash(0x200, 2));
    EXPECT_NE(0xBABAu, KepGetLe16(CsrSimple(Device(), kChecksum, 1).descriptor + 18));
    // The running shadow RAM outlives the process's device record.
    SimDeviceReset();
    EXPECT_EQ(0x1234u, KepGetLe16(CsrRead(Device(), 0, 0x200, 2, 1).data.data()));
    ASSERT_EQ(0u, CsrTakeNvm(Device()));
    // The checksum is recomputed before the commit so that what goes to the flash adds up to
    // 0xBABA. The activate with byte 18 = 1 then writes it out, and the flash shows 0x34, 0x12,
    // the low byte of 0x1234 first.
    ASSERT_EQ(0u, Fw100Code(CsrSimple(Device(), kChecksum, 2)));
    EXPECT_EQ(0xBABAu, KepGetLe16(CsrSimple(Device(), kChecksum, 1).descriptor + 18));
    ASSERT_EQ(0u, Fw100Code(CsrSimple(Device(), kWriteActivate, 0, 0x01, 0x00)));
    EXPECT_EQ((std::vector<uint8_t>{0x34, 0x12}), Flash(0x200, 2));
}

TEST_F(Fw100Test, ModuleWritesLandOnlyAfterTheEraseAndBanksSwitchOnlyAtTheEmpReset)
{
    std::vector<uint8_t> page = Pattern(4096, 3);
    std::vector<uint8_t> before = Flash(kNvmBank2, 4096);
    // Without the NVM lock, and before the erase, the flash takes nothing.
    EXPECT_EQ(SIM_FW_RC_EACCES, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
    ASSERT_EQ(0u, CsrTakeNvm(Device()));
    EXPECT_EQ(SIM_FW_RC_EIO, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0, page, 0)));
    EXPECT_EQ(before, Flash(kNvmBank2, 4096));
    EXPECT_EQ(SIM_FW_RC_EINVAL, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, 1)); // wrong size word
    // Erase, then write the inactive (second) bank; the last page announces the reset level.
    Fw100Answer erase;
    {
        // Built by hand because CsrErase returns the code alone, and here the control register of
        // the answer is needed too.
        uint8_t d[32];
        NvmDescriptor(d, kEraseNvm, SIM_FW100_SR_NVM_MODULE, 0, SIM_FW100_NVM_SIZE, 0);
        erase = Fw100CsrSend(Device(), d);
    }
    ASSERT_EQ(0u, Fw100Code(erase));
    EXPECT_EQ(SIM_FW100_CSR_ANSWER2, erase.control & SIM_FW100_CSR_ANSWER2); // a long operation
    // 0x1FFFF0 + 16 = 0x200000, so these are the bank's last bytes and the erase has reached its
    // end.
    EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), Flash(kNvmBank2 + 0x1FFFF0, 16));
    ASSERT_EQ(0u, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0, page, 0)));
    Fw100Answer last = CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0x1000, page, 1);
    ASSERT_EQ(0u, Fw100Code(last));
    EXPECT_EQ(2, last.descriptor[19] & 3); // EMP reset
    // The answer repeats offset, module and length as they were sent, so it can be checked against
    // the piece it belongs to.
    EXPECT_EQ(0x1000u, KepGetLe16(last.descriptor + 16));
    EXPECT_EQ(SIM_FW100_SR_NVM_MODULE, KepGetLe16(last.descriptor + 20));
    EXPECT_EQ(4096u, KepGetLe16(last.descriptor + 22));
    EXPECT_EQ(page, Flash(kNvmBank2, 4096));
    // Reads still see the active first bank; activation is pending across a device reset.
    EXPECT_EQ(Flash(kNvmBank1, 64), CsrRead(Device(), SIM_FW100_SR_NVM_MODULE, 0, 64, 0).data);
    ASSERT_EQ(0u, Fw100Code(CsrSimple(Device(), kWriteActivate, 0, 0, 0x08)));
    SimDeviceReset();
    EXPECT_EQ(Flash(kNvmBank1, 64), CsrRead(Device(), SIM_FW100_SR_NVM_MODULE, 0, 64, 0).data);
    EXPECT_EQ(0x20u, SimFw100Of(Device())->pendingBanks);
    // The EMP reset: the reset status shows busy, then the second bank is active.
    Fw100Answer reset = CsrSimple(Device(), kEmpReset);
    EXPECT_EQ(0u, reset.control & 0xE); // the reset clears the mailbox
    EXPECT_EQ(SIM_FW100_CSR_FREE, Reg(SIM_FW100_CSR_WINDOW1));
    EXPECT_EQ(1u, Reg(SIM_FW100_REG_RESET_STATUS) & 3);
    EXPECT_EQ(0u, Reg(SIM_FW100_CSR_ENABLE) & 1);
    // By the fifth read of the reset status the reset is over: one above, three here, one below.
    // The CSR enable bit is back by then as well, and without it the mailbox reads that follow
    // could not be made.
    for (int i = 0; i < 3; i++) {
        Reg(SIM_FW100_REG_RESET_STATUS);
    }
    EXPECT_EQ(0u, Reg(SIM_FW100_REG_RESET_STATUS) & 3);
    EXPECT_EQ(1u, Reg(SIM_FW100_CSR_ENABLE) & 1);
    EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + 64),
              CsrRead(Device(), SIM_FW100_SR_NVM_MODULE, 0, 64, 0).data);
    // 0x60 is 0x40, the copy is valid, plus 0x20, the bit that stood in pendingBanks before the
    // reset. The switch of banks is thus recorded in the flash itself, and the checksum has to be
    // right with it.
    EXPECT_EQ(0x60, Flash(0, 1)[0] & 0xE0); // valid, NVM second bank
    EXPECT_EQ(0xBABAu, KepGetLe16(CsrSimple(Device(), kChecksum, 1).descriptor + 18));
    SimDeviceReset();
    EXPECT_EQ(0u, SimFw100Of(Device())->pendingBanks);
    // The old first bank is now the inactive one: it takes writes only after an erase.
    ASSERT_EQ(0u, CsrTakeNvm(Device()));
    EXPECT_EQ(SIM_FW_RC_EIO, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0, page, 0)));
}

TEST_F(Fw100Test, CommandRoadFaultSwitches)
{
    uint8_t version[32];
    Fw100Descriptor(version, kGetVersion);
    {
        SCOPED_TRACE("busy twice");
        // The number is a countdown of commands: with 2, two are answered busy and the third goes
        // through. Turning the switch off at the end keeps it out of the next block.
        ASSERT_TRUE(SetFault("fw_busy", "2"));
        EXPECT_EQ(SIM_FW_RC_EBUSY, Fw100Code(Fw100CsrSend(Device(), version)));
        EXPECT_EQ(SIM_FW_RC_EBUSY, Fw100Code(Fw100CsrSend(Device(), version)));
        EXPECT_EQ(0u, Fw100Code(Fw100CsrSend(Device(), version)));
        ASSERT_TRUE(SetFault("fw_busy", "off"));
    }
    {
        SCOPED_TRACE("busy for one opcode only");
        ASSERT_TRUE(SetFault("fw_busy", "always"));
        // 0x0008 is the resource request, so the version command passes while CsrTakeNvm gets
        // busy, although fw_busy is on for good. Both switches are turned off again, or the filter
        // would stay in force for the blocks below.
        ASSERT_TRUE(SetFault("fw_fault_opcode", "0x0008"));
        EXPECT_EQ(0u, Fw100Code(Fw100CsrSend(Device(), version)));
        EXPECT_EQ(SIM_FW_RC_EBUSY, CsrTakeNvm(Device()));
        ASSERT_TRUE(SetFault("fw_busy", "off"));
        ASSERT_TRUE(SetFault("fw_fault_opcode", "off"));
    }
    {
        SCOPED_TRACE("no answer");
        ASSERT_TRUE(SetFault("fw_no_answer", "1"));
        Fw100Answer lost = Fw100CsrSend(Device(), version);
        EXPECT_FALSE(lost.answered);
        // The mailbox stays in its pending state, which is what a caller polling for the answer
        // would see. The count is shared by the roads: the mailbox has used up the 1, so the
        // ring's command below is answered.
        EXPECT_EQ(SIM_FW100_CSR_PENDING, lost.control & 0xE);
        Fw100Ring ring(Device(), kSimFw100ToolsQueue);
        EXPECT_TRUE(ring.Send(version).answered); // the count ran out
        ASSERT_TRUE(SetFault("fw_no_answer", "always"));
        Fw100Ring again(Device(), kSimFw100ToolsQueue);
        EXPECT_FALSE(again.Send(version).answered);
        // Silence is not a critical error: the critical bit in the send queue's length register
        // must stay clear here, unlike in the next block.
        EXPECT_EQ(0u, again.Register(kSimFw100ToolsQueue.send.length) & SIM_FW100_LENGTH_CRITICAL);
        ASSERT_TRUE(SetFault("fw_no_answer", "off"));
    }
    {
        SCOPED_TRACE("critical error");
        ASSERT_TRUE(SetFault("fw_critical", "1"));
        Fw100Ring ring(Device(), kSimFw100PfQueue);
        EXPECT_FALSE(ring.Send(version).answered);
        // A critical error loses the command and sets the critical bit in the length register.
        // Setting the ring up again, here by constructing another Fw100Ring, clears the bit, and
        // since the switch counted only one command the next is answered.
        EXPECT_NE(0u, ring.Register(kSimFw100PfQueue.send.length) & SIM_FW100_LENGTH_CRITICAL);
        Fw100Ring fresh(Device(), kSimFw100PfQueue); // programming the ring again clears it
        EXPECT_EQ(0u, fresh.Register(kSimFw100PfQueue.send.length) & SIM_FW100_LENGTH_CRITICAL);
        EXPECT_TRUE(fresh.Send(version).answered);
    }
}

TEST_F(Fw100Test, StaleAndForeignOwnersOfTheToolsQueueAndTheMailbox)
{
    ASSERT_TRUE(SetFault("csr_owner", "foreign"));
    // The owner's marker is the upper half of the window register and lies from 1 to 0xFFFE. A
    // takeover writes its own marker to the same place: 0x4B500000 carries 0x4B50.
    uint32_t marker = Reg(SIM_FW100_CSR_WINDOW1) >> 16;
    EXPECT_TRUE(marker >= 1 && marker <= 0xFFFE);
    EXPECT_EQ(0u, Reg(SIM_FW100_CSR_STAMP)); // a zero stamp: busy
    ASSERT_TRUE(SetFault("csr_owner", "stale"));
    uint32_t now = static_cast<uint32_t>(KepPlatGetWallTime());
    // This passes when the stamp lies more than 205 behind now, since now - stamp + 5 has to
    // exceed 210. The subtraction is in unsigned 32 bits, so it still gives the distance when the
    // time value has wrapped past zero.
    EXPECT_GT(static_cast<uint32_t>(now - Reg(SIM_FW100_CSR_STAMP) + 5), 210u);
    // Taking the mailbox over shows the new owner's marker.
    ASSERT_TRUE(SimDeviceWriteRegister(Device(), SIM_FW100_CSR_WINDOW1, 0x4B500000));
    ASSERT_TRUE(SimDeviceWriteRegister(Device(), SIM_FW100_CSR_STAMP, now));
    EXPECT_EQ(0x4B500000u, Reg(SIM_FW100_CSR_WINDOW1));
    EXPECT_EQ(now, Reg(SIM_FW100_CSR_STAMP));
    ASSERT_TRUE(SetFault("tools_queue_owner", "foreign"));
    EXPECT_NE(0u, Reg(kSimFw100ToolsQueue.send.length) & 0xF0000000u);
    EXPECT_NE(0u, Reg(kSimFw100ToolsQueue.send.baseLow));
    // Setting up a queue that someone else holds fails because the base address written does not
    // read back. The base is still nonzero after the failed try, and the PF queue can be set up as
    // before.
    EXPECT_FALSE(Fw100Ring(Device(), kSimFw100ToolsQueue).SetUpOk()); // the base does not echo
    EXPECT_NE(0u, Reg(kSimFw100ToolsQueue.send.baseLow));
    EXPECT_TRUE(Fw100Ring(Device(), kSimFw100PfQueue).SetUpOk());
}

TEST_F(Fw100Test, WriteRoadFaultSwitches)
{
    std::vector<uint8_t> page = Pattern(4096, 9);
    {
        SCOPED_TRACE("the first erase fails");
        ASSERT_TRUE(SetFault("erase_fail", "1"));
        ASSERT_EQ(0u, CsrTakeNvm(Device()));
        // Kept to show that the failing erase leaves the bank as it was. The switch counts erases:
        // with 1 the first fails and the next one goes through.
        std::vector<uint8_t> before = Flash(kNvmBank2, 16);
        EXPECT_EQ(SIM_FW_RC_EIO, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
        EXPECT_EQ(before, Flash(kNvmBank2, 16));
        EXPECT_EQ(0u, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
        ASSERT_TRUE(SetFault("erase_fail", "off"));
    }
    {
        SCOPED_TRACE("the second write fails");
        // Here 2 means the second write, not two writes as with fw_busy: the pages at 0 and 0x2000
        // land, while the one at 0x1000 fails and stays 0xFF. A failed write does not close the
        // erased bank to later ones.
        ASSERT_TRUE(SetFault("write_fail", "2"));
        ASSERT_EQ(0u, CsrTakeNvm(Device()));
        ASSERT_EQ(0u, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
        EXPECT_EQ(0u, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0, page, 0)));
        EXPECT_EQ(SIM_FW_RC_EIO, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0x1000, page, 0)));
        EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), Flash(kNvmBank2 + 0x1000, 16));
        EXPECT_EQ(0u, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, 0x2000, page, 0)));
        ASSERT_TRUE(SetFault("write_fail", "off"));
    }
    {
        SCOPED_TRACE("no completion event");
        ASSERT_TRUE(SetFault("no_completion_event", "always"));
        // The firmware keeps the CSR road's grant for the whole host, across
        // the reload: that agent gives it back before the tools queue asks.
        ASSERT_EQ(0u, CsrReleaseNvm(Device()));
        Fw100Ring ring(Device(), kSimFw100ToolsQueue);
        uint8_t d[32];
        ResourceDescriptor(d, kRequestResource, SIM_FW100_RESOURCE_NVM, 2, 180000);
        ASSERT_EQ(0u, Fw100Code(ring.Send(d)));
        NvmDescriptor(d, kEraseNvm, SIM_FW100_SR_OROM_MODULE, 0, SIM_FW100_OROM_SIZE, 0);
        // The erase itself succeeds and only its event is missing, so a caller that waits for the
        // event needs a time limit of its own.
        EXPECT_EQ(0u, Fw100Code(ring.Send(d)));
        Fw100Answer event;
        EXPECT_FALSE(ring.NextEvent(&event));
        ResourceDescriptor(d, kReleaseResource, SIM_FW100_RESOURCE_NVM, 0, 0);
        EXPECT_EQ(0u, Fw100Code(ring.Send(d)));
        ASSERT_TRUE(SetFault("no_completion_event", "off"));
    }
    {
        SCOPED_TRACE("power cut after the first write");
        ASSERT_TRUE(SetFault("power_cut_write", "1"));
        ASSERT_EQ(0u, CsrTakeNvm(Device()));
        ASSERT_EQ(0u, CsrErase(Device(), SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_NETLIST_SIZE));
        // The page is in the flash although the writer got no answer, so a missing answer does not
        // mean that nothing was written. After the cut the adapter is silent on the other road
        // too.
        Fw100Answer cut = CsrWrite(Device(), SIM_FW100_SR_NETLIST_MODULE, 0, page, 0);
        EXPECT_FALSE(cut.answered);
        uint8_t version[32];
        Fw100Descriptor(version, kGetVersion);
        EXPECT_FALSE(Fw100Ring(Device(), kSimFw100ToolsQueue).Send(version).answered);
        const uint32_t netlistBank2 = 0x6A0000;
        EXPECT_EQ(page, Flash(netlistBank2, 4096)); // the flash keeps what landed
    }
    {
        SCOPED_TRACE("power cut during the first erase");
        // After this the adapter answers again, as the take below needs. The flash contents carry
        // over from the block above.
        ASSERT_TRUE(SetFault("power_cut_write", "off"));
        ASSERT_TRUE(SetFault("power_cut_erase", "1"));
        ASSERT_EQ(0u, CsrTakeNvm(Device()));
        const uint32_t netlistBank2 = 0x6A0000;
        ASSERT_EQ(page, Flash(netlistBank2, 4096)); // what the power cut above left
        // The bank's start plus its size in sectors times 0x1000, less one sector. The first
        // sector must hold the old page and not 0xFF, because on a blank bank the check after the
        // cut would prove nothing.
        const uint32_t lastSector = netlistBank2 + SIM_FW100_NETLIST_SIZE * 0x1000u - 0x1000u;
        const std::vector<uint8_t> lastBefore = Flash(lastSector, 4096);
        uint8_t erase[32];
        NvmDescriptor(erase, kEraseNvm, SIM_FW100_SR_NETLIST_MODULE, 0, SIM_FW100_NETLIST_SIZE, 0);
        // Sent directly and not through CsrErase, as the point is whether an answer came, and
        // CsrErase gives back only the code.
        EXPECT_FALSE(Fw100CsrSend(Device(), erase).answered);
        uint8_t version[32];
        Fw100Descriptor(version, kGetVersion);
        EXPECT_FALSE(Fw100Ring(Device(), kSimFw100ToolsQueue).Send(version).answered);
        // The power cut came during the erase: the bank's first half is
        // erased, its last sector is as it was.
        EXPECT_EQ(std::vector<uint8_t>(4096, 0xFF), Flash(netlistBank2, 4096));
        EXPECT_EQ(lastBefore, Flash(lastSector, 4096));
    }
}

TEST(Fw100Description, FlashSizeOfA100gAdapter)
{
    const struct {
        const char *line;
        bool good;
        uint32_t size;
    } rows[] = {{"", true, 0x1000000}, {"nvm_size = 0x800000\n", true, 0x800000}, {"nvm_size = 0x10000\n", false, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        SimHost host;
        std::string error;
        bool parsed = SimHostParseDescription(
            std::string("[adapter port0]\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n") +
                row.line,
            &host, &error);
        EXPECT_EQ(row.good, parsed) << error;
        if (parsed) {
            // Looked at only after a successful parse, since at(0) throws on an empty list.
            // Without a size line the adapter gets 16 MiB; the row with 0x10000 is refused, so its
            // size of 0 is not compared.
            EXPECT_EQ(row.size, host.adapters.at(0).nvmSize);
        }
    }
}

TEST(Fw100Description, FirmwareFaultSwitchesAreChecked)
{
    SimHost host;
    std::string error;
    // Two adapters, because a switch is checked against the adapter named before the dot: fast is
    // of the 100g family, while old is not and is refused fw_busy.
    ASSERT_TRUE(SimHostParseDescription("[adapter fast]\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\n"
                                        "family = 100g\n"
                                        "[adapter old]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n",
                                        &host, &error))
        << error;
    // Counts take a positive number, and those tried with it also take always; write_fail, which
    // picks one write by its number, refuses it. An opcode has 16 bits, so 0x10000 is just too
    // large.
    const struct {
        const char *name;
        const char *value;
        bool good;
    } rows[] = {
        {"fast.fw_busy", "3", true},           {"fast.fw_busy", "always", true},
        {"fast.fw_busy", "0", false},          {"fast.fw_busy", "x", false},
        {"fast.fw_no_answer", "1", true},      {"fast.fw_critical", "always", true},
        {"fast.fw_fault_opcode", "0x0701", true}, {"fast.fw_fault_opcode", "0x10000", false},
        {"fast.csr_owner", "stale", true},     {"fast.csr_owner", "foreign", true},
        {"fast.csr_owner", "mine", false},     {"fast.tools_queue_owner", "foreign", true},
        {"fast.nvm_owner", "25", true},        {"fast.nvm_owner", "refuse", true},
        {"fast.nvm_owner", "0", false},        {"fast.erase_fail", "2", true},
        {"fast.write_fail", "always", false},  {"fast.no_completion_event", "always", true},
        {"fast.power_cut_write", "7", true},   {"old.fw_busy", "3", false},
        {"fast.power_cut_erase", "1", true},   {"fast.power_cut_erase", "0", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        EXPECT_EQ(row.good, SimHostCheckFault(host, row.name, row.value, &error)) << error;
    }
}

TEST_F(Fw100Test, AfterTheEmpResetTheShadowRamComesFromTheNewNvmBank)
{
    // Rounded up to whole pages that reach to the end of the shadow RAM copy inside the bank, the
    // part this test changes. Only these pages are written; the rest of the new bank stays erased.
    const uint32_t pages = (SIM_FW100_BANK_SR_COPY + SIM_FW100_SR_COPY_SIZE + 4095) / 4096;
    std::vector<uint8_t> image = Flash(kNvmBank1, pages * 4096);
    const uint32_t newEtrack = 0x8002C0DE;
    // 0x8002C0DE is stored as 0xC0DE in the low word and 0x8002 in the high one. The image's
    // checksum word is left alone, yet the check after the reset has to find 0xBABA.
    KepPutLe16(image.data() + SIM_FW100_BANK_SR_COPY + 2 * SIM_FW100_SR_ETRACK_LOW, newEtrack & 0xFFFF);
    KepPutLe16(image.data() + SIM_FW100_BANK_SR_COPY + 2 * SIM_FW100_SR_ETRACK_HIGH, newEtrack >> 16);
    ASSERT_EQ(0u, CsrTakeNvm(Device()));
    ASSERT_EQ(0u, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
    for (uint32_t page = 0; page < pages; page++) {
        std::vector<uint8_t> data(image.begin() + page * 4096, image.begin() + (page + 1) * 4096);
        // The comparison becomes the flags byte: 1 for the last page, 0 for those before it.
        ASSERT_EQ(0u, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, page * 4096, data, page + 1 == pages)));
    }
    auto etrack = [&]() {
        std::vector<uint8_t> words = CsrRead(Device(), 0, 2 * SIM_FW100_SR_ETRACK_LOW, 4, 1).data;
        return KepGetLe16(words.data()) | uint32_t(KepGetLe16(words.data() + 2)) << 16;
    };
    ASSERT_EQ(0u, Fw100Code(CsrSimple(Device(), kWriteActivate, 0, 0, 0x08)));
    // The activation alone changes nothing that runs. The new number appears once the EMP reset
    // has loaded the shadow RAM from the new bank.
    EXPECT_EQ(SIM_FW100_ETRACK, etrack());
    CsrSimple(Device(), kEmpReset);
    EXPECT_EQ(newEtrack, etrack());
    uint16_t control = KepGetLe16(CsrRead(Device(), 0, 0, 2, 1).data.data());
    EXPECT_EQ(0x60, control & 0xE0);
    EXPECT_EQ(SIM_FW100_NVM_POINTER, KepGetLe16(CsrRead(Device(), 0, 2 * SIM_FW100_SR_NVM_MODULE, 2, 1).data.data()));
    EXPECT_EQ(0xBABAu, KepGetLe16(CsrSimple(Device(), kChecksum, 1).descriptor + 18));
    // A fresh process (device record) starts from the same flash.
    SimDeviceReset();
    EXPECT_EQ(newEtrack, etrack());
}

TEST(Fw100Tables, CommandTableAndFaultSwitchRows)
{
    // Checks by index pin down the table's layout: a row put in before one of them shifts the
    // later ones and fails these lines, whereas the FindHandler checks hold wherever a row stands.
    // A new command also raises the count.
    EXPECT_EQ(125u, kSimFw100CommandCount);
    EXPECT_EQ(kGetVersion, kSimFw100Commands[0].opcode);
    EXPECT_EQ(SimFw100GetVersion, kSimFw100Commands[0].handler);
    EXPECT_EQ(0x0108, kSimFw100Commands[8].opcode);
    EXPECT_EQ(SimFw100GetLinkTopo, kSimFw100Commands[13].handler);
    EXPECT_EQ(0x06EA, kSimFw100Commands[20].opcode);
    EXPECT_EQ(SimFw100ReadMdio, kSimFw100Commands[17].handler);
    EXPECT_EQ(SimFw100ExternalPhyControl, SimFw100FindHandler(0x0622));
    EXPECT_EQ(SimFw100ProgramTopologyDeviceNvm, kSimFw100Commands[25].handler);
    EXPECT_EQ(SimFw100ReadTopologyDeviceNvm, SimFw100FindHandler(0x06F3));
    EXPECT_EQ(SimFw100GetGpio, SimFw100FindHandler(0x06ED));
    EXPECT_EQ(SimFw100SffEeprom, SimFw100FindHandler(0x06EE));
    EXPECT_EQ(SimFw100SetPortOption, SimFw100FindHandler(0x06EB));
    EXPECT_EQ(kReadNvm, kSimFw100Commands[27].opcode);
    EXPECT_EQ(SimFw100ReadNvm, SimFw100FindHandler(kReadNvm));
    EXPECT_EQ(0x0704, kSimFw100Commands[30].opcode);
    EXPECT_EQ(SimFw100WriteNvmConfig, SimFw100FindHandler(0x0705));
    EXPECT_EQ(0x070A, kSimFw100Commands[36].opcode);
    EXPECT_EQ(SimFw100PassComponentTable, SimFw100FindHandler(0x070B));
    EXPECT_EQ(0x070C, kSimFw100Commands[38].opcode);
    EXPECT_EQ(0x0C40, kSimFw100Commands[39].opcode);
    EXPECT_EQ(SimFw100UploadSection, SimFw100FindHandler(0x0C41));
    EXPECT_EQ(SimFw100UpdatePackage, kSimFw100Commands[41].handler);
    EXPECT_EQ(SimFw100GetPackageInfoList, kSimFw100Commands[42].handler);
    EXPECT_EQ(0x0C93, kSimFw100Commands[43].opcode);
    EXPECT_EQ(SimFw100GetSwitchConfig, SimFw100FindHandler(0x0200));
    EXPECT_EQ(SimFw100SetPhyConfig, SimFw100FindHandler(0x0601));
    EXPECT_EQ(SimFw100RestartAutoneg, SimFw100FindHandler(0x0605));
    EXPECT_EQ(SimFw100AllocResource, SimFw100FindHandler(0x0208));
    EXPECT_EQ(SimFw100FreeVsi, SimFw100FindHandler(0x0213));
    EXPECT_EQ(SimFw100RemoveSwitchRules, SimFw100FindHandler(0x02A2));
    EXPECT_EQ(SimFw100RotRevocation, SimFw100FindHandler(0x000F));
    EXPECT_EQ(SimFw100ReadFuseBits, SimFw100FindHandler(0xDD01));
    EXPECT_EQ(0xDD03, kSimFw100Commands[59].opcode);
    // The time-sync board's rows: recovered clock, sideband, clock unit.
    EXPECT_EQ(SimFw100RecoveredClock, SimFw100FindHandler(0x0630));
    EXPECT_EQ(SimFw100Sideband, SimFw100FindHandler(0x0C00));
    EXPECT_EQ(SimFw100CguDpllStatus, SimFw100FindHandler(0x0C66));
    EXPECT_EQ(SimFw100CguInfo, SimFw100FindHandler(0x0C6A));
    EXPECT_EQ(SimFw100DebugDump, SimFw100FindHandler(0xFF08));
    EXPECT_EQ(SimFw100FwLogQuery, SimFw100FindHandler(0xFF32));
    EXPECT_EQ(SimFw100FwLogClear, SimFw100FindHandler(0xFF35));
    // The scheduler, transmit-queue and RSS rows.
    EXPECT_EQ(SimFw100SchedDefaultTopo, SimFw100FindHandler(0x0400));
    EXPECT_EQ(SimFw100SchedRemoveRlProfiles, SimFw100FindHandler(0x0415));
    EXPECT_EQ(SimFw100AddLanTxq, SimFw100FindHandler(0x0C30));
    EXPECT_EQ(SimFw100GetRssLut, SimFw100FindHandler(0x0B05));
    // The port-parameter and VLAN-mode rows.
    EXPECT_EQ(SimFw100SetPortParams, SimFw100FindHandler(0x0203));
    EXPECT_EQ(SimFw100SetVlanMode, SimFw100FindHandler(0x020C));
    EXPECT_EQ(SimFw100GetVlanMode, SimFw100FindHandler(0x020D));
    EXPECT_EQ(SimFw100SetEventMask, SimFw100FindHandler(0x0613));
    // Indices 0 to 173 and three rows at the end that the families share make 177. A new switch
    // changes this number, and the indices of the rows behind it.
    EXPECT_EQ(177u, kSimFwFaultCount);
    EXPECT_STREQ("fw_busy", kSimFwFaults[0].name);
    EXPECT_STREQ("power_cut_write", kSimFwFaults[10].name);
    EXPECT_STREQ("power_cut_erase", kSimFwFaults[11].name);
    EXPECT_STREQ("spi_error", kSimFwFaults[12].name);
    EXPECT_STREQ("driver_error", kSimFwFaults[14].name);
    EXPECT_STREQ("hi_busy", kSimFwFaults[15].name);
    EXPECT_STREQ("phy_token_held", kSimFwFaults[22].name);
    EXPECT_EQ(SIM_FW_FAULT_MASK, SimFwFindFault("swfw_held_mask")->kind);
    EXPECT_STREQ("i2c_bad_xsum", kSimFwFaults[23].name);
    EXPECT_STREQ("indirect_no_done", kSimFwFaults[25].name);
    EXPECT_STREQ("eeprom_silent", kSimFwFaults[26].name);
    EXPECT_EQ(SIM_FW_FAULT_CHOICE, SimFwFindFault("eeprom_silent")->kind);
    EXPECT_EQ(nullptr, SimFwFindFault("eeprom_no_answer"));
    EXPECT_STREQ("eeprom_patch_stuck", kSimFwFaults[28].name);
    EXPECT_STREQ("lom_flash_error", kSimFwFaults[29].name);
    EXPECT_STREQ("nvm_update_stuck", kSimFwFaults[33].name);
    EXPECT_STREQ("fla_erase_stuck", kSimFwFaults[34].name);
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[34], "1g"));
    EXPECT_STREQ("aci_busy", kSimFwFaults[35].name);
    EXPECT_STREQ("aci_events", kSimFwFaults[40].name);
    EXPECT_TRUE(SimFwFaultForFamily(*SimFwFindFault("tools_aci_owner"), "10g"));
    EXPECT_FALSE(SimFwFaultForFamily(*SimFwFindFault("aci_busy"), "100g"));
    EXPECT_STREQ("aci_reset_level", kSimFwFaults[41].name);
    EXPECT_STREQ("aci_unified_update", kSimFwFaults[45].name);
    EXPECT_TRUE(SimFwFaultForFamily(*SimFwFindFault("no_completion_event"), "10g"));
    EXPECT_STREQ("aci_empr_stuck", kSimFwFaults[46].name);
    EXPECT_STREQ("sr_read_only", kSimFwFaults[47].name);
    EXPECT_STREQ("netlist_auth", kSimFwFaults[49].name);
    EXPECT_STREQ("flash_cmd_error", kSimFwFaults[50].name);
    EXPECT_STREQ("auth_reject", kSimFwFaults[53].name);
    EXPECT_STREQ("auth_timeout", kSimFwFaults[54].name);
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[54], "1g"));
    EXPECT_FALSE(SimFwFaultForFamily(kSimFwFaults[54], "10g"));
    EXPECT_STREQ("lom_swflag_held", kSimFwFaults[55].name);
    EXPECT_STREQ("lom_phy_unreachable", kSimFwFaults[57].name);
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[57], "1g"));
    EXPECT_STREQ("debug_dump_stall", kSimFwFaults[58].name);
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[58], "10g"));
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[58], "100g"));
    EXPECT_STREQ("gps_nak", kSimFwFaults[59].name);
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[59], "10g"));
    EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[59], "100g"));
    // The newer rows, each with the one family that has it.
    const struct {
        // The rows run without a gap from 60 to 173, in table order. A switch added behind them
        // goes in at 174 and moves the three closing rows down by one.
        uint32_t index;
        const char *name;
        const char *family;
        // A family the switch must be refused for. It is one counterexample and not the full list;
        // some rows give a string that is not one of the four family names.
        const char *other;
    } kNewer[] = {
        {60, "fw_io_error", "40g", "10g"},
        {61, "reset_stuck", "10g", "40g"},
        {62, "glnc_init_stuck", "10g", "40g"},
        {63, "glnc_cmd_stuck", "10g", "40g"},
        {64, "vf_mailbox", "10g", "40g"},
        {65, "cfg_done_stuck", "1g", "10g"},
        {66, "switch_pool", "100g", "40g"},
        {67, "switch_rule_space", "100g", "40g"},
        {68, "ptp_ll_stuck", "100g", "10g"},
        {69, "sched_no_room", "100g", "40g"},
        {70, "queue_stuck", "40g", "10g"},
        {71, "recipe_space", "100g", "40g"},
        {72, "write_corrupt", "100g", "none"},
        {73, "rdma_no_start", "40g", "100g"},
        {74, "rdma_ring_stall", "40g", "100g"},
        {75, "rdma_commit_fail", "40g", "10g"},
        {76, "rdma_qp_stall", "40g", "100g"},
        {77, "tdr_stuck", "1g", "40g"},
        {78, "rx_queue_stuck", "10g", "40g"},
        {79, "fifo_drop", "10g", "40g"},
        {80, "rdma_queue_fail", "40g", "10g"},
        {81, "register_reads_zero", "100g", "40g"},
        {82, "sr_checksum_bad", "100g", "10g"},
        {83, "link_down", "100g", "1g"},
        {84, "interrupt_fault", "100g", "40g"},
        {85, "csum_bad", "1g", ""},  // every family
        {86, "vlan_strip_off", "100g", "none"},
        {87, "vlan_filter_off", "100g", "none"},
        {88, "eee_no_lpi", "1g", "10g"},
        {89, "msi_lost", "10g", "100g"},
        {90, "fifo_no_backpressure", "40g", "10g"},
        {91, "fifo_short", "10g", "1g"},
        {92, "fifo_ecc_off", "10g", "40g"},
        {93, "autoload_fail", "10g", "1g"},
        {94, "reset_value_wrong", "1g", "10g"},
        {95, "phy_write_lost", "1g", "10g"},
        {96, "phy_abilities_lost", "1g", "10g"},
        {97, "irq_cause_dead", "10g", "40g"},
        {98, "msix_lost", "10g", "40g"},
        {99, "msix_pending_lost", "10g", "40g"},
        {100, "eiac_ignored", "1g", "10g"},
        {101, "phy_temp_alarm", "40g", "10g"},
        {102, "rx_csum_wrong", "1g", ""},  // every family
        {103, "rss_hash_wrong", "10g", "100g"},
        {104, "rss_queue_wrong", "10g", "100g"},
        {105, "rss_type_wrong", "10g", "100g"},
        {106, "rsc_off", "10g", "1g"},
        {107, "rsc_corrupt", "10g", "1g"},
        {108, "vf_queue_dead", "10g", "40g"},
        {109, "rx_filter_open", "10g", "40g"},
        {110, "rx_promisc_off", "10g", "40g"},
        {111, "pool_steer_wrong", "40g", "100g"},
        {112, "bcn_tag_wrong", "1g", "40g"},
        {113, "dce_class_wrong", "1g", "40g"},
        {114, "ptp_no_tx_stamp", "1g", "40g"},
        {115, "ptp_clock_stuck", "10g", "40g"},
        {116, "thermal_overheat", "1g", "10g"},
        {117, "thermal_sensor_stuck", "1g", "10g"},
        {118, "thermal_alarm_early", "1g", "10g"},
        {119, "wol_false_match", "1g", "40g"},
        {120, "eee_not_negotiated", "1g", "10g"},
        {121, "phy_tdr_stuck", "40g", "1g"},
        {122, "inner_csum_bad", "10g", "1g"},
        {123, "inner_csum_wrong", "10g", "40g"},
        {124, "phy_access_error", "1g", "10g"},
        {125, "phy_tdr_invalid", "10g", "1g"},
        {126, "tdr_unsteady", "1g", "10g"},
        {127, "tdr_capture_short", "1g", "10g"},
        {128, "serdes_window_address_stuck", "40g", "10g"},
        {129, "serial_link_centi_db", "10g", "40g"},
        {130, "fan_failed", "10g", "1g"},
        {131, "overheated", "10g", "1g"},
        {132, "phy_overtemp", "10g", "40g"},
        {133, "qav_no_shaping", "1g", "10g"},
        {134, "qav_no_priority", "1g", "10g"},
        {135, "nfs_unmarked", "10g", "1g"},
        {136, "fcoe_crc_off", "10g", "1g"},
        {137, "tdr_invalid", "1g", "10g"},
        {138, "vf_switch", "40g", "10g"},
        {139, "loopback_refused", "10g", "40g"},
        {140, "phy_power_down_ignored", "1g", "10g"},
        {141, "phy_edpd_ignored", "1g", "10g"},
        {142, "pf_mailbox_lost", "1g", "10g"},
        {143, "macsec_icv_bad", "10g", "40g"},
        {144, "ipsec_not_recognized", "1g", "40g"},
        {145, "sr_commit_stuck", "40g", "10g"},
        {146, "wol_no_match", "40g", "1g"},
        {147, "cloud_filter_off", "40g", "10g"},
        {148, "line_loopback_ignored", "1g", "10g"},
        {149, "cb_no_match", "1g", "10g"},
        {150, "cb_match_all", "1g", "10g"},
        {151, "cb_no_take", "1g", "10g"},
        {152, "cb_cell_stuck", "1g", "10g"},
        {153, "tx_stalled", "10g", "40g"},
        {154, "tdr_not_started", "10g", "1g"},
        {155, "link_speed_stuck", "100g", "40g"},
        {156, "port_vlan_insert_off", "40g", "10g"},
        {157, "xrq_bist_result", "1g", "10g"},
        {158, "xrq_reset_loop", "1g", "10g"},
        {159, "xrq_clock_stopped", "1g", "10g"},
        {160, "xrq_manc_lost", "1g", "10g"},
        {161, "fcoe_crc_bad", "10g", "1g"},
        {162, "fcoe_queue_wrong", "10g", "1g"},
        {163, "ipsec_icv_bad", "10g", "40g"},
        {164, "tso_bad_seq", "40g", "100g"},
        {165, "tuple_no_match", "1g", "40g"},
        {166, "tuple_queue_wrong", "10g", "40g"},
        {167, "glnc_no_match", "10g", "1g"},
        {168, "glnc_queue_wrong", "10g", "40g"},
        {169, "sr_no_flip", "1g", "10g"},
        {170, "sr_reload_off", "1g", "10g"},
        {171, "tag_parser_off", "10g", "1g"},
        {172, "flash_protection_off", "10g", "100g"},
        {173, "kill_write", "40g", "10g"},
    };
    for (const auto &row : kNewer) {
        SCOPED_TRACE(row.name);
        // Tested first, so that a table that has become shorter ends the test here and is not read
        // past its end.
        ASSERT_LT(row.index, kSimFwFaultCount);
        EXPECT_STREQ(row.name, kSimFwFaults[row.index].name);
        EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[row.index], row.family));
        EXPECT_FALSE(SimFwFaultForFamily(kSimFwFaults[row.index], row.other));
    }
    // 177 - 4 = 173, so the last row of kNewer must be the one right before the three closing
    // rows. A switch added to the table there without a row in kNewer fails this line.
    EXPECT_STREQ(kNewer[sizeof kNewer / sizeof kNewer[0] - 1].name, kSimFwFaults[kSimFwFaultCount - 4].name);
    // The loopback's two rows and the cable's come last; every family's port has them.
    EXPECT_STREQ("loopback_drop", kSimFwFaults[kSimFwFaultCount - 3].name);
    EXPECT_STREQ("loopback_corrupt", kSimFwFaults[kSimFwFaultCount - 2].name);
    EXPECT_STREQ("cable_pull", kSimFwFaults[kSimFwFaultCount - 1].name);
    for (const char *family : {"1g", "10g", "40g", "100g"}) {
        EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[kSimFwFaultCount - 3], family));
        EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[kSimFwFaultCount - 2], family));
        EXPECT_TRUE(SimFwFaultForFamily(kSimFwFaults[kSimFwFaultCount - 1], family));
    }
    EXPECT_EQ(SIM_FW_FAULT_NTH, kSimFwFaults[kSimFwFaultCount - 2].kind);
    // The packet buffer's lost dword reaches the 1g windows as well.
    EXPECT_TRUE(SimFwFaultForFamily(*SimFwFindFault("fifo_drop"), "1g"));
    EXPECT_TRUE(SimFwFaultForFamily(*SimFwFindFault("swfw_held"), "1g"));
    EXPECT_TRUE(SimFwFaultForFamily(*SimFwFindFault("swfw_held"), "10g"));
    ASSERT_NE(nullptr, SimFwFindFault("csr_owner"));
    EXPECT_EQ(SIM_FW_FAULT_CHOICE, SimFwFindFault("csr_owner")->kind);
    EXPECT_EQ(nullptr, SimFwFindFault("nvm_busy"));
}

TEST_F(Fw100Test, BringUpPortCommandsReportALinkAndTheMacAddress)
{
    Fw100Ring ring(Device(), kSimFw100ToolsQueue);
    uint8_t d[32];
    Fw100Descriptor(d, 0x0607);
    d[18] = 3;
    // The queries share one ring and one descriptor, which is set up again for each. Their answers
    // come partly in the descriptor and partly in the buffer sent along, which the firmware fills.
    Fw100Answer link = ring.Send(d, std::vector<uint8_t>(32, 0));
    ASSERT_EQ(0u, Fw100Code(link));
    EXPECT_EQ(1, link.descriptor[18] & 1);
    EXPECT_EQ(0x41, link.data[2]);
    EXPECT_EQ(9728, KepGetLe16(link.data.data() + 6));
    Fw100Descriptor(d, 0x0107);
    Fw100Answer mac = ring.Send(d, std::vector<uint8_t>(16, 0));
    ASSERT_EQ(0u, Fw100Code(mac));
    EXPECT_EQ(0x10, mac.descriptor[16] & 0x10);
    EXPECT_EQ(1, mac.descriptor[20]);
    // The six bytes of the MAC address start at byte 2 of the data, behind two that are 0 here.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x00, 0xA0, 0xC9, 0x5E, 0x00, 0x01}),
              std::vector<uint8_t>(mac.data.begin(), mac.data.begin() + 8));
    Fw100Descriptor(d, 0x0600);
    Fw100Answer phy = ring.Send(d, std::vector<uint8_t>(560, 0));
    ASSERT_EQ(0u, Fw100Code(phy));
    EXPECT_EQ(0x4000u, KepGetLe32(phy.data.data()));
}

TEST_F(Fw100Test, FlashWrittenByAnotherRoadIsSeenByTheNextCommand)
{
    const uint32_t etrackLow = 2 * SIM_FW100_SR_ETRACK_LOW;
    // This first read makes sure that the firmware has already used its shadow RAM. Without it,
    // the later 0x1234 could come from a first load of the flash and would not show that a change
    // made from outside is noticed.
    EXPECT_EQ(SIM_FW100_ETRACK & 0xFFFF, KepGetLe16(CsrRead(Device(), 0, etrackLow, 2, 1).data.data()));
    const uint8_t etrack[2] = {0x34, 0x12};
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 2 * SIM_FW100_SR_ETRACK_LOW, etrack, 2));
    EXPECT_EQ(0x1234u, KepGetLe16(CsrRead(Device(), 0, 2 * SIM_FW100_SR_ETRACK_LOW, 2, 1).data.data()));
    // The same offset again, this time with 0x80 from the flash and not the shadow RAM. Both have
    // to show the new word.
    EXPECT_EQ(0x1234u, KepGetLe16(CsrRead(Device(), 0, 2 * SIM_FW100_SR_ETRACK_LOW, 2, 0x80).data.data()));
    // A blanked flash reads as blank at once.
    const uint8_t blank[2] = {0xFF, 0xFF};
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, blank, 2));
    // The first byte 0xFF has 11 in its top bits and not 01, so the copy no longer counts as
    // valid, and bit 0x40 of the status falls without any command in between.
    EXPECT_EQ(0u, Reg(SIM_FW100_REG_NVM_STATUS) & 0x40);
}

namespace {
// One page of an erased module bank that holds a security header, with
// Srev at the header's revision field (the header starts the NVM bank and
// ends the option-ROM and netlist banks, so the page is the bank's first
// or last).
struct RevisionPage {
    uint32_t offset; // in the module
    std::vector<uint8_t> bytes;
};

RevisionPage PageWithRevision(uint16_t module, uint32_t moduleBytes, uint32_t srev)
{
    RevisionPage page{0, std::vector<uint8_t>(4096, 0xFF)};
    uint32_t header = 0;
    if (module != SIM_FW100_SR_NVM_MODULE) {
        // For a bank of 0x50000 bytes the page is at 0x4F000, and its header ends with the page
        // and so with the bank. moduleBytes has to be at least one page, or the subtraction wraps.
        // The rest of the page stays 0xFF, as after an erase.
        page.offset = moduleBytes - 4096;
        header = 4096 - SIM_FW100_CSS_SIZE;
    }
    KepPutLe32(page.bytes.data() + header + SIM_FW100_CSS_SREV, srev);
    return page;
}

const uint16_t kCtrlSrev = 0x0C93;
const uint8_t kRaiseNvmMinimal = 0x0B; // module field 1 (NVM), operation 3 (raise to the current revision)
} // namespace

// The last piece of a module bank whose security revision is below the
// device's minimal one (1, from the NVM's TLV) is refused, the bank is not
// activated, and the EMP reset leaves the running bank in place; a revision
// at the minimum passes, and the netlist's revision is not checked.
TEST(Fw100UpdateRevision, BanksBelowTheMinimalSecurityRevisionAreRefusedAndNeverActivated)
{
    const struct {
        const char *name;
        uint16_t module;
        uint32_t pages; // of a bank
        // The same bit stands in the control byte of the flash, where it is clear while the first
        // bank runs, and in pendingBanks, where it marks a switch still to come.
        uint16_t bankBit;
        uint8_t activate; // write activate flags, byte 19
        uint32_t srev;
        uint16_t code;
    } cases[] = {
        {"NVM below the minimum", SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE, SIM_FW100_BANK_NVM, 0x08, 0,
         SIM_FW_RC_SVN_PROHIBITED},
        {"NVM at the minimum", SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE, SIM_FW100_BANK_NVM, 0x08, 1, SIM_FW_RC_OK},
        {"option ROM below the minimum", SIM_FW100_SR_OROM_MODULE, SIM_FW100_OROM_SIZE, SIM_FW100_BANK_OROM, 0x10, 0,
         SIM_FW_RC_SVN_PROHIBITED},
        {"option ROM above the minimum", SIM_FW100_SR_OROM_MODULE, SIM_FW100_OROM_SIZE, SIM_FW100_BANK_OROM, 0x10, 7,
         SIM_FW_RC_OK},
        {"netlist without netlist authentication", SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_NETLIST_SIZE,
         SIM_FW100_BANK_NETLIST, 0x20, 0, SIM_FW_RC_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that each case starts from the synthetic flash, with its first
        // banks running and nothing pending.
        TempSimHost host(kHost);
        ASSERT_TRUE(host.Ok()) << host.Error();
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        ASSERT_NE(nullptr, device);
        auto flash = [device](uint32_t offset, uint32_t length) {
            std::vector<uint8_t> bytes(length);
            EXPECT_TRUE(SimDeviceReadNvm(device, offset, bytes.data(), length));
            return bytes;
        };
        const uint32_t bankBytes = c.pages * 0x1000u;
        const uint16_t pointer = KepGetLe16(flash(2u * c.module, 2).data());
        // The low 15 bits of the pointer word count 4 KiB sectors, and the mask drops the top bit:
        // 0x20 gives 0x20000, the first NVM bank. The second bank follows directly, at firstBank +
        // bankBytes.
        const uint32_t firstBank = (pointer & 0x7FFFu) * 0x1000u;
        const std::vector<uint8_t> running = flash(firstBank, bankBytes);
        const uint8_t control = flash(0, 1)[0];
        ASSERT_EQ(0, control & c.bankBit); // the first bank runs
        const RevisionPage page = PageWithRevision(c.module, bankBytes, c.srev);

        ASSERT_EQ(0u, CsrTakeNvm(device));
        ASSERT_EQ(0u, CsrErase(device, c.module, static_cast<uint16_t>(c.pages)));
        // One page is enough: flag 1 declares it the last piece of the module, and that brings on
        // the revision check.
        EXPECT_EQ(c.code, Fw100Code(CsrWrite(device, c.module, page.offset, page.bytes, 1)));
        EXPECT_EQ(page.bytes, flash(firstBank + bankBytes + page.offset, 4096)); // the bank holds what came
        // The activation checks again and answers with the same code as the write, so a caller
        // that passes over the first refusal still gets no bank pending.
        EXPECT_EQ(c.code, Fw100Code(CsrSimple(device, kWriteActivate, 0, 0, c.activate)));
        EXPECT_EQ(c.code == SIM_FW_RC_OK ? c.bankBit : 0u, SimFw100Of(device)->pendingBanks);
        EXPECT_EQ(0u, CsrReleaseNvm(device));
        if (c.code != SIM_FW_RC_OK) {
            // Only the refused cases go on to the reset. With nothing pending it must change
            // neither the control byte nor one byte of the running bank.
            EXPECT_EQ(0u, Fw100Code(CsrSimple(device, kEmpReset)));
            EXPECT_EQ(control, flash(0, 1)[0]);
            EXPECT_TRUE(running == flash(firstBank, bankBytes)) << "the running bank changed";
        }
    }
    SimClockUseVirtual(false);
}

// With its minimal revisions in fuses the device takes any revision until
// the fused minimum is raised (to the running revision, 1).
TEST(Fw100FusedRevision, TheFusedMinimumRefusesLowerBanks)
{
    TempSimHost host(std::string(kHost) + "srev_location = fuses\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    ASSERT_NE(nullptr, device);
    // The same page, with revision 0, is sent twice below, so a different answer can come only
    // from the raised minimum.
    const RevisionPage page = PageWithRevision(SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE * 0x1000u, 0);
    ASSERT_EQ(0u, CsrTakeNvm(device));
    ASSERT_EQ(0u, CsrErase(device, SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
    EXPECT_EQ(SIM_FW_RC_OK, Fw100Code(CsrWrite(device, SIM_FW100_SR_NVM_MODULE, 0, page.bytes, 1)));

    ASSERT_EQ(0u, Fw100Code(CsrSimple(device, kCtrlSrev, kRaiseNvmMinimal)));
    // The first write has filled the page, and a write needs an erased bank. Without this erase
    // the second write could fail for that reason and not for its revision.
    ASSERT_EQ(0u, CsrErase(device, SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
    EXPECT_EQ(SIM_FW_RC_SVN_PROHIBITED, Fw100Code(CsrWrite(device, SIM_FW100_SR_NVM_MODULE, 0, page.bytes, 1)));
    EXPECT_EQ(SIM_FW_RC_SVN_PROHIBITED, Fw100Code(CsrSimple(device, kWriteActivate, 0, 0, 0x08)));
    // The first write was accepted but not activated, so nothing is pending from it either.
    EXPECT_EQ(0u, SimFw100Of(device)->pendingBanks);
    EXPECT_EQ(0u, CsrReleaseNvm(device));
    SimClockUseVirtual(false);
}

namespace {
// The word index of the first data word of PFA TLV Type in shadow RAM
// bytes, or 0 when the PFA has none.
uint32_t TlvDataWord(const std::vector<uint8_t> &Sr, uint16_t Type)
{
    auto word = [&Sr](uint32_t Index) { return KepGetLe16(Sr.data() + 2 * Index); };
    const uint32_t pfa = word(SIM_FW100_SR_PFA_POINTER);
    // Each TLV is a type word, a length word and that many data words. One at word 0x101 with
    // length 3 has its data at 0x103, and the next starts at 0x101 + 2 + 3 = 0x106. A step is at
    // least 2 words, so the walk ends even over zero lengths.
    for (uint32_t at = pfa + 1; at + 1 < pfa + word(pfa);) {
        if (word(at) == Type) {
            return at + 2;
        }
        at += 2u + word(at + 1);
    }
    // 0 cannot be mistaken for a found TLV, as at + 2 is at least 3.
    return 0;
}
} // namespace

// The preservation value of the activation decides what of the device's own
// PFA the shadow RAM of the new NVM bank takes: its identity (PBA, serial
// number, LAN MAC table, VPD) unless the value is 0, its settings (transmit
// balancing) only for 2; the rest is the new bank's.
TEST_F(Fw100Test, TheActivationsPreservationValueKeepsTheDevicesIdentityAndSettings)
{
    const uint16_t kIdentity[] = {SIM_FW100_TLV_PBA, SIM_FW100_TLV_SERIAL, SIM_FW100_TLV_LAN_MAC, SIM_FW100_TLV_VPD};
    const struct {
        uint8_t preservation;
        bool identity;
        bool settings;
    } kCases[] = {{0, false, false}, {2, true, true}, {4, true, false}, {6, true, false}};
    // The factory shadow RAM serves twice: as the expected value of what the device keeps, and as
    // the content put back between the cases.
    const std::vector<uint8_t> device = Flash(0, SIM_FW100_SR_COPY_SIZE);
    const uint32_t pages = (SIM_FW100_BANK_SR_COPY + SIM_FW100_SR_COPY_SIZE + 4095) / 4096;
    std::vector<uint8_t> image = Flash(kNvmBank1, pages * 4096);
    // The new bank's shadow RAM: another board's identity and setting (every
    // first data word of those TLVs changed).
    std::vector<uint8_t> imageSr(image.begin() + SIM_FW100_BANK_SR_COPY,
                                 image.begin() + SIM_FW100_BANK_SR_COPY + SIM_FW100_SR_COPY_SIZE);
    std::vector<uint16_t> kept(std::begin(kIdentity), std::end(kIdentity));
    kept.push_back(SIM_FW100_TLV_TX_BALANCING);
    for (uint16_t type : kept) {
        const uint32_t at = TlvDataWord(imageSr, type);
        ASSERT_NE(0u, at) << type;
        const uint32_t byte = SIM_FW100_BANK_SR_COPY + 2 * at;
        // The XOR flips one bit in each byte of the word, so the image differs from the device
        // whatever the value was. Types and lengths are untouched, so a TLV has the same word
        // index in device, imageSr and the running shadow RAM, which the comparison below relies
        // on.
        KepPutLe16(image.data() + byte, static_cast<uint16_t>(KepGetLe16(image.data() + byte) ^ 0x0110));
    }
    // The first copy was made before the changes and served to find the TLVs. This one holds the
    // values to expect from the new bank.
    imageSr.assign(image.begin() + SIM_FW100_BANK_SR_COPY,
                   image.begin() + SIM_FW100_BANK_SR_COPY + SIM_FW100_SR_COPY_SIZE);
    auto running = [&](uint32_t Word) { return KepGetLe16(CsrRead(Device(), 0, 2 * Word, 2, 1).data.data()); };
    for (const auto &c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.preservation));
        ASSERT_EQ(0u, CsrTakeNvm(Device()));
        ASSERT_EQ(0u, CsrErase(Device(), SIM_FW100_SR_NVM_MODULE, SIM_FW100_NVM_SIZE));
        for (uint32_t page = 0; page < pages; page++) {
            std::vector<uint8_t> data(image.begin() + page * 4096, image.begin() + (page + 1) * 4096);
            ASSERT_EQ(0u, Fw100Code(CsrWrite(Device(), SIM_FW100_SR_NVM_MODULE, page * 4096, data,
                                             page + 1 == pages)));
        }
        // 0x08 selects the NVM bank. The preservation values 2, 4 and 6 share the byte in bits 1
        // and 2, so the two do not overlap.
        ASSERT_EQ(0u, Fw100Code(CsrSimple(Device(), kWriteActivate, 0, 0, 0x08 | c.preservation)));
        CsrSimple(Device(), kEmpReset);
        for (uint16_t type : kept) {
            SCOPED_TRACE(type);
            // With preservation 4, for example, the PBA must be the device's and the transmit
            // balancing the image's; with 0 everything comes from the image.
            const bool keep = type == SIM_FW100_TLV_TX_BALANCING ? c.settings : c.identity;
            const uint32_t at = TlvDataWord(imageSr, type);
            EXPECT_EQ(KepGetLe16((keep ? device : imageSr).data() + 2 * at), running(at));
        }
        // The shadow RAM may now be a mix of two sources, and its checksum has to fit that mix.
        EXPECT_EQ(0xBABAu, KepGetLe16(CsrSimple(Device(), kChecksum, 1).descriptor + 18));
        // The next case starts from the factory shadow RAM again.
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, device.data(), SIM_FW100_SR_COPY_SIZE));
        // The factory copy also brought back the control byte, so the first NVM bank runs again
        // and the next case writes the second. The zero word at 0x10000, where the other copy
        // starts, keeps that copy from counting as valid. The temporary vector lives until the
        // call has returned.
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0x10000, std::vector<uint8_t>(2, 0).data(), 2));
        SimDeviceReset();
    }
}
