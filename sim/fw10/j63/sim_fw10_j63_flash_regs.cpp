// The J63 flash command registers: the host sets a command (read, write,
// 4 KiB sector erase), a flash byte address and a size, puts a write's
// words into the write-data register, and starts the operation through the
// control register (bit 31). It runs on the adapter's flash (nvm.bin, the
// array the firmware serves) at once; the control register reads bit 31
// while it runs (the flash_busy switch: N reads, or always: it never ends
// and changes nothing). The result register says bit 31 failed (outside
// the flash, a transfer that crosses a 64-byte block, a refused erase or
// write, the flash_cmd_error switch), bit 30 the words do not match the
// size. A read's words are taken one by one from the read-data register.
// Programming only clears bits.
#include <cstdlib>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw10_j63_i.h"
#include "sim_fw_flash_faults.h"

namespace {

constexpr uint32_t kBlock = 64;
constexpr uint32_t kSector = 4096;
constexpr uint32_t kReadWordsShift = 8;
constexpr uint32_t kReadWordsMask = 0x3Fu;
constexpr size_t kMostWriteWords = kBlock / 4;

SimFw10J63FlashRegs &Regs(SimFw10 *fw) { return SimFw10J63Of(fw)->flashRegs; }

// A transfer of whole words inside one 64-byte block of the flash.
bool TransferFits(const SimDevice *device, uint32_t address, uint32_t size)
{
    return size != 0 && size <= kBlock && size % 4 == 0 && (address % kBlock) + size <= kBlock &&
           static_cast<uint64_t>(address) + size <= device->adapter->nvmSize;
}

uint32_t Read(SimDevice *device, SimFw10J63FlashRegs &regs, uint32_t start)
{
    const uint32_t words = (start >> kReadWordsShift) & kReadWordsMask;
    if (words * 4 != regs.size) {
        return SIM_FW10_J63_FLASH_RESULT_SIZE_MISMATCH;
    }
    std::vector<uint8_t> bytes(regs.size, 0xFF);
    if (!TransferFits(device, regs.address, regs.size) ||
        !SimDeviceReadNvm(device, regs.address, bytes.data(), regs.size)) {
        return SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    for (uint32_t i = 0; i < words; i++) {
        regs.readData.push_back(KepGetLe32(&bytes[4 * i]));
    }
    return 0;
}

uint32_t Write(SimDevice *device, SimFw10J63FlashRegs &regs)
{
    if (regs.writeData.size() * 4 != regs.size) {
        return SIM_FW10_J63_FLASH_RESULT_SIZE_MISMATCH;
    }
    std::vector<uint8_t> bytes(regs.size, 0xFF);
    if (!TransferFits(device, regs.address, regs.size) ||
        !SimDeviceReadNvm(device, regs.address, bytes.data(), regs.size)) {
        return SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    if (SimFwFlashWrite(device) == SimFwFlashFault::Refuse) {
        return SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    for (uint32_t i = 0; i < regs.size; i++) {
        bytes[i] &= static_cast<uint8_t>(regs.writeData[i / 4] >> (8 * (i % 4)));
    }
    return SimDeviceWriteNvm(device, regs.address, bytes.data(), regs.size) ? 0u
                                                                             : SIM_FW10_J63_FLASH_RESULT_FAILED;
}

uint32_t Erase(SimDevice *device, const SimFw10J63FlashRegs &regs)
{
    const uint32_t sector = regs.address - regs.address % kSector;
    if (static_cast<uint64_t>(sector) + kSector > device->adapter->nvmSize) {
        return SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    const SimFwFlashFault fault = SimFwFlashErase(device);
    if (fault == SimFwFlashFault::Refuse) {
        return SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    const uint32_t length = fault == SimFwFlashFault::PowerCut ? SimFwFlashHalfErased(kSector, kSector) : kSector;
    const std::vector<uint8_t> erased(length, 0xFF);
    return SimDeviceWriteNvm(device, sector, erased.data(), length) ? 0u : SIM_FW10_J63_FLASH_RESULT_FAILED;
}

void Start(SimDevice *device, SimFw10J63FlashRegs &regs, uint32_t value)
{
    regs.readData.clear();
    regs.readAt = 0;
    regs.result = 0;
    const std::string busy = SimHostFault(device->adapter->name, "flash_busy");
    regs.busyForever = busy == "always";
    regs.busyLeft = busy.empty() || regs.busyForever ? 0 : std::strtoull(busy.c_str(), nullptr, 0);
    if (regs.busyForever || SimFwFlashPowerIsCut(device)) {
        regs.busyForever = true;
        regs.writeData.clear();
        return;
    }
    if (!SimFw10J63FlashRegistersServe(device) || SimFwFaultCounted(device, "flash_cmd_error")) {
        regs.result = SIM_FW10_J63_FLASH_RESULT_FAILED;
    } else if (regs.command == SIM_FW10_J63_FLASH_CMD_READ) {
        regs.result = Read(device, regs, value);
    } else if (regs.command == SIM_FW10_J63_FLASH_CMD_WRITE) {
        regs.result = Write(device, regs);
    } else if (regs.command == SIM_FW10_J63_FLASH_CMD_ERASE) {
        regs.result = Erase(device, regs);
    } else {
        regs.result = SIM_FW10_J63_FLASH_RESULT_FAILED;
    }
    regs.writeData.clear();
}

uint32_t Control(SimFw10J63FlashRegs &regs)
{
    if (regs.busyForever) {
        return regs.control | SIM_FW10_J63_FLASH_CONTROL_BUSY;
    }
    if (regs.busyLeft > 0) {
        regs.busyLeft--;
        return regs.control | SIM_FW10_J63_FLASH_CONTROL_BUSY;
    }
    return regs.control & ~SIM_FW10_J63_FLASH_CONTROL_BUSY;
}

} // namespace

bool SimFw10J63FlashRegsRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    SimFw10J63FlashRegs &regs = Regs(fw);
    switch (offset) {
    case SIM_FW10_J63_FLASH_CONTROL:
        *value = Control(regs);
        return true;
    case SIM_FW10_J63_FLASH_RESULT:
        *value = regs.result;
        return true;
    case SIM_FW10_J63_FLASH_COMMAND:
        *value = regs.command;
        return true;
    case SIM_FW10_J63_FLASH_ADDRESS:
        *value = regs.address;
        return true;
    case SIM_FW10_J63_FLASH_SIZE:
        *value = regs.size;
        return true;
    case SIM_FW10_J63_FLASH_WRITE_DATA:
        *value = 0;
        return true;
    case SIM_FW10_J63_FLASH_READ_DATA:
        *value = regs.readAt < regs.readData.size() ? regs.readData[regs.readAt++] : 0u;
        return true;
    default:
        return false;
    }
}

bool SimFw10J63FlashRegsWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    SimFw10J63FlashRegs &regs = Regs(fw);
    const bool running = regs.busyForever || regs.busyLeft > 0;
    switch (offset) {
    case SIM_FW10_J63_FLASH_CONTROL:
        if ((value & SIM_FW10_J63_FLASH_CONTROL_BUSY) != 0 && !running) {
            regs.control = value & ~SIM_FW10_J63_FLASH_CONTROL_BUSY;
            Start(fw->device, regs, value);
        }
        return true;
    case SIM_FW10_J63_FLASH_COMMAND:
        regs.command = value;
        return true;
    case SIM_FW10_J63_FLASH_ADDRESS:
        regs.address = value;
        return true;
    case SIM_FW10_J63_FLASH_SIZE:
        regs.size = value;
        return true;
    case SIM_FW10_J63_FLASH_WRITE_DATA:
        if (regs.writeData.size() <= kMostWriteWords) {
            regs.writeData.push_back(value);
        }
        return true;
    case SIM_FW10_J63_FLASH_RESULT:
    case SIM_FW10_J63_FLASH_READ_DATA:
        return true; // the flash's
    default:
        return false;
    }
}

uint16_t SimFw10J63SetPhyControl(SimFw10J63Command *)
{
    // The PHY interface is taken or given back; nothing here uses it.
    return SIM_FW_RC_OK;
}
