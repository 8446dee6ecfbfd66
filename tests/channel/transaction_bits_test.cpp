// Transaction bits of NVM requests, the errno mapping of driver failures,
// and the checks that need no driver at all.
#include <cerrno>

#include "channel_fixture.h"

namespace {

struct BitsCase {
    uint32_t type;
    uint8_t flagIn;
    uint32_t result;
    uint8_t flagOut;
};

// The whole table: every type with the flag clear and set.
const BitsCase kBitsCases[] = {
    {0, 0, 0x100, 1},  {0, 1, 0x000, 1},  {1, 0, 0x100, 1},  {1, 1, 0x000, 1},
    {2, 0, 0x300, 0},  {2, 1, 0x200, 0},  {3, 0, 0x300, 0},  {3, 1, 0xFFFFFFFF, 1},
    {4, 0, 0xA00, 0},  {4, 1, 0xA00, 0},  {5, 0, 0x400, 0},  {5, 1, 0xFFFFFFFF, 1},
    {6, 0, 0xE00, 0},  {6, 1, 0xE00, 1},  {7, 0, 0xF00, 0},  {7, 1, 0xF00, 1},
    {8, 0, 0xF00, 0},  {8, 1, 0xF00, 1},  {9, 0, 0x100, 0},  {9, 1, 0x100, 1},
    {10, 0, 0xFFFFFFFF, 0}, {10, 1, 0xFFFFFFFF, 1}, {0xFFFFFFFF, 0, 0xFFFFFFFF, 0},
};

} // namespace

TEST(NvmTransactionBits, FollowTheTableForEveryTypeAndFlag)
{
    for (const BitsCase &c : kBitsCases) {
        uint8_t flag = c.flagIn;
        EXPECT_EQ(c.result, _KepGetNvmTransactionCommandBits(c.type, &flag)) << "type " << c.type << " flag "
                                                                             << int(c.flagIn);
        EXPECT_EQ(c.flagOut, flag) << "type " << c.type << " flag " << int(c.flagIn);
    }
}

TEST(NvmTransactionBits, MultiBlockTransferOpensContinuesAndCloses)
{
    uint8_t flag = 0;
    EXPECT_EQ(0x100u, _KepGetNvmTransactionCommandBits(0, &flag));
    EXPECT_EQ(0x000u, _KepGetNvmTransactionCommandBits(1, &flag));
    EXPECT_EQ(0x000u, _KepGetNvmTransactionCommandBits(1, &flag));
    EXPECT_EQ(0xFFFFFFFFu, _KepGetNvmTransactionCommandBits(3, &flag)); // stand-alone refused while open
    EXPECT_EQ(0x100u, _KepGetNvmTransactionCommandBits(9, &flag));      // leaves the flag alone
    EXPECT_EQ(0x200u, _KepGetNvmTransactionCommandBits(2, &flag));
    EXPECT_EQ(0u, flag);
    EXPECT_EQ(0x300u, _KepGetNvmTransactionCommandBits(3, &flag));
}

TEST(ErrnoMapping, MapsDriverErrorsToStatuses)
{
    const KEP_STATUS fallback = KEP_STATUS_IOCTL_FAILED;
    const struct {
        int error;
        KEP_STATUS status;
    } cases[] = {
        {EPERM, KEP_STATUS_FLASH_REGION_PROTECTED},
        {EACCES, KEP_STATUS_FLASH_REGION_PROTECTED},
        {ESRCH, KEP_STATUS_NOT_IMPLEMENTED},
        {EBADF, KEP_STATUS_INVALID_DRIVER_HANDLE},
        {ENOTTY, KEP_STATUS_INVALID_DRIVER_HANDLE},
        {EAGAIN, KEP_STATUS_FLASH_BUSY},
        {EBUSY, KEP_STATUS_FLASH_BUSY},
        {ENOMEM, KEP_STATUS_NOT_ENOUGH_SPACE},
        {EFAULT, fallback},
        {EINVAL, 1u},
        {EIO, KEP_STATUS_IO_DRIVER_CALL_FAILED},
        {0, KEP_STATUS_IO_DRIVER_CALL_FAILED},
        {ENOENT, KEP_STATUS_IO_DRIVER_CALL_FAILED},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.status, _KepOsSpecMapErrnoToStatus(c.error, fallback)) << "errno " << c.error;
    }
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, _KepOsSpecMapErrnoToStatus(EFAULT, KEP_STATUS_FLASH_READ_FAILED));
}

TEST_F(ChannelTest, NvmRequestOfAnOwnDriverAdapterIsRefusedBeforeAnything)
{
    ChannelAdapter adapter(NativeLocation(3, 0, 0, 0));
    adapter.record.BaseDriverDescriptor = -1;
    uint8_t data[4] = {};
    EXPECT_EQ(KEP_STATUS_INVALID_DRIVER_HANDLE, _KepBaseDriverReadNvm(&adapter.record, 0, 0, data, sizeof(data)));
    EXPECT_TRUE(Contains(Log(), "Error: Invalid driver file descriptor.\n"));
}

TEST_F(ChannelTest, WriteTypeThreeWhileAWriteTransactionIsOpenSendsNothing)
{
    ChannelAdapter adapter(NativeLocation(3, 0, 0, 0));
    *_KepOsSpecGetNvmOpenFlag(true) = 1;
    uint8_t data[2] = {1, 2};
    EXPECT_EQ(1u, _KepOsSpecWriteNvmViaBaseDriver(&adapter.record, 3, 0, 0, 0, data, sizeof(data)));
    EXPECT_EQ(1u, *_KepOsSpecGetNvmOpenFlag(true));
    EXPECT_TRUE(Contains(Log(), "Error: Wrong IOCTL transaction type for current state.\n"));
}

TEST_F(ChannelTest, NvmAccessWithoutAnOpenInterfaceIsNotConnected)
{
    uint8_t request[KEP_BD_NVM_REQUEST_HEADER_SIZE + 4] = {};
    KEP_BASE_DRIVER_INTERFACE *table = _KepOsSpecGetBaseDriverInterfaceTable();
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepOsSpecInvokeNvmAccessBaseDriverMethod(nullptr, 1, request));
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepOsSpecInvokeNvmAccessBaseDriverMethod(&table[0], 1, request));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "_KepOsSpecInvokeNvmAccessBaseDriverMethod: Interface is NULL (probably it wasn't "
                              "opened)\n"));
    EXPECT_TRUE(Contains(log, "_KepOsSpecInvokeNvmAccessBaseDriverMethod: Interface->Handle is NULL (probably it "
                              "wasn't opened)\n"));
}

TEST_F(ChannelTest, InvalidRecordsAreRefused)
{
    ChannelAdapter adapter(NativeLocation(3, 0, 0, 0));
    adapter.record.Marker = 0;
    uint8_t data[2] = {};
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepConnectToBaseDriver(&adapter.record));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepConnectToBaseDriver(nullptr));
    EXPECT_EQ(0u, _KepOsSpecReadRegisterViaBaseDriver(&adapter.record, data, 4));
    EXPECT_FALSE(_KepOsSpecWriteRegisterViaBaseDriver(&adapter.record, data, 1, 4));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepGetBaseDriverVersion(&adapter.record, reinterpret_cast<char *>(data), 2));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepStartBaseDriver(&adapter.record));
    EXPECT_FALSE(_KepIsBaseDriverStopped(&adapter.record));
    EXPECT_TRUE(Contains(Log(), "KepGetBaseDriverVersion: Adapter Handle is not valid\n"));
}

TEST_F(ChannelTest, NativeRegisterAccessNeedsABoundInterface)
{
    ChannelAdapter adapter(NativeLocation(3, 0, 0, 0));
    uint8_t *base = reinterpret_cast<uint8_t *>(uintptr_t{0xFE000000});
    adapter.record.MappedRegisterBase = base;
    EXPECT_EQ(0u, _KepOsSpecReadRegisterViaBaseDriver(&adapter.record, base + 8, 4));
    EXPECT_FALSE(_KepOsSpecWriteRegisterViaBaseDriver(&adapter.record, base + 8, 1, 4));
    uint32_t value = 0;
    EXPECT_FALSE(_KepOsSpecAccessRegisterViaLegacyBaseDriver(&adapter.record, base, 4, KEP_BD_REGISTER_READ, &value));
    EXPECT_TRUE(Contains(Log(), "The given adapter (3/0/0) is connected to the native base driver!"));
}

TEST_F(ChannelTest, LegacyPciDeviceReadIsNotImplemented)
{
    KEP_DEVICE_LOCATION location = LegacyLocation(3, 0, 0);
    uint32_t dwords[16] = {};
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepOsSpecReadPciDeviceFromBaseDriver(&location, dwords, 16));
    EXPECT_TRUE(Contains(Log(), "Reading PCI Device from legacy base driver is not implemented. Please use SysFS "
                                "instead\n"));
}

TEST_F(ChannelTest, DriverInfoMethodChecksItsArguments)
{
    KEP_BASE_DRIVER_INTERFACE *table = _KepOsSpecGetBaseDriverInterfaceTable();
    char text[8];
    EXPECT_EQ(1u, _KepOsSpecInvokeBaseDriverInfoMethod(nullptr, text, sizeof(text)));
    EXPECT_EQ(1u, _KepOsSpecInvokeBaseDriverInfoMethod(&table[0], nullptr, sizeof(text)));
    EXPECT_EQ(1u, _KepOsSpecInvokeBaseDriverInfoMethod(&table[0], text, 0));
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED,
              _KepOsSpecInvokeBaseDriverInfoMethod(&table[0], text, sizeof(text)));
}
