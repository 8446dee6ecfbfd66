// The native base drivers as the access layer reaches them through the
// management library: interfaces, device list, configuration space,
// driver version, registers and NVM, byte for byte.
#include <gtest/gtest.h>

#include <cerrno>

#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_test_records.h"

namespace {
const char *const kHost = "[host]\n"
                          "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                          "subsystem = 0x0007\nrevision = 0x02\nbar0 = 0x3800fe000000\ninterrupt_line = 10\n"
                          "serial = 0x1122334455667788\ndriver_version = 2.1.4\nnvm_size = 0x20000\n"
                          "[adapter port1]\nlocation = 0000:3b:00.1\ndevice = 0x1572\ndriver = dorvn\n"
                          "[adapter other]\nlocation = 0000:af:00.0\ndevice = 0x1593\ndriver = sivon\n"
                          "[adapter ens]\nlocation = 0000:d8:00.0\ndevice = 0x10fb\ndriver = teskn_ens\n";

// Opens dorvn's interface and reads its device list.
class NativeDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
        ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &m_handle));
        std::vector<uint8_t> list = Record(18);
        ASSERT_EQ(0, Invoke(m_handle, 18, 0, list));
        ASSERT_EQ(0, Status(list));
        ASSERT_EQ(2, list[4]);
        m_port0 = Get64(list, 7);
        m_port1 = Get64(list, 17);
    }
    void TearDown() override { EXPECT_EQ(0, vmk_MgmtUserDestroy(m_handle)); }

    std::vector<uint8_t> Nvm(uint32_t command, uint32_t word, uint32_t offset, const std::vector<uint8_t> &data,
                             uint64_t device = 0)
    {
        std::vector<uint8_t> record = Record(19);
        Put32(record, 4, command);
        Put32(record, 8, word);
        Put32(record, 12, offset);
        Put32(record, 16, static_cast<uint32_t>(data.size()));
        std::copy(data.begin(), data.end(), record.begin() + 20);
        EXPECT_EQ(0, Invoke(m_handle, 19, device == 0 ? m_port0 : device, record));
        return record;
    }

    TempSimHost m_host{kHost};
    vmk_MgmtUserHandle m_handle = 0;
    uint64_t m_port0 = 0;
    uint64_t m_port1 = 0;
};
} // namespace

TEST(NativeInterfaces, OpenOnlyForLoadedDriversWithTheExactSignature)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    struct Case {
        vmk_MgmtApiSignature signature;
        bool opens;
    } cases[] = {
        {Signature("dorvn_DrvMgmtToKernel"), true},
        {Signature("sivon_DrvMgmtToKernel"), true},
        {Signature("teskn-ens_DrvMgmtToKernel"), true},
        {Signature("teskn_ens_DrvMgmtToKernel"), false},
        {Signature("xoln_DrvMgmtToKernel"), false},      // no adapter of xoln
        {Signature("dorvn-ens_DrvMgmtToKernel"), false},
        {Signature("dorvn_DrvMgmtToKernel", 0x01000903), false},
        {Signature("dorvn_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation "), false},
        {Signature("dorvn_DrvMgmtToKerne"), false},
        {Signature("kep", 0x01000001, "Tarvo Corporation "), false}, // own driver not loaded
    };
    for (auto &c : cases) {
        vmk_MgmtUserHandle handle = 0;
        int result = vmk_MgmtUserInit(&c.signature, 0, &handle);
        EXPECT_EQ(c.opens, result == 0) << c.signature.name << " " << c.signature.vendor << "|";
        if (result == 0) {
            EXPECT_NE(0u, handle);
            EXPECT_EQ(0, vmk_MgmtUserDestroy(handle));
            EXPECT_NE(0, vmk_MgmtUserDestroy(handle));
        } else {
            EXPECT_EQ(0u, handle);
        }
    }
}

TEST(NativeInterfaces, OwnDriverOpensWhenLoadedAndItsStandInAnswers)
{
    TempSimHost host("[host]\ndrivers = revazoza64e\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    vmk_MgmtApiSignature signature = Signature("kep", 0x01000001, "Tarvo Corporation ");
    vmk_MgmtUserHandle handle = 0;
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &handle));
    std::vector<uint8_t> method(4104, 0);
    method[0] = 1; // callback 17 method 1: number of PCI functions
    EXPECT_EQ(0, vmk_MgmtUserCallbackInvokeInt(handle, 0, 17, 1, method.data()));
    EXPECT_NE(0, vmk_MgmtUserCallbackInvokeInt(handle, 0, 17, 2, method.data(), method.data()));
    EXPECT_EQ(0, vmk_MgmtUserDestroy(handle));
    signature = Signature("kep", 0x01000001, "Tarvo Corporation");
    EXPECT_NE(0, vmk_MgmtUserInit(&signature, 0, &handle));
}

TEST(NativeInterfaces, UnloadedDriverFaultKeepsTheInterfaceClosed)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    ASSERT_TRUE(host.SetFault("driver.dorvn", "unloaded"));
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    vmk_MgmtUserHandle handle = 0;
    EXPECT_NE(0, vmk_MgmtUserInit(&signature, 0, &handle));
    signature = Signature("sivon_DrvMgmtToKernel");
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &handle));
    EXPECT_EQ(0, vmk_MgmtUserDestroy(handle));
}

TEST_F(NativeDriver, DeviceListGivesBusDeviceFunctionAndHandles)
{
    std::vector<uint8_t> list = Record(18);
    ASSERT_EQ(0, Invoke(m_handle, 18, 0, list));
    EXPECT_EQ(0u, Get32(list, 0));
    EXPECT_EQ(0x3b, list[5]);
    EXPECT_EQ(0x00, list[6]);
    EXPECT_EQ(0x3b, list[15]);
    EXPECT_EQ(0x20, list[16]); // function 1 in bits 7-5
    EXPECT_NE(m_port0, m_port1);
    EXPECT_EQ(0, list[25]); // nothing after the second entry
    EXPECT_EQ(0, Status(list));
}

TEST_F(NativeDriver, ConfigurationSpaceHeaderAndCapabilities)
{
    std::vector<uint8_t> info = Record(17);
    Put32(info, 0, 1);
    ASSERT_EQ(0, Invoke(m_handle, 17, m_port0, info));
    ASSERT_EQ(0, Status(info));
    auto dword = [&](size_t index) { return Get32(info, 4 + 4 * index); };
    EXPECT_EQ(0x15728086u, dword(0));
    EXPECT_EQ(0x00100006u, dword(1));   // status bit 4: capability list
    EXPECT_EQ(0x02000002u, dword(2));   // class 0x02, revision 2
    EXPECT_EQ(0xFE000004u, dword(4));   // 64-bit memory BAR0
    EXPECT_EQ(0x00003800u, dword(5));
    EXPECT_EQ(0x00078086u, dword(11));  // subsystem
    EXPECT_EQ(0x0Au, dword(15) & 0xFF); // interrupt line
    // Walk the capability chain from 0x34: it must end and hold MSI, MSI-X
    // and PCI Express.
    std::vector<int> ids;
    for (uint32_t at = dword(13) & 0xFF; at != 0 && ids.size() < 48; at = (dword(at / 4) >> 8) & 0xFF) {
        ids.push_back(static_cast<int>(dword(at / 4) & 0xFF));
    }
    EXPECT_EQ((std::vector<int>{0x05, 0x11, 0x10}), ids);
}

TEST_F(NativeDriver, PciDataReadsAnyOffsetIncludingTheSerialNumber)
{
    std::vector<uint8_t> data = Record(16);
    Put32(data, 0, 15);
    data[4] = 0x40;
    data[5] = 0x01; // byte offset 0x140
    data[6] = 3;
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, data));
    ASSERT_EQ(0, Status(data));
    EXPECT_EQ(0x00010003u, Get32(data, 7)); // serial number capability, last in the chain
    EXPECT_EQ(0x55667788u, Get32(data, 11));
    EXPECT_EQ(0x11223344u, Get32(data, 15));
    EXPECT_EQ(0, data[19]);
    std::vector<uint8_t> unaligned = Record(16);
    Put32(unaligned, 0, 15);
    unaligned[4] = 0x02;
    unaligned[6] = 24;
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, unaligned));
    EXPECT_EQ(0x00061572u, Get32(unaligned, 7));
    unaligned[6] = 25;
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, unaligned));
    EXPECT_EQ(-EINVAL, Status(unaligned));
}

TEST_F(NativeDriver, DriverVersionAtByte36)
{
    std::vector<uint8_t> info = Record(17);
    Put32(info, 0, 3);
    ASSERT_EQ(0, Invoke(m_handle, 17, 0, info));
    EXPECT_STREQ("2.1.4", reinterpret_cast<const char *>(info.data() + 36));
}

TEST_F(NativeDriver, RegistersPersistAndUnknownDevicesAreRefused)
{
    std::vector<uint8_t> write = Record(16);
    Put32(write, 0, 3);
    Put32(write, 4, 10);
    Put32(write, 8, 0x000B6100);
    Put32(write, 12, 0xCAFE0001);
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, write));
    EXPECT_EQ(0, Status(write));
    SimHostReload();
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &m_handle));
    std::vector<uint8_t> read = Record(16);
    Put32(read, 0, 3);
    Put32(read, 4, 9);
    Put32(read, 8, 0x000B6100);
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, read));
    EXPECT_EQ(0, Status(read));
    EXPECT_EQ(0xCAFE0001u, Get32(read, 12));
    Put32(read, 8, 0x4);
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port1, read));
    EXPECT_EQ(0u, Get32(read, 12)); // another function's registers
    ASSERT_EQ(0, Invoke(m_handle, 16, 0x1234, read));
    EXPECT_EQ(-ENODEV, Status(read));
}

TEST_F(NativeDriver, NvmTransactionProtocol)
{
    std::vector<uint8_t> chunk(4096);
    for (size_t i = 0; i < chunk.size(); i++) {
        chunk[i] = static_cast<uint8_t>(i * 7);
    }
    // Writes: continuing or closing without an open transaction is refused.
    EXPECT_EQ(-EINVAL, Status(Nvm(12, NvmWord(0x1572, 0x000, 0), 0, chunk)));
    EXPECT_EQ(-EINVAL, Status(Nvm(12, NvmWord(0x1572, 0x200, 0), 0, chunk)));
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x100, 0), 0, chunk)));
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x000, 0), 4096, chunk)));
    std::vector<uint8_t> closed = Nvm(12, NvmWord(0x1572, 0x200, 0), 8192, std::vector<uint8_t>(16, 0xA5));
    EXPECT_EQ(0, Status(closed));
    EXPECT_EQ(16u, Get32(closed, 16));
    EXPECT_EQ(-EINVAL, Status(Nvm(12, NvmWord(0x1572, 0x000, 0), 0, chunk)));
    // Reads see the writes.
    std::vector<uint8_t> read = Nvm(11, NvmWord(0x1572, 0x300, 0), 4096, std::vector<uint8_t>(4096, 0));
    ASSERT_EQ(0, Status(read));
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), read.begin() + 20));
    read = Nvm(11, NvmWord(0x1572, 0x300, 0), 8190, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(chunk[4094], read[20]); // the end of the second chunk, then the closing block
    EXPECT_EQ(chunk[4095], read[21]);
    EXPECT_EQ(0xA5, read[22]);
    // A stand-alone word, the checksum close, and erase.
    std::vector<uint8_t> word = Nvm(11, NvmWord(0x1572, 0x300, 0), 2 * 3, std::vector<uint8_t>(2, 0));
    EXPECT_EQ(chunk[6], word[20]);
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0xA00, 0), 0, std::vector<uint8_t>(2, 0x11))));
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x400, 0), 0, std::vector<uint8_t>(4096, 0))));
    read = Nvm(11, NvmWord(0x1572, 0x300, 0), 0, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(0xFFFFFFFFu, Get32(read, 20));
    // Beyond the image, a wrong device ID, too long a chunk, other modules and
    // admin commands without a family model.
    EXPECT_EQ(-EINVAL, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0x20000 - 2, std::vector<uint8_t>(4, 0))));
    EXPECT_EQ(-EINVAL, Status(Nvm(11, NvmWord(0x1593, 0x300, 0), 0, std::vector<uint8_t>(4, 0))));
    std::vector<uint8_t> tooLong = Nvm(11, NvmWord(0x1572, 0x300, 0), 0, {});
    Put32(tooLong, 16, 4097);
    ASSERT_EQ(0, Invoke(m_handle, 19, m_port0, tooLong));
    EXPECT_EQ(-EINVAL, Status(tooLong));
    EXPECT_EQ(-EOPNOTSUPP, Status(Nvm(11, NvmWord(0x1572, 0x300, 0x2B), 0, std::vector<uint8_t>(4, 0))));
    EXPECT_EQ(-EOPNOTSUPP, Status(Nvm(12, NvmWord(0x1572, 0xF00, 0), 0x0701, std::vector<uint8_t>(32, 0))));
    EXPECT_EQ(-EOPNOTSUPP, Status(Nvm(11, NvmWord(0x1572, 0xF00, 0), 0, std::vector<uint8_t>(32, 0))));
    EXPECT_EQ(-EOPNOTSUPP, Status(Nvm(11, NvmWord(0x1572, 0xE00, 0), 0x0703, std::vector<uint8_t>(32, 0))));
    EXPECT_EQ(-EINVAL, Status(Nvm(12, NvmWord(0x1572, 0xE00, 0), 0x0703, std::vector<uint8_t>(32, 0))));
}

TEST_F(NativeDriver, NvmPersistsAcrossAReload)
{
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x300, 0), 0x100, {1, 2, 3, 4})));
    ASSERT_EQ(0, vmk_MgmtUserDestroy(m_handle));
    SimHostReload();
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &m_handle));
    std::vector<uint8_t> read = Nvm(11, NvmWord(0x1572, 0x300, 0), 0xFE, std::vector<uint8_t>(8, 0));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 1, 2, 3, 4, 0xFF, 0xFF}),
              std::vector<uint8_t>(read.begin() + 20, read.begin() + 28));
}

TEST_F(NativeDriver, InjectedNvmFaults)
{
    std::vector<uint8_t> four(4, 0);
    ASSERT_TRUE(m_host.SetFault("port0.nvm_reconfiguring", "2"));
    ASSERT_TRUE(m_host.SetFault("port0.nvm_busy", "1"));
    ASSERT_TRUE(m_host.SetFault("port0.nvm_busy_errno", "11"));
    ASSERT_TRUE(m_host.SetFault("port0.nvm_write_fail_chunk", "2"));
    ASSERT_TRUE(m_host.SetFault("port0.register_read_fail", "0x8"));
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &m_handle));
    EXPECT_EQ(4096, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, four)));
    EXPECT_EQ(4096, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, four)));
    EXPECT_EQ(-EAGAIN, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, four)));
    EXPECT_EQ(0, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, four)));
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x100, 0), 0, four)));
    EXPECT_EQ(-EIO, Status(Nvm(12, NvmWord(0x1572, 0x000, 0), 4, four)));
    EXPECT_EQ(0, Status(Nvm(12, NvmWord(0x1572, 0x200, 0), 4, four)));
    EXPECT_EQ(0, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, four, m_port1)));
    std::vector<uint8_t> read = Record(16);
    Put32(read, 0, 3);
    Put32(read, 4, 9);
    Put32(read, 8, 0x8);
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, read));
    EXPECT_NE(0, Status(read));
    Put32(read, 8, 0xC);
    ASSERT_EQ(0, Invoke(m_handle, 16, m_port0, read));
    EXPECT_EQ(0, Status(read));
}

TEST_F(NativeDriver, AlwaysReconfiguringKeepsAnswering4096)
{
    ASSERT_TRUE(m_host.SetFault("port0.nvm_reconfiguring", "always"));
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &m_handle));
    for (int attempt = 0; attempt < 120; attempt++) {
        ASSERT_EQ(4096, Status(Nvm(11, NvmWord(0x1572, 0x300, 0), 0, std::vector<uint8_t>(2, 0))));
    }
}

TEST_F(NativeDriver, CallsWithAStaleHandleOrUnknownCallbackAreNotDelivered)
{
    std::vector<uint8_t> list = Record(18);
    uint64_t zero = 0;
    EXPECT_NE(0, vmk_MgmtUserCallbackInvokeInt(m_handle + 100, 0, 18, 2, &zero, list.data()));
    EXPECT_NE(0, vmk_MgmtUserCallbackInvokeInt(m_handle, 0, 20, 2, &zero, list.data()));
    EXPECT_NE(0, vmk_MgmtUserCallbackInvokeInt(m_handle, 0, 18, 1, list.data()));
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFF00u), Status(list));
}
