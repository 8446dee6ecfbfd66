// Virtual functions seen from the 1-gigabit physical function (MAC id 64):
// enabling and disabling them through the SR-IOV capability, listing their
// locations, and reaching a VF's registers through the PF's indirect window.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepdevicelocation.h"
#include "kephandle.h"
#include "kepstatus.h"

// SR-IOV capability dwords of the configuration space (and the PF's BAR at 0x14).
#define OLVI_SRIOV_HEADER_DWORD 88u        // 0x160
#define OLVI_SRIOV_CONTROL_DWORD 90u       // 0x168
#define OLVI_SRIOV_NUM_VFS_DWORD 92u       // 0x170, bits 3-0
#define OLVI_SRIOV_OFFSET_STRIDE_DWORD 93u // 0x174: first VF offset, VF stride
#define OLVI_SRIOV_PAGE_SIZE_DWORD 96u     // 0x180
#define OLVI_SRIOV_VF_BAR0_DWORD 97u       // 0x184
#define OLVI_SRIOV_VF_BAR3_DWORD 100u      // 0x190
#define OLVI_PF_BAR_0X14_DWORD 5u
#define OLVI_SRIOV_CAPABILITY_ID 0x10u
#define OLVI_SRIOV_NUM_VFS_MASK 0xFu
#define OLVI_SRIOV_VF_ENABLE 0x1u
#define OLVI_SRIOV_CONTROL_MSE_ARI 0x18u
#define OLVI_VF_MIN_STRIDE 0x4000u
#define OLVI_CONFIG_SPACE_BYTES 4096u

// PF registers of the virtual functions.
#define OLVI_PF_MRQC 0x5818u
#define OLVI_PF_RAH(i) (0x5404u + 8u * (i))
#define OLVI_PF_VT_CTL 0x5B00u
#define OLVI_PF_VF_INDIRECT_ADDRESS 0x5B88u
#define OLVI_PF_VF_INDIRECT_DATA 0x5B8Cu
#define OLVI_VF_RECEIVE_ADDRESSES 8u

KEP_STATUS _KepOlviEnableVirtualDevices(KEP_ADAPTER_HANDLE Handle, uint32_t Count, bool Enable);
KEP_STATUS _KepOlviGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, void *Locations, uint32_t *Count);
void _KepOlviVirtWriteRegisterByParent(KEP_ADAPTER_HANDLE Parent, uint32_t VfIndex, uint32_t Register, uint32_t Value);
uint32_t _KepOlviVirtReadRegisterByParent(KEP_ADAPTER_HANDLE Parent, uint32_t VfIndex, uint32_t Register);
bool _KepOlviIsServerMacDeviceId(uint16_t DeviceId);

// The index of a virtual function's location: ((device/function >> 1) & 0x3F) - 8.
uint32_t _KepOlviVirtualFunctionIndex(const KEP_DEVICE_LOCATION *Location);
// The 140-byte device record of a VF location (the body of
// _KepOlviGetVirtualDeviceInformation): 0xC86A4002 for a location without
// the VF mark or a parent that is not MAC id 64.
KEP_STATUS _KepOlviBuildVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);
