// The PCI and PCI Express configuration space displays: the space read,
// shown in the buffer editor, and every dword changed by a commit written.
#include <vector>

#include "pci_i.h"
#include "pciexp_i.h"
#include "qelbox_i.h"
#include "qelmemory_i.h"

namespace {

constexpr uint32_t kPciDwords = 64;
constexpr uint32_t kPciExBytes = 4096;
constexpr uint32_t kPciExDwords = kPciExBytes / 4;
constexpr uint32_t kPciFlags = 0x2408;    // 8-digit byte labels, 4 cells a row, centred
constexpr uint32_t kPciExFlags = 0x2484;  // 4-digit labels, running offsets, 4 cells a row, centred
constexpr uint32_t kRows = 16;
constexpr uint32_t kDwordBits = 32;
constexpr KEP_STATUS kNoMemoryMapping = 0xC86A1002u;
constexpr KEP_STATUS kNoExpressCapability = 0xC86A4008u;

typedef KEP_STATUS (*WriteDword)(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value);

// Writes every changed dword; a dword the platform refuses is reported,
// not passed over as written.
void WriteChanged(KEP_DEVICE_LOCATION Location, const std::vector<uint32_t> &Before, const std::vector<uint32_t> &After,
                  WriteDword Write)
{
    for (uint32_t i = 0; i < After.size(); i++) {
        if (After[i] != Before[i] && Write(Location, i, After[i]) != KEP_SUCCESS) {
            QelErrorMessage("Could not write dword %u of the configuration space", i);
        }
    }
}

}  // namespace

KEP_STATUS QelShowPciConfigSpace(KEP_DEVICE_LOCATION Location, bool ViewOnly)
{
    std::vector<uint32_t> space(kPciDwords);
    if (KepReadPciConfigSpace(Location, space.data(), kPciDwords) != KEP_SUCCESS) {
        QelErrorMessage("Error attempting to show the PCI Raw Registers");
        return KEP_SUCCESS;
    }
    const std::vector<uint32_t> before = space;
    uint8_t modified = 0;
    KEP_STATUS status = QelShowMemoryBuffer(space.data(), kPciDwords, 0, 0, nullptr, kRows, ViewOnly,
                                            "PCI Raw Register Display", kDwordBits, kPciFlags, &modified);
    if (status == QEL_STATUS_ALLOCATION_FAILED) {
        QelErrorMessage("Error allocating memory for PCI Device Read");
    } else if (status != KEP_SUCCESS) {
        QelErrorMessage("Error attempting to show the PCI Raw Registers");
    } else if (modified != 0) {
        WriteChanged(Location, before, space, KepWritePciConfigDword);
    }
    return status;
}

KEP_STATUS QelShowPciExConfigSpace(KEP_DEVICE_LOCATION Location, bool ViewOnly)
{
    KEP_STATUS capability = KepCheckPciExpressCapability(Location);
    if (capability == kNoMemoryMapping) {
        QelErrorMessage("This System does not support OS independent memory mapping for PCI Express");
        return capability;
    }
    if (capability == kNoExpressCapability) {
        QelErrorMessage("Warning: This Adapter does not contain PCI-Express capability, possibly a PCI adapter");
    } else if (capability != KEP_SUCCESS) {
        QelErrorMessage("Cannot read PCI Express Config Space");
        return capability;
    }
    std::vector<uint32_t> space(kPciExDwords);
    KEP_STATUS read = KepReadPciExConfigRange(Location, 0, kPciExBytes, space.data());
    if (read != KEP_SUCCESS) {
        QelErrorMessage("%s", read == kNoMemoryMapping
                                  ? "This System does not support OS independent memory mapping for PCI Express"
                                  : "Cannot read PCI Express Config Space");
        return read;
    }
    const std::vector<uint32_t> before = space;
    uint8_t modified = 0;
    KEP_STATUS status = QelShowMemoryBuffer(space.data(), kPciExDwords, 0, 0, nullptr, kRows, ViewOnly,
                                            "PCI Express Raw Display", kDwordBits, kPciExFlags, &modified);
    if (status == QEL_STATUS_ALLOCATION_FAILED) {
        QelErrorMessage("Error allocating memory for PCI Express Device Read");
    } else if (status != KEP_SUCCESS) {
        QelErrorMessage("Error attempting to show the PCI Express Registers");
    } else if (modified != 0) {
        WriteChanged(Location, before, space, KepWritePciExConfigDword);
    }
    return status;
}
