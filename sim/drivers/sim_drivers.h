// The simulated base drivers: native drivers' management callbacks and the
// legacy drivers' ioctls, both served by the device models.
#pragma once

#include <cstdint>

// Record sizes and status offsets of the native callbacks 16-19.
#define SIM_CB_REGISTER 16u
#define SIM_CB_DEVICE_INFO 17u
#define SIM_CB_DEVICE_LIST 18u
#define SIM_CB_NVM 19u

// Runs callback callbackId of a native driver on its record; false when the
// driver has no such callback (the call is not delivered). The record's own
// status word carries the driver's result.
bool SimNativeDriverCallback(const char *driver, uint32_t callbackId, const uint8_t *deviceHandle, uint8_t *record);

void SimMgmtReset(void);
void SimLegacyReset(void);
