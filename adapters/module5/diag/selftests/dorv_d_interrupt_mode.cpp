// The interrupt mode of a 40-gigabit function for its interrupt tests.
#include "dorv_d_interrupt_mode.h"

#include "keposspec.h"

namespace {
// The enable bits of the MSI and MSI-X message-control words (bits 16 and
// 31 of their capabilities' first dwords).
constexpr uint32_t kMsiEnable = 0x00010000u;
constexpr uint32_t kMsixEnable = 0x80000000u;
}  // namespace

void DorvInterruptMode::Select(bool Msix)
{
    msi_ = node_->MsiCapabilityOffset != 0 && Dword(node_->MsiCapabilityOffset, &msiControl_);
    msix_ = node_->MsixCapabilityOffset != 0 && Dword(node_->MsixCapabilityOffset, &msixControl_);
    if (msi_) {
        SetDword(node_->MsiCapabilityOffset, Msix ? msiControl_ & ~kMsiEnable : msiControl_ | kMsiEnable);
    }
    if (msix_) {
        SetDword(node_->MsixCapabilityOffset, Msix ? msixControl_ | kMsixEnable : msixControl_ & ~kMsixEnable);
    }
}

void DorvInterruptMode::Restore()
{
    if (msi_) {
        SetDword(node_->MsiCapabilityOffset, msiControl_);
    }
    if (msix_) {
        SetDword(node_->MsixCapabilityOffset, msixControl_);
    }
}

bool DorvInterruptMode::Dword(uint32_t Offset, uint32_t *Value) const
{
    return _KepOsSpecReadPciConfigDword(&node_->DeviceLocation, Offset / 4, Value) == KEP_SUCCESS;
}

void DorvInterruptMode::SetDword(uint32_t Offset, uint32_t Value) const
{
    (void)_KepOsSpecWritePciConfigDword(&node_->DeviceLocation, Offset / 4, Value);
}
