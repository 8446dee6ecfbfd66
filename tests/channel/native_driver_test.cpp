// The channel against the simulated native drivers: interfaces, device
// lists, connection, registers with the flash-window tail, PCI data,
// versions and NVM requests.
#include <cerrno>
#include <cstring>
#include <vector>

#include "channel_fixture.h"
#include "sim_device.h"

namespace {

const char kTwoNativeHost[] = "[host]\n"
                              "[adapter forty]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                              "vmnic = vmnic0\nproc_listed = yes\ndriver_version = 2.1.4-sim\n"
                              "[adapter hundred]\nlocation = 0000:5e:00.1\ndevice = 0x1592\ndriver = sivon\n"
                              "vmnic = vmnic1\nproc_listed = yes\n";

uint8_t *Bar(uintptr_t address) { return reinterpret_cast<uint8_t *>(address); }

std::vector<uint8_t> Pattern(size_t length, uint8_t seed)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; i++) {
        data[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    }
    return data;
}

size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// Two native adapters; the interfaces are open and the device lists read.
class NativeHost : public ChannelTest {
protected:
    std::string Description() const override { return std::string(kTwoNativeHost) + Faults(); }
    virtual std::string Faults() const { return std::string(); }

    void SetUp() override
    {
        ChannelTest::SetUp();
        ASSERT_EQ(0u, _KepOsSpecOpenBaseDriverInterfaces());
        uint16_t count = 8;
        ASSERT_EQ(0u, _KepOsSpecReadDeviceLocationsFromBaseDrivers(locations_, &count));
        ASSERT_EQ(2u, count);
        forty_ = std::make_unique<ChannelAdapter>(locations_[0], 0x1572);
        forty_->record.MappedRegisterBase = Bar(0xF0000000);
        hundred_ = std::make_unique<ChannelAdapter>(locations_[1], 0x1592);
        hundred_->record.MappedRegisterBase = Bar(0xF1000000);
    }

    KEP_DEVICE_LOCATION locations_[8] = {};
    std::unique_ptr<ChannelAdapter> forty_;
    std::unique_ptr<ChannelAdapter> hundred_;
};

} // namespace

TEST_F(NativeHost, OpensTheLoadedDriversAndListsTheirDevices)
{
    KEP_BASE_DRIVER_INTERFACE *table = _KepOsSpecGetBaseDriverInterfaceTable();
    EXPECT_STREQ("dorvn", table[0].Name);
    EXPECT_STREQ("sivon", table[3].Name);
    EXPECT_NE(0u, table[0].Handle);
    EXPECT_STREQ("dorvn_DrvMgmtToKernel", table[0].Signature.name);
    EXPECT_EQ(0x01000904u, table[0].Signature.version);
    EXPECT_EQ(4u, table[0].Signature.numCallbacks);
    EXPECT_EQ(5008u, table[0].Signature.callbacks[3].paramSize[1]);
    for (int slot : {1, 2, 4, 5}) {
        EXPECT_STREQ("", table[slot].Name) << slot;
        EXPECT_EQ(0u, table[slot].Handle) << slot;
    }
    EXPECT_EQ(0x3Bu, locations_[0].Bus);
    EXPECT_EQ(0x00u, locations_[0].DeviceFunction);
    EXPECT_EQ(0u, locations_[0].AccessRoute);
    EXPECT_EQ(1u, locations_[0].NativeFlag);
    EXPECT_EQ(0x5Eu, locations_[1].Bus);
    EXPECT_EQ(0x20u, locations_[1].DeviceFunction);
    EXPECT_EQ(3u, locations_[1].AccessRoute);
    EXPECT_EQ(table[3].DeviceList[0], 1u);

    uint64_t handle = 0;
    KEP_BASE_DRIVER_INTERFACE *entry = nullptr;
    ASSERT_EQ(0u, _KepOsSpecFindNativeBaseDriverDeviceHandle(&locations_[1], &entry, &handle));
    EXPECT_EQ(&table[3], entry);
    EXPECT_EQ(0x4B00005E20ull, handle);
    KEP_DEVICE_LOCATION unknown = NativeLocation(0x3B, 0, 1, 0);
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecFindNativeBaseDriverDeviceHandle(&unknown, &entry, &handle));
    EXPECT_EQ(1u, _KepOsSpecFindNativeBaseDriverDeviceHandle(&unknown, &entry, nullptr));
    EXPECT_EQ(&table[0], _KepOsSpecFindBaseDriverInterface("dorvn"));
    EXPECT_EQ(nullptr, _KepOsSpecFindBaseDriverInterface("xoln"));

    std::string log = Log();
    EXPECT_TRUE(Contains(log, "_KepOsSpecOpenBaseDriverInterfaces: Interface 'dorvn_DrvMgmtToKernel' correctly "
                              "initialized\n"));
    EXPECT_TRUE(Contains(log, "_KepOsSpecOpenBaseDriverInterfaces: Interface 'teskn-ens_DrvMgmtToKernel' "
                              "initialization failure (Result = -1/ errno = 2)\n"));
}

TEST_F(NativeHost, DeviceCountWithoutRoomCountsEverythingAndStoresNothing)
{
    KEP_DEVICE_LOCATION array[2] = {};
    std::memset(array, 0x5A, sizeof(array));
    uint16_t count = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOsSpecReadDeviceLocationsFromBaseDrivers(array, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0x5Au, array[0].Bus);
    count = 1;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOsSpecReadDeviceLocationsFromBaseDrivers(array, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0x3Bu, array[0].Bus);
    EXPECT_EQ(0x5Au, array[0].Reserved0); // the caller's other bytes stay
    EXPECT_EQ(0x5Au, array[1].Bus);
    count = 0;
    EXPECT_EQ(0u, _KepOsSpecReadDeviceLocationsFromBaseDrivers(nullptr, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1u, _KepOsSpecReadDeviceLocationsFromBaseDrivers(array, nullptr));
    EXPECT_TRUE(Contains(Log(), "Array is too small 2 > 0"));
}

TEST_F(NativeHost, ConnectsBindsAndDisconnects)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    EXPECT_EQ(1, forty_->record.BaseDriverDescriptor);
    EXPECT_EQ(&_KepOsSpecGetBaseDriverInterfaceTable()[0], forty_->context.BaseDriverInterface);
    EXPECT_EQ(0x4B00003B00ull, forty_->context.NativeDeviceHandle);
    EXPECT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    EXPECT_EQ(0u, _KepDisconnectFromBaseDriver(&forty_->record));
    EXPECT_EQ(0, forty_->record.BaseDriverDescriptor);
    EXPECT_EQ(nullptr, forty_->context.BaseDriverInterface);

    ChannelAdapter noContext(locations_[0]);
    noContext.record.OsContext = nullptr;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepConnectToBaseDriver(&noContext.record));
    ChannelAdapter unlisted(NativeLocation(0x3B, 0, 1, 0));
    EXPECT_NE(0u, _KepConnectToBaseDriver(&unlisted.record));
    EXPECT_TRUE(Contains(Log(), "_KepConnectToBaseDriver: Base driver already connected!\n"));
}

TEST_F(NativeHost, RegistersOfTwoAdaptersAreTheirOwn)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&hundred_->record));
    uint8_t *fortyBase = forty_->record.MappedRegisterBase;
    uint8_t *hundredBase = hundred_->record.MappedRegisterBase;
    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&forty_->record, fortyBase + 0x100, 0x12345678, 4));
    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&hundred_->record, hundredBase + 0x100, 0xCAFEF00D, 4));
    EXPECT_EQ(0x12345678u, _KepOsSpecReadRegisterViaBaseDriver(&forty_->record, fortyBase + 0x100, 4));
    EXPECT_EQ(0xCAFEF00Du, _KepOsSpecReadRegisterViaBaseDriver(&hundred_->record, hundredBase + 0x100, 4));
    EXPECT_EQ(0u, _KepOsSpecRegisterAccessStatus);
}

TEST_F(NativeHost, FlashWindowTailReadsAndWritesTheLastDword)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    KEP_ADAPTER_STRUCTURE *adapter = &forty_->record;
    uint8_t *window = adapter->MappedRegisterBase + 0x10000;
    adapter->FlashInfo.WindowBase = window;
    adapter->FlashInfo.WindowSize = 0x1000;
    ASSERT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(adapter, window + 0xFFC, 0xAABBCCDD, 4));
    EXPECT_EQ(0xAABBCCDDu, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0xFFC, 4));
    EXPECT_EQ(0xAABBu, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0xFFE, 4));
    EXPECT_EQ(0xAABBCCu, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0xFFD, 4));
    EXPECT_EQ(0xAAu, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0xFFF, 1));
    // Writing 2 bytes before the end keeps the two bytes before them.
    ASSERT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(adapter, window + 0xFFE, 0x1122, 2));
    EXPECT_EQ(0x1122CCDDu, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0xFFC, 4));
    EXPECT_TRUE(Contains(Log(), "_KepOsSpecWriteRegisterViaBaseDriver: Reading last DWORD (Value = 0xAABBCCDD) to "
                                "write not aligned bytes to the adapter 59/0/0\n"));
}

TEST_F(NativeHost, PciConfigurationComesFromTheDriver)
{
    uint32_t dwords[64] = {};
    ASSERT_EQ(0u, _KepOsSpecReadPciDeviceFromBaseDriver(&locations_[0], dwords, 16));
    EXPECT_EQ(0x15728086u, dwords[0]);
    uint32_t dword = 0;
    ASSERT_EQ(0u, _KepOsSpecReadPciConfigFromNativeBaseDriver(&locations_[1], 0, &dword));
    EXPECT_EQ(0x15928086u, dword);
    EXPECT_EQ(1u, _KepOsSpecReadPciConfigFromNativeBaseDriver(&locations_[1], 64, &dword));
    uint32_t data[2] = {};
    ASSERT_EQ(0u, _KepOsSpecReadPciDataFromNativeBaseDriver(&locations_[0], 0, 2, data));
    EXPECT_EQ(0x15728086u, data[0]);
    EXPECT_EQ(dwords[1], data[1]);
    EXPECT_EQ(1u, _KepOsSpecReadPciDataFromNativeBaseDriver(&locations_[0], 0, 25, data));
    KEP_DEVICE_LOCATION unknown = NativeLocation(0x3B, 0, 1, 0);
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecReadPciConfigFromNativeBaseDriver(&unknown, 0, &dword));
    EXPECT_TRUE(Contains(Log(), "Base driver handle not found\n"));
}

TEST_F(NativeHost, VersionsComeFromTheDriverAndItsVib)
{
    char version[32] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersionByLocation(&locations_[0], version, sizeof(version)));
    EXPECT_STREQ("2.1.4-sim", version);
    ASSERT_EQ(0u, KepGetBaseDriverVersion(&hundred_->record, version, sizeof(version)));
    EXPECT_STREQ("1.0.0", version);
    ASSERT_EQ(0u, KepGetBaseDriverVersionById(KEP_BASE_DRIVER_ID_DORVN, version, sizeof(version)));
    EXPECT_STREQ("2.1.4-sim", version);
    char small[4] = {};
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE,
              _KepOsSpecInvokeBaseDriverInfoMethod(&_KepOsSpecGetBaseDriverInterfaceTable()[0], small, sizeof(small)));
    EXPECT_STREQ("2.1", small);
    EXPECT_TRUE(Contains(Log(), "_KepOsSpecInvokeBaseDriverInfoMethod: Version length from base driver is too big! "
                                "(9 > 4)\n"));
}

TEST_F(NativeHost, NvmReadOfTenThousandBytesTravelsInThreeChunks)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    const std::vector<uint8_t> written = Pattern(10000, 3);
    ASSERT_EQ(0u, _KepOsSpecWriteNvmViaBaseDriver(&forty_->record, 3, 0, 0, 0x100, written.data(), 10000));
    std::vector<uint8_t> read(10000, 0);
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0x100, read.data(), 10000));
    EXPECT_EQ(written, read);
    // The driver refuses chunks above 4096 bytes, so the request was split;
    // what lies around the range is untouched erased NVM.
    uint8_t edges[2] = {};
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0xFF, edges, 1));
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0x100 + 10000, edges + 1, 1));
    EXPECT_EQ(0xFF, edges[0]);
    EXPECT_EQ(0xFF, edges[1]);
}

TEST_F(NativeHost, EepromWordsEraseAndCheckedDeviceId)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    const uint16_t word = 0xBEEF;
    ASSERT_EQ(0u, _KepBaseDriverWriteEeprom16(&forty_->record, 3, 0x20, &word));
    uint16_t back = 0;
    ASSERT_EQ(0u, _KepBaseDriverReadEeprom16(&forty_->record, 0x20, &back));
    EXPECT_EQ(0xBEEF, back);
    ASSERT_EQ(0u, _KepBaseDriverEraseNvmModule(&forty_->record, 0, 0x100));
    ASSERT_EQ(0u, _KepBaseDriverReadEeprom16(&forty_->record, 0x20, &back));
    EXPECT_EQ(0xFFFF, back);
    // A configuration word with another device ID is refused by the driver (-EINVAL).
    forty_->record.DeviceId = 0x1234;
    EXPECT_EQ(1u, _KepBaseDriverReadEeprom16(&forty_->record, 0x20, &back));
    EXPECT_TRUE(Contains(Log(), "Error while invoking NVM access method"));
}

namespace {
class FailingThirdWrite : public NativeHost {
protected:
    std::string Faults() const override { return "[faults]\nforty.nvm_write_fail_chunk = 3\n"; }
};
} // namespace

TEST_F(FailingThirdWrite, TenThousandBytesAreWrittenAs4096Then4096Then1808)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    const std::vector<uint8_t> data = Pattern(10000, 9);
    // The third chunk (bytes 8192-9999) fails: the driver's -EIO.
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED,
              _KepOsSpecWriteNvmViaBaseDriver(&forty_->record, 3, 0, 0, 0, data.data(), 10000));
    std::vector<uint8_t> nvm(10000, 0);
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0, nvm.data(), 10000));
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8192, nvm.begin()));
    EXPECT_EQ(std::vector<uint8_t>(1808, 0xFF), std::vector<uint8_t>(nvm.begin() + 8192, nvm.end()));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Error while invoking NVM access method: Result = 0, Command = 12, Configuration = "
                              "0x15720300, Offset = 0x2000, Length = 1808, Status = -5"));
    EXPECT_TRUE(Contains(log, "Cannot write NVM via Base Driver, module 0, offset 0x0, data length 10000.\n"));
}

namespace {
class AlwaysReconfiguring : public NativeHost {
protected:
    std::string Faults() const override { return "[faults]\nforty.nvm_reconfiguring = always\n"; }
};
class ReconfiguringThrice : public NativeHost {
protected:
    std::string Faults() const override { return "[faults]\nforty.nvm_reconfiguring = 3\n"; }
};
} // namespace

TEST_F(AlwaysReconfiguring, GivesUpAfter120AttemptsAnd119Waits)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    uint8_t data[16] = {};
    const uint64_t waitsBefore = SimClockWaitCount();
    const uint64_t before = SimClockNow();
    EXPECT_EQ(KEP_STATUS_POST_RESET_RECONFIGURATION, _KepBaseDriverReadNvm(&forty_->record, 0, 0, data, sizeof(data)));
    // Each 500 ms wait is one step of the virtual clock.
    EXPECT_EQ(119u, SimClockWaitCount() - waitsBefore);
    EXPECT_GE(SimClockNow() - before, 119ull * 500ull * 1000000ull);
    EXPECT_LT(SimClockNow() - before, 120ull * 500ull * 1000000ull);
    std::string log = Log();
    EXPECT_EQ(119u, CountOf(log, "OS driver post-reset reconfiguration is in progress\n"));
    EXPECT_EQ(1u, CountOf(log, "OS driver has not completed post-reset reconfiguration process\n"));
}

TEST_F(ReconfiguringThrice, SucceedsOnceTheDriverIsReady)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    uint8_t data[16] = {};
    const uint64_t waitsBefore = SimClockWaitCount();
    EXPECT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0, data, sizeof(data)));
    EXPECT_EQ(3u, SimClockWaitCount() - waitsBefore);
    EXPECT_EQ(3u, CountOf(Log(), "OS driver post-reset reconfiguration is in progress\n"));
}

namespace {
class BusyOnce : public NativeHost {
protected:
    std::string Faults() const override { return "[faults]\nforty.nvm_busy = 1\n"; }
};
} // namespace

TEST_F(BusyOnce, BusyLastWriteBlockReArmsTheOpenFlagAndIsSentAgain)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    // A write transaction is open on both sides; the driver's busy answer
    // falls on its last block.
    *_KepOsSpecGetNvmOpenFlag(true) = 1;
    SimDeviceOf(SimHostCurrent().adapters[0])->transactionOpen[1] = true;
    const std::vector<uint8_t> block = Pattern(64, 1);
    EXPECT_EQ(KEP_STATUS_FLASH_BUSY, _KepOsSpecWriteNvmViaBaseDriver(&forty_->record, 2, 0, 0, 0x40, block.data(), 64));
    EXPECT_EQ(1u, *_KepOsSpecGetNvmOpenFlag(true));
    // The repeat closes the transaction with the same block (code 0x200).
    EXPECT_EQ(0u, _KepOsSpecWriteNvmViaBaseDriver(&forty_->record, 2, 0, 0, 0x40, block.data(), 64));
    EXPECT_EQ(0u, *_KepOsSpecGetNvmOpenFlag(true));
    EXPECT_FALSE(SimDeviceOf(SimHostCurrent().adapters[0])->transactionOpen[1]);
    std::vector<uint8_t> back(64, 0);
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&forty_->record, 0, 0x40, back.data(), 64));
    EXPECT_EQ(block, back);
}

TEST_F(BusyOnce, FailedOpeningBlockClosesTheTransaction)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    uint8_t block[8] = {};
    EXPECT_EQ(KEP_STATUS_FLASH_BUSY, _KepOsSpecReadNvmViaBaseDriver(&forty_->record, 0, 0, 0, block, sizeof(block)));
    EXPECT_EQ(0u, *_KepOsSpecGetNvmOpenFlag(false));
    EXPECT_EQ(0u, _KepOsSpecReadNvmViaBaseDriver(&forty_->record, 0, 0, 0, block, sizeof(block)));
    EXPECT_EQ(1u, *_KepOsSpecGetNvmOpenFlag(false));
    EXPECT_EQ(0u, _KepOsSpecReadNvmViaBaseDriver(&forty_->record, 2, 0, 8, block, sizeof(block)));
    EXPECT_EQ(0u, *_KepOsSpecGetNvmOpenFlag(false));
}

namespace {
class FailingRegisterReads : public NativeHost {
protected:
    std::string Faults() const override { return "[faults]\nforty.register_read_fail = all\n"; }
};
} // namespace

TEST_F(FailingRegisterReads, FailedReadIsReportedThroughTheAccessStatus)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    KEP_ADAPTER_STRUCTURE *adapter = &forty_->record;
    _KepOsSpecRegisterAccessStatus = 0;
    EXPECT_EQ(0u, _KepOsSpecReadRegisterViaBaseDriver(adapter, adapter->MappedRegisterBase + 0x8, 4));
    EXPECT_EQ(KEP_STATUS_CANNOT_ACCESS_REGISTERS, _KepOsSpecRegisterAccessStatus);
    // A tail write whose old dword cannot be read writes nothing.
    adapter->FlashInfo.WindowBase = adapter->MappedRegisterBase + 0x10000;
    adapter->FlashInfo.WindowSize = 0x1000;
    EXPECT_FALSE(_KepOsSpecWriteRegisterViaBaseDriver(adapter, adapter->FlashInfo.WindowBase + 0xFFE, 0x1, 2));
    EXPECT_EQ(0u, SimDeviceStoredRegister(SimDeviceOf(SimHostCurrent().adapters[0]), 0x10FFC));
    EXPECT_TRUE(Contains(Log(), "_KepOsSpecReadRegisterViaNativeBaseDriver: Cannot read from 0xf0000008 address "
                                "from the adapter 59/0/0. VMK Result = 0, Req Status = -5\n"));
}

TEST_F(NativeHost, ClosingDestroysEveryOpenInterface)
{
    EXPECT_EQ(0u, _KepOsSpecCloseBaseDriverInterfaces());
    KEP_BASE_DRIVER_INTERFACE *table = _KepOsSpecGetBaseDriverInterfaceTable();
    EXPECT_EQ(0u, table[0].Handle);
    EXPECT_STREQ("", table[3].Name);
    EXPECT_EQ(0u, _KepOsSpecCloseBaseDriverInterfaces());
    EXPECT_EQ(0u, _KepOsSpecOpenBaseDriverInterfaces());
    EXPECT_STREQ("sivon", table[3].Name);
}

TEST_F(ChannelTest, ALaterSlotListingTheSameFunctionWins)
{
    KEP_BASE_DRIVER_INTERFACE *table = _KepOsSpecGetBaseDriverInterfaceTable();
    const uint64_t handles[2] = {0x11, 0x44};
    const int slots[2] = {1, 4};
    for (int i = 0; i < 2; i++) {
        KEP_BASE_DRIVER_INTERFACE &entry = table[slots[i]];
        std::strcpy(entry.Name, _KepOsSpecGetBaseDriverSlotName(slots[i]));
        entry.DeviceList[0] = 1;
        entry.DeviceList[1] = 0x03;
        entry.DeviceList[2] = 0x41; // device 1, function 2
        for (int b = 0; b < 8; b++) {
            entry.DeviceList[3 + b] = static_cast<uint8_t>(handles[i] >> (8 * b));
        }
    }
    KEP_DEVICE_LOCATION location = NativeLocation(3, 1, 2, 1);
    KEP_BASE_DRIVER_INTERFACE *found = nullptr;
    uint64_t handle = 0;
    ASSERT_EQ(0u, _KepOsSpecFindNativeBaseDriverDeviceHandle(&location, &found, &handle));
    EXPECT_EQ(&table[4], found);
    EXPECT_EQ(0x44u, handle);
    EXPECT_TRUE(Contains(Log(), "Base driver 0 (dorvn) is not opened"));
}

TEST_F(NativeHost, ConfigurationWordCarriesDeviceFlagsCodeAndModule)
{
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&forty_->record));
    uint8_t data[32] = {};
    // The generic device model has no admin queue and no module 5: the
    // driver answers -EOPNOTSUPP, and the failure line shows what was sent.
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED,
              _KepBaseDriverSendAqCommand(&forty_->record, 0x701, data, sizeof(data)));
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED, _KepBaseDriverReadAqDescriptor(&forty_->record, 0, data, sizeof(data)));
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED,
              _KepBaseDriverReadAqDescriptor(&forty_->record, 0x702, data, sizeof(data)));
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED,
              _KepOsSpecWriteNvmViaBaseDriver(&forty_->record, 3, 3, 5, 0x80, data, 4));
    EXPECT_EQ(KEP_STATUS_IO_DRIVER_CALL_FAILED, _KepOsSpecReadNvmViaBaseDriver(&forty_->record, 3, 5, 0x80, data, 4));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Command = 12, Configuration = 0x15720F00, Offset = 0x701, Length = 32, Status = -95"));
    EXPECT_TRUE(Contains(log, "Command = 11, Configuration = 0x15720F00, Offset = 0x0, Length = 32"));
    EXPECT_TRUE(Contains(log, "Command = 11, Configuration = 0x15720E00, Offset = 0x702, Length = 32"));
    EXPECT_TRUE(Contains(log, "Command = 12, Configuration = 0x15723305, Offset = 0x80, Length = 4"));
    EXPECT_TRUE(Contains(log, "Command = 11, Configuration = 0x15720305, Offset = 0x80, Length = 4"));
}

TEST_F(NativeHost, VersionFallsBackToTheSoftwareListingWhenTheDriverCannotAnswer)
{
    _KepOsSpecGetBaseDriverInterfaceTable()[0].Handle = 0;
    char version[32] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersionByLocation(&locations_[0], version, sizeof(version)));
    EXPECT_STREQ("2.1.4-sim", version);
    std::vector<std::string> history = SimShellHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ("esxcli software vib list | grep dorvn", history.back());
}

TEST_F(NativeHost, ModuleToolVersionFallsBackToEsxcliOnlyWhenAsked)
{
    SimShellSetAnswer("esxcli software vib list | grep xoln", 0, "xoln  1.9.0-1OEM  Tarvo  VMwareCertified\n");
    char version[32] = {};
    unsetenv("MOX_CHECK_ESXCLI");
    EXPECT_NE(0u, _KepOsSpecGetBaseDriverVersionViaCommand("xoln", version, sizeof(version)));
    setenv("MOX_CHECK_ESXCLI", "TRUE", 1);
    EXPECT_EQ(0u, _KepOsSpecGetBaseDriverVersionViaCommand("xoln", version, sizeof(version)));
    unsetenv("MOX_CHECK_ESXCLI");
    EXPECT_STREQ("1.9.0-1OEM", version);
    ASSERT_EQ(0u, _KepOsSpecGetBaseDriverVersionViaCommand("dorvn", version, sizeof(version)));
    EXPECT_STREQ("2.1.4-sim,", version);
}

TEST_F(NativeHost, ConnectionToAnInterfaceWithoutHandleIsRefused)
{
    _KepOsSpecGetBaseDriverInterfaceTable()[3].Handle = 0;
    hundred_->context.BaseDriverInterface = nullptr;
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepConnectToBaseDriver(&hundred_->record));
    EXPECT_EQ(nullptr, hundred_->context.BaseDriverInterface);
    EXPECT_EQ(0, hundred_->record.BaseDriverDescriptor);
    // A driver whose interface did not open is not found at all.
    std::memset(_KepOsSpecGetBaseDriverInterfaceTable()[0].Name, 0, KEP_BASE_DRIVER_NAME_SIZE);
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepConnectToBaseDriver(&forty_->record));
}
