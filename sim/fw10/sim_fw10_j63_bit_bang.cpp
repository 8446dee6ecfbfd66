// The J63's bit-bang register 0x83110: the lines of the serial flash chip
// that holds the adapter's NVM (the shared chip model of sim/flash, over the
// same nvm.bin the firmware serves). Its latch lives per process, like the
// command windows; the chip itself answers whether or not the flash holds a
// valid image.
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
