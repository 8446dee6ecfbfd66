// The virtual functions of a simulated 10-gigabit PF (J23, J46 and J63): the
// SR-IOV capability in the PF's configuration space, the configuration
// space of each enabled VF, and (J23 and J46) the PF side of the PF/VF mailbox, where the
// PF's driver answers the VFs' messages (reset, MAC address, link state ...).
#pragma once

#include <cstdint>

#include "sim_device.h"

// The SR-IOV capability's place and what it offers.
#define SIM_FW10_SRIOV_CAPABILITY 0x160u
#define SIM_FW10_SRIOV_TOTAL_VFS 64u
#define SIM_FW10_SRIOV_FIRST_VF_OFFSET 0x180u
#define SIM_FW10_SRIOV_VF_STRIDE 2u

// Whether an adapter is a PF that has VFs (10g J23, J46 or J63).
bool SimFw10HasVirtualFunctions(const SimAdapter &adapter);
// Puts the SR-IOV capability (after the serial number at 0x140, 0x148 on a
// J63) into the configuration space of a J23, J46 or J63 PF, with the adapter's
// virtual_functions enabled; other adapters are left as they are.
void SimFw10PutSriovCapability(const SimAdapter &adapter, uint8_t *space);
// Where the function's Device Serial Number capability sits: 0x148 on a
// J63, else the common offset given.
uint32_t SimFw10SerialNumberOffset(const SimAdapter &adapter, uint32_t common);

// PF registers of the mailbox of VF n the model decodes.
#define SIM_FW10_PFMAILBOX(n) (0x04B00u + 4u * (n))
#define SIM_FW10_VFMAILBOX(n) (0x04C00u + 4u * (n))
#define SIM_FW10_PFMBMEM(n) (0x13000u + 64u * (n))
#define SIM_FW10_MBVFICR(n) (0x00710u + 4u * ((n) / 16u))
#define SIM_FW10_VFCTRL(n) (0x00300u + 4u * (n))
#define SIM_FW10_VFCTRL_RESET 0x04000000u
#define SIM_FW10_MBX_WORDS 16u
#define SIM_FW10_MAX_VFS 64u

struct SimFw10;
struct SimFw10Vf;
// The mailbox registers of a J23 or J46 PF: true when the offset is one.
bool SimFw10VfRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10VfWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
void SimFw10VfRelease(SimFw10 *fw);

// What the PF's driver saw of VF n: the messages it took (word 0 each) and
// the MAC address it gave (or was asked for).
struct SimFw10VfView {
    uint32_t messages = 0;
    uint32_t lastMessage = 0;
    bool resetDone = false;
    uint8_t mac[6] = {};
};
SimFw10VfView SimFw10VfOf(SimDevice *device, uint32_t vf);
// The adapter's switch: the VF whose address the PF's driver gave (at its
// reset) is the 6 bytes at mac, or SIM_FW10_MAX_VFS. VF n's first queue is
// the PF's queue SIM_FW10_VF_QUEUES * n.
#define SIM_FW10_ADDRESS_BYTES 6u
#define SIM_FW10_VF_QUEUES 4u
uint32_t SimFw10VfOfAddress(SimFw10 *fw, const uint8_t *mac);
