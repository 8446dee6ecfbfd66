// The legacy base drivers' character devices and the /proc/bus/pci tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>

#include "kep_platform.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_test_records.h"

namespace {
const char *const kHost = "[host]\n"
                          "[adapter lan0]\nlocation = 0000:5e:00.1\ndevice = 0x10fb\ndriver = net-tesk\n"
                          "vmnic = vmnic4\nnvm_size = 0x8000\n"
                          "[adapter fast]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                          "vmnic = vmnic0\n";

// A 40-byte interface request whose data pointer (bytes 16-23) points at data.
std::vector<uint8_t> InterfaceRequest(void *data)
{
    std::vector<uint8_t> request(40, 0);
    uint64_t pointer = reinterpret_cast<uintptr_t>(data);
    for (int i = 0; i < 8; i++) {
        request[16 + i] = static_cast<uint8_t>(pointer >> (8 * i));
    }
    return request;
}

int RegisterIoctl(int descriptor, uint32_t command, uint32_t offset, uint32_t *value)
{
    std::vector<uint8_t> record(12, 0);
    Put32(record, 0, command);
    Put32(record, 4, offset);
    Put32(record, 8, *value);
    std::vector<uint8_t> request = InterfaceRequest(record.data());
    int result = KepPlatDeviceIoctl(descriptor, 0x89F8, request.data());
    *value = Get32(record, 8);
    return result;
}

// The NVM request: {cmd, configuration word, offset, length, data}, 20 bytes
// more than the data.
int NvmIoctl(int descriptor, uint32_t command, uint32_t word, uint32_t offset, std::vector<uint8_t> *data)
{
    std::vector<uint8_t> record(data->size() + 20, 0);
    Put32(record, 0, command);
    Put32(record, 4, word);
    Put32(record, 8, offset);
    Put32(record, 12, static_cast<uint32_t>(data->size()));
    std::copy(data->begin(), data->end(), record.begin() + 16);
    std::vector<uint8_t> request = InterfaceRequest(record.data());
    int result = KepPlatDeviceIoctl(descriptor, 0x8946, request.data());
    std::copy(record.begin() + 16, record.begin() + 16 + static_cast<long>(data->size()), data->begin());
    return result;
}
} // namespace

TEST(LegacyDriver, DeviceNodesOpenOnlyForLegacyInterfaces)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    int descriptor = KepPlatOpenDevice("/dev/char/vmkdriver/vmnic4", O_RDWR);
    EXPECT_GT(descriptor, 0);
    for (const char *path : {"/dev/char/vmkdriver/vmnic0", "/dev/char/vmkdriver/vmnic9", "/dev/char/vmnic4",
                             "/dev/char/vmkdriver/../vmkdriver/vmnic4"}) {
        errno = 0;
        EXPECT_EQ(-1, KepPlatOpenDevice(path, O_RDWR)) << path;
        EXPECT_EQ(ENOENT, errno) << path;
    }
    EXPECT_EQ(0, KepPlatCloseDevice(descriptor));
    EXPECT_EQ(-1, KepPlatCloseDevice(descriptor));
    uint32_t value = 0;
    EXPECT_EQ(-1, RegisterIoctl(descriptor, 9, 0, &value));
    EXPECT_EQ(EBADF, errno);
    ASSERT_TRUE(host.SetFault("driver.net-tesk", "unloaded"));
    EXPECT_EQ(-1, KepPlatOpenDevice("/dev/char/vmkdriver/vmnic4", O_RDWR));
}

TEST(LegacyDriver, RegisterAndNvmIoctls)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    int descriptor = KepPlatOpenDevice("/dev/char/vmkdriver/vmnic4", O_RDWR);
    ASSERT_GT(descriptor, 0);
    uint32_t value = 0x12345678;
    ASSERT_EQ(0, RegisterIoctl(descriptor, 10, 0x10010, &value));
    value = 0;
    ASSERT_EQ(0, RegisterIoctl(descriptor, 9, 0x10010, &value));
    EXPECT_EQ(0x12345678u, value);
    EXPECT_EQ(-1, RegisterIoctl(descriptor, 8, 0, &value));
    EXPECT_EQ(EINVAL, errno);

    std::vector<uint8_t> data(6000);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<uint8_t>(i ^ 0x5A);
    }
    ASSERT_EQ(0, NvmIoctl(descriptor, 12, NvmWord(0x10fb, 0x300, 0), 0x1000, &data)); // whole, not chunked
    std::vector<uint8_t> back(6000, 0);
    ASSERT_EQ(0, NvmIoctl(descriptor, 11, NvmWord(0x10fb, 0x300, 0), 0x1000, &back));
    EXPECT_EQ(data, back);
    std::vector<uint8_t> word(2, 0);
    EXPECT_EQ(-1, NvmIoctl(descriptor, 11, NvmWord(0x10fb, 0x300, 0), 0x8000, &word));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ(-1, NvmIoctl(descriptor, 12, NvmWord(0x10fb, 0xF00, 0), 0x0701, &word));
    EXPECT_EQ(EOPNOTSUPP, errno);
    EXPECT_EQ(-1, KepPlatDeviceIoctl(descriptor, 0x1234, InterfaceRequest(word.data()).data()));
    EXPECT_EQ(ENOTTY, errno);
    EXPECT_EQ(0, KepPlatCloseDevice(descriptor));
}

TEST(LegacyDriver, FaultsReachTheIoctls)
{
    TempSimHost host(std::string(kHost) + "[faults]\nlan0.register_read_fail = all\nlan0.nvm_busy = 1\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    int descriptor = KepPlatOpenDevice("/dev/char/vmkdriver/vmnic4", O_RDWR);
    ASSERT_GT(descriptor, 0);
    uint32_t value = 0;
    EXPECT_EQ(-1, RegisterIoctl(descriptor, 9, 0, &value));
    EXPECT_EQ(EIO, errno);
    std::vector<uint8_t> word(2, 0);
    EXPECT_EQ(-1, NvmIoctl(descriptor, 11, NvmWord(0x10fb, 0x300, 0), 0, &word));
    EXPECT_EQ(EBUSY, errno);
    EXPECT_EQ(0, NvmIoctl(descriptor, 11, NvmWord(0x10fb, 0x300, 0), 0, &word));
    EXPECT_EQ(0, KepPlatCloseDevice(descriptor));
}

TEST(ProcBusPci, ListsLegacyFunctionsWithTheirConfigurationSpace)
{
    TempSimHost host(std::string(kHost) + "[adapter shown]\nlocation = 0000:af:00.0\ndevice = 0x1593\n"
                                          "driver = sivon\nproc_listed = yes\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string root = KepPlatHostPath("/proc/bus/pci");
    std::set<std::string> entries;
    DIR *buses = opendir(root.c_str());
    ASSERT_NE(nullptr, buses);
    for (struct dirent *bus = readdir(buses); bus != nullptr; bus = readdir(buses)) {
        if (bus->d_name[0] == '.') {
            continue;
        }
        DIR *functions = opendir((root + "/" + bus->d_name).c_str());
        ASSERT_NE(nullptr, functions);
        for (struct dirent *entry = readdir(functions); entry != nullptr; entry = readdir(functions)) {
            if (entry->d_name[0] != '.') {
                entries.insert(std::string(bus->d_name) + "/" + entry->d_name);
            }
        }
        closedir(functions);
    }
    closedir(buses);
    EXPECT_EQ((std::set<std::string>{"5e/00.1", "af/00.0"}), entries);
    std::ifstream file(root + "/5e/00.1", std::ios::binary);
    std::vector<uint8_t> space((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(space.size(), 256u);
    EXPECT_EQ(0x10fb8086u, Get32(space, 0));
    EXPECT_EQ(0x02u, space[0x0B]);
    EXPECT_EQ(0x80u, space[0x0E]); // function 1 of a multi-function device
    EXPECT_EQ(0x00010003u, Get32(space, 0x140) & 0xFFFFF);
}

TEST(TwoAdapterHost, SeenThroughTheNativeAndTheLegacyRoute)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string description = scratch.Directory() + "/two.ini";
    std::ofstream(description) << kHost;
    std::string directory = scratch.Directory() + "/made";
    ASSERT_EQ(0, std::system(("'" + std::string(KEP_TEST_SIMHOST) + "' create '" + directory + "' --description '" +
                              description + "'")
                                 .c_str()));
    ASSERT_TRUE(SimHostUse(directory));
    // Native: dorvn lists its one function and answers its configuration space.
    vmk_MgmtApiSignature signature = Signature("dorvn_DrvMgmtToKernel");
    vmk_MgmtUserHandle handle = 0;
    ASSERT_EQ(0, vmk_MgmtUserInit(&signature, 0, &handle));
    std::vector<uint8_t> list = Record(18);
    ASSERT_EQ(0, Invoke(handle, 18, 0, list));
    ASSERT_EQ(1, list[4]);
    EXPECT_EQ(0x3b, list[5]);
    std::vector<uint8_t> info = Record(17);
    Put32(info, 0, 1);
    ASSERT_EQ(0, Invoke(handle, 17, Get64(list, 7), info));
    EXPECT_EQ(0x15728086u, Get32(info, 4));
    EXPECT_EQ(0, vmk_MgmtUserDestroy(handle));
    // Legacy: the vmnic the listing gives opens its node and answers.
    FILE *listing = KepPlatOpenCommand("esxcli network nic list | grep 0000:5e:00.1");
    ASSERT_NE(nullptr, listing);
    char name[32] = {};
    ASSERT_EQ(1, std::fscanf(listing, "%31s", name));
    EXPECT_EQ(0, KepPlatCloseCommand(listing));
    int descriptor = KepPlatOpenDevice((std::string("/dev/char/vmkdriver/") + name).c_str(), O_RDWR);
    ASSERT_GT(descriptor, 0);
    uint32_t value = 7;
    EXPECT_EQ(0, RegisterIoctl(descriptor, 10, 0x20, &value));
    EXPECT_EQ(0, KepPlatCloseDevice(descriptor));
    // The register written through the legacy route persists in the host.
    SimHostReload();
    descriptor = KepPlatOpenDevice("/dev/char/vmkdriver/vmnic4", O_RDWR);
    value = 0;
    EXPECT_EQ(0, RegisterIoctl(descriptor, 9, 0x20, &value));
    EXPECT_EQ(7u, value);
    SimHostUse("");
}
