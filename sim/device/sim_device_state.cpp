// Creation and release of a simulated device's emulator state.
#include "sim_device_state.h"

#include "sim_device.h"
#include "sim_family.h"
#include "sim_flash.h"
#include "sim_fw_common.h"
#include "sim_phy.h"
#include "sim_spi_flash_i.h"

SimDeviceState *SimDeviceStateCreate(SimDevice *device)
{
    auto *state = new SimDeviceState();
    state->model = SimFamilyFind(device->adapter->family.c_str());
    device->state = state; // the family's creator may set the device's facts in it
    if (state->model != nullptr && state->model->createState != nullptr) {
        state->family = state->model->createState(device);
    }
    return state;
}

void SimDeviceStateRelease(SimDeviceState *state)
{
    if (state == nullptr) {
        return;
    }
    if (state->family != nullptr && state->model->releaseState != nullptr) {
        state->model->releaseState(state->family);
    }
    SimFwCommonRelease(state->firmware);
    SimParallelFlashRelease(state->parallelFlash);
    SimPhyRelease(state->phy);
    SimFlashChipRelease(state->serialFlash);
    delete state;
}
