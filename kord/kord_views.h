// The port tool's requests on the initialized device list: the -devices
// views of all devices, the -get views of the selected device and the -set
// changes, each reaching the hardware through the devices' operations.
#pragma once

#include <cstdint>

#include "kord_devices.h"

// Text buffers of one cage's powers.
constexpr uint32_t KORD_POWER_TEXT_SIZE = 16u;

KORD_STATUS KordGetDevicesData(KORD_LIST *Devices, const char *Argument);
KORD_STATUS KordPrintDevicesListView(KORD_LIST *Devices, const char *Argument);
KORD_STATUS KordPrintDevicesData(KORD_LIST *Devices, const char *Argument);
KORD_STATUS KordSetDevicesFeature(KORD_LIST *Devices, const char *FirstWord, const char *SecondWord, uint32_t CageIndex);

// Gathering.
KORD_STATUS KordGetDevicesOptions(KORD_LIST *Devices);
KORD_STATUS KordGetDevicesTxbalancingData(KORD_LIST *Devices);
KORD_STATUS KordGetDevicesSiovMode(KORD_LIST *Devices);
KORD_STATUS KordGetDevicesMaxPowerData(KORD_LIST *Devices);

// Views.
KORD_STATUS KordReportInvalidActivePortOption(KORD_LIST *Devices);
KORD_STATUS KordPrintDevicesListDefaultView(KORD_LIST *Devices);
KORD_STATUS _KordPrintInitializedDeviceDefaultViewInfo(KORD_DEVICE *Device, int32_t Number);
KORD_STATUS _KordPrintUninitializedDeviceDefaultViewInfo(KORD_DEVICE *Device, int32_t Number);
KORD_STATUS KordPrintDevicesListBrandingView(KORD_LIST *Devices);
// Feature 0 transmit balancing, 1 S-IOV.
constexpr uint32_t KORD_FEATURE_TX_BALANCING = 0u;
constexpr uint32_t KORD_FEATURE_SIOV = 1u;
KORD_STATUS KordPrintDeviceFeatureStatus(KORD_LIST *Devices, bool WithoutNicColumn, uint32_t Feature);
KORD_STATUS KordPrintDevicesListMaxPowerStatus(KORD_LIST *Devices, bool WithoutNicColumn);
KORD_STATUS KordPrintDevicesOptions(KORD_LIST *Devices);
KORD_STATUS _KordTranslateMaxPowerDataToWatts(const KORD_DEVICE *Device, uint32_t Cage, char *Minimum, char *Maximum,
                                              char *Set);

// Changes.
KORD_STATUS KordSetDevicesOption(KORD_LIST *Devices, const char *Option);
KORD_STATUS KordGetRequestedMode(const char *Word, uint32_t *Mode);
KORD_STATUS KordSetDevicesTxbalancing(KORD_LIST *Devices, const char *Word);
KORD_STATUS KordSetDevicesSiovMode(KORD_LIST *Devices, const char *Word);
KORD_STATUS KordSetDevicesMaxPower(KORD_LIST *Devices, const char *Power, uint32_t CageIndex);
