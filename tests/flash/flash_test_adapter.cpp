#include "flash_test_adapter.h"

#include "sim_control.h"
#include "sim_host.h"

namespace {
uint32_t g_acquired = 0;
uint32_t g_released = 0;

// The device of the host in use (looked up again after every reload).
SimDevice *g_device = nullptr;
SimDevice *CurrentDevice()
{
    if (g_device == nullptr) {
        g_device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    }
    return g_device;
}

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    return SimDeviceReadRegister(CurrentDevice(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    return SimDeviceWriteRegister(CurrentDevice(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

KEP_STATUS Acquire(KEP_ADAPTER_HANDLE, bool)
{
    g_acquired++;
    return KEP_SUCCESS;
}

KEP_STATUS Release(KEP_ADAPTER_HANDLE)
{
    g_released++;
    return KEP_SUCCESS;
}

KEP_STATUS NoOp(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

std::string Description(const FlashTestChip &chip)
{
    char text[400];
    snprintf(text, sizeof text,
             "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1533\ndriver = xoln\nfamily = 1g\n"
             "nvm_size = 0x%x\nflash_jedec = 0x%x\nflash_legacy_id = 0x%x\n",
             0x20000 + chip.FlashSize, chip.Jedec, chip.LegacyId);
    return text;
}
} // namespace

void FlashTestBitBangLines(KEP_FLASH_INFO &Info)
{
    Info.BitBangControlRegister = 0x1C;
    Info.BitBangDataRegister = 0x1C;
    Info.ClockMask = 0x1;
    Info.ChipSelectMask = 0x2;
    Info.DataOutMask = 0x4;
    Info.DataInMask = 0x8;
    Info.DataInShift = 3;
}

FlashTestAdapter::FlashTestAdapter(const FlashTestChip &chip) : m_host(Description(chip))
{
    if (!m_host.Ok()) {
        m_error = m_host.Error();
        return;
    }
    SimClockUseVirtual(true);
    g_device = nullptr;
    g_acquired = g_released = 0;
    KEP_DEVICE_LOCATION location = {};
    if (_KepCreateAdapterHandle(&location, &m_record) != KEP_SUCCESS) {
        m_error = "no adapter record";
        m_record = nullptr;
        return;
    }
    KEP_FLASH_INFO &info = m_record->FlashInfo;
    info.WindowSize = chip.FlashSize;
    info.FlashSize = chip.FlashSize;
    FlashTestBitBangLines(info);
    info.FlashSoftwareControlRegister = 0x12048;
    info.FlashSoftwareDataRegister = 0x1204C;
    info.FlashSoftwareCountRegister = 0x12050;
    KEP_ADAPTER_FUNCTION_TABLE &table = m_record->FunctionTable;
    table.ReadMacRegister32 = ReadRegister;
    table.WriteMacRegister32 = WriteRegister;
    table.AcquireFlashOwnership = Acquire;
    table.ReleaseFlashOwnership = Release;
    table.EnableFlashWrite = NoOp;
    table.DisableFlashWrite = NoOp;
}

FlashTestAdapter::~FlashTestAdapter()
{
    if (m_record != nullptr) {
        _KepDestroyAdapterHandle(m_record);
    }
    g_device = nullptr;
    SimClockUseVirtual(false);
}

SimDevice *FlashTestAdapter::Device() const { return CurrentDevice(); }

bool FlashTestAdapter::SetFault(const std::string &name, const std::string &value)
{
    bool done = m_host.SetFault("port0." + name, value);
    g_device = nullptr;
    return done;
}

std::vector<uint8_t> FlashTestAdapter::Flash(uint32_t offset, uint32_t length) const
{
    std::vector<uint8_t> bytes(length);
    SimDeviceReadNvm(Device(), 0x20000 + offset, bytes.data(), length);
    return bytes;
}

void FlashTestAdapter::FillFlash(uint32_t offset, const std::vector<uint8_t> &bytes) const
{
    SimDeviceWriteNvm(Device(), 0x20000 + offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint32_t FlashTestAdapter::Acquired() const { return g_acquired; }
uint32_t FlashTestAdapter::Released() const { return g_released; }

std::vector<uint8_t> FlashTestPattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    uint32_t state = Seed * 2654435761u + 1;
    for (auto &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
        if (b == 0xFF) {
            b = 0x5A;
        }
    }
    return bytes;
}
