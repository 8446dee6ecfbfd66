// The interrupt mode of a 40-gigabit function for its interrupt tests:
// MSI or MSI-X switched on in the configuration space (the other off), and
// both capabilities' control words put back as they were.
#pragma once

#include <cstdint>

#include "broxapi.h"

class DorvInterruptMode {
public:
    explicit DorvInterruptMode(BROX_ADAPTER_NODE *Node) : node_(Node) {}
    // Saves both control words and enables MSI-X (Msix) or MSI.
    void Select(bool Msix);
    void Restore();
    // A configuration dword at a byte offset.
    bool Dword(uint32_t Offset, uint32_t *Value) const;
    void SetDword(uint32_t Offset, uint32_t Value) const;

private:
    BROX_ADAPTER_NODE *node_;
    bool msi_ = false;
    bool msix_ = false;
    uint32_t msiControl_ = 0;
    uint32_t msixControl_ = 0;
};
