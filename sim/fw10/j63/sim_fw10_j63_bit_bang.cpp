// The J63's bit-bang register 0x83110: the lines of the serial flash chip
// that holds the adapter's NVM (the shared chip model of sim/flash, over the
// same nvm.bin the firmware serves). Its latch lives per process, like the
// command windows; the chip itself answers whether or not the flash holds a
// valid image. And the globally blank adapter, whose flash command
// registers do not serve a flash that was erased at power-on.
#include <vector>

#include "sim_device.h"
#include "sim_fw10_j63_i.h"
#include "sim_spi_flash.h"
#include "tesk_devids.h"

bool SimFw10J63Adapter(const SimAdapter &adapter)
{
    return adapter.family == "10g" && SimFw10MacType(adapter.deviceId) == tesk_mac_J63;
}

bool SimFw10J63BitBangRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW10_J63_BIT_BANG) {
        return false;
    }
    *value = SimFlashBitBangRead(fw->device, SimFw10J63Of(fw)->bitBang);
    return true;
}

bool SimFw10J63BitBangWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset != SIM_FW10_J63_BIT_BANG) {
        return false;
    }
    SimFlashBitBangWrite(fw->device, &SimFw10J63Of(fw)->bitBang, value);
    return true;
}

bool SimFw10J63FlashRegistersServe(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !device->adapter->flashGlobalBlank) {
        return true;
    }
    SimFw10J63 *j63 = SimFw10J63Of(fw);
    if (j63->flashRegistersServe < 0) {
        constexpr uint32_t kFirstSector = 4096;
        std::vector<uint8_t> bytes(kFirstSector, 0xFF);
        (void)SimDeviceReadNvm(device, 0, bytes.data(), kFirstSector);
        bool erased = true;
        for (uint8_t b : bytes) {
            erased = erased && b == 0xFF;
        }
        j63->flashRegistersServe = erased ? 0 : 1;
    }
    return j63->flashRegistersServe == 1;
}
