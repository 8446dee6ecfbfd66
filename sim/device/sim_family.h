// Per-family device models: registers, firmware admin commands and the
// meaning of NVM modules a family's firmware gives them. A null entry (or a
// family without a model) leaves the generic device model's answer: the
// stored register file, module 0 as the flat NVM image, and "not supported"
// (-EOPNOTSUPP) for admin commands and other modules. A "test" adapter is
// of no family model: it always has the generic one.
//
// The host's common parts (host description, files, configuration space,
// flash, kernel access driver) reach a family's emulator only through its
// row: what they need of a family is a field or a hook of the row, filled
// by the family's emulator; a null hook gives the answer of a family
// without that feature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_device_state.h"

struct SimFlashLayout; // sim_spi_flash.h
struct SimIniSection;  // sim_ini.h
struct SimImageCommand; // sim_image_command.h

struct SimFamilyModel {
    const char *family; // "1g", "10g", "40g", "100g"
    // Register access: true when the family handles the offset.
    bool (*readRegister)(SimDevice *device, uint32_t offset, uint32_t *value);
    bool (*writeRegister)(SimDevice *device, uint32_t offset, uint32_t value);
    // NVM module access (transaction codes 0x000-0xA00): true when the family
    // handles the request, with its status in *status (0 or negative errno)
    // and the handled length in *length.
    bool (*nvmAccess)(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length,
                      int32_t *status);
    // Admin queue: a command (code 0xF00 write; its opcode in the offset) and
    // the read of a command's write-back (0xF00 read, opcode 0) or of an
    // event of an opcode (0xE00 read). 0 or a negative errno.
    int32_t (*adminCommand)(SimDevice *device, uint16_t opcode, uint8_t *data, uint32_t *length);
    int32_t (*adminRead)(SimDevice *device, uint16_t opcode, bool event, uint8_t *data, uint32_t *length);
    // Creator and release routine of the family emulator's own per-device
    // record (the device's state->family, sim_device_state.h): made with the
    // device, released with it (when the host may already be unloaded). Null
    // when the family keeps no state.
    void *(*createState)(SimDevice *device);
    void (*releaseState)(void *state);
    // Bytes of the register map the family decodes: register reads and
    // writes at or beyond it are refused. 0: no limit.
    uint32_t registerSpace;
    // Sees every register access (written: the value of a write, null for a
    // read) before any model answers it: false when the device takes no
    // memory access now, so that a read completes with all ones and a write
    // is dropped. Null: every access goes on.
    bool (*admitRegisterAccess)(SimDevice *device, uint32_t offset, const uint32_t *written);
    // Configuration space dwords (index = offset / 4) the host reads and
    // writes through the kernel access driver: readConfig answers a dword
    // the device gives itself (true), else the stored image's is read;
    // writeConfig sees a write, merged into the stored dword previous, and
    // may change *value, which is then stored.
    bool (*readConfig)(SimDevice *device, uint32_t index, uint32_t *value);
    void (*writeConfig)(SimDevice *device, uint32_t index, uint32_t previous, uint32_t *value);
    // The power cycle of a host reboot (simhost reboot): the firmware starts
    // again from its flash. False when the device has no firmware that a
    // reboot starts; null: the family's emulator models no reboot.
    bool (*reboot)(SimDevice *device);

    // ---- The host description (host.ini) -------------------------------------------
    // The NVM bytes of an adapter whose description names a flash chip and
    // no nvm_size, 0 where the size stands (checked against the flash base
    // next).
    uint64_t (*flashChipNvmSize)(const SimAdapter &adapter);
    // The family's own defaults and checks of a described adapter, after the
    // flash chip's: false with *error (which starts with where) for a
    // description the family cannot carry.
    bool (*completeAdapter)(SimAdapter *adapter, const SimIniSection &section, const std::string &where,
                            std::string *error);
    // Whether the family takes the flash_present key.
    bool takesFlashPresent;
    // Whether the adapter can carry its virtual_functions (not 0): false,
    // with *why (the text after the adapter's name) when the family says
    // why, else the reader gives its own reason.
    bool (*takesVirtualFunctions)(const SimAdapter &adapter, std::string *why);
    // Whether the adapter takes flash_blank.
    bool (*takesBlankFlash)(const SimAdapter &adapter);
    // Why the adapter cannot carry flash_modules ("" when it can).
    std::string (*flashModulesCheck)(const SimAdapter &adapter);
    // Why the adapter cannot carry the EEPROM its description gives ("" when
    // it can); null: the family checks none.
    std::string (*nvmCheck)(const SimAdapter &adapter);
    // Whether the emulator models the module EEPROM (module_eeprom) of that
    // kind.
    bool (*moduleEepromKnown)(const std::string &kind);

    // ---- The adapter's files and configuration space --------------------------------
    // The NVM image of a new adapter: *image comes erased (nvm_size bytes of
    // 0xFF) and leaves as the family's factory NVM (false with *error when
    // the description gives none it can build). Null: it stays erased.
    bool (*buildNvm)(const SimAdapter &adapter, const std::string &hostDirectory, std::string *image,
                     std::string *error);
    // The configuration space's capabilities: buildConfigSpace writes the
    // family's own chain into the header made so far (true), else the
    // common chain follows, with the Device Serial Number capability at
    // serialNumberOffset (null: the common offset given) and then what
    // putExtendedCapabilities adds.
    bool (*buildConfigSpace)(const SimAdapter &adapter, uint8_t *space);
    uint32_t (*serialNumberOffset)(const SimAdapter &adapter, uint32_t common);
    void (*putExtendedCapabilities)(const SimAdapter &adapter, uint8_t *space);
    // BAR0 bytes the function decodes; 0: the common SIM_FLASH_WINDOW_OFFSET
    // (BAR3 follows it).
    uint64_t registerBarBytes;
    // An access of 1, 2 or 4 bytes through the kernel access driver at an
    // offset from BAR0 within the function's memory BARs, answered by the
    // emulator before the register file (a flash-controller window, the
    // MSI-X table): true when it answered (a read's value in *value).
    bool (*memoryAccess)(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write, uint32_t *value);

    // ---- Flash and images ---------------------------------------------------------------
    // Where the adapter's flash lives (sim_spi_flash.h); false when it has
    // none. Null: the family has no flash chip.
    bool (*flashLayout)(const SimAdapter &adapter, SimFlashLayout *layout);
    // The signing structure that ends the option ROM of the family's FLB
    // files (sim_orom_image.h).
    std::string (*oromSigningStructure)(const SimAdapter &adapter);

    // ---- The wire ---------------------------------------------------------------------
    // A frame arriving from the port's cable (sim_fw_cable.h), taken as the
    // port takes a frame from its link. Null: the family receives nothing.
    void (*wireReceive)(SimDevice *device, const std::vector<uint8_t> &frame);

    // ---- simhost's image commands ---------------------------------------------------------
    // The family's commands of simhost that build newer images
    // (sim_image_command.h), ended by an entry with a null name; null: none.
    const SimImageCommand *imageCommands;
    // The family's part of simhost sample, for the family's adapter of the
    // built-in default host: writes its newer image into Directory (which
    // exists) and answers the configuration entry that names it (false with
    // *error). Null: the sample holds no image of the family.
    bool (*sampleImage)(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                        std::string *error);

    // ---- The host's shell ---------------------------------------------------------------
    // The link speed (Mb/s) the NIC list shows for the family's adapters;
    // null: 10000.
    const char *shellLinkSpeed;
};

// The model of a family, or null.
const SimFamilyModel *SimFamilyFind(const char *family);
// One entry of a family's row (a hook or a field), or its null value (no
// hook, false, 0) for a family without a row.
template <typename ENTRY>
ENTRY SimFamilyEntry(const std::string &family, ENTRY SimFamilyModel::*entry)
{
    const SimFamilyModel *model = SimFamilyFind(family.c_str());
    return model != nullptr ? model->*entry : ENTRY{};
}
// The image command of simhost of that name (sim_image_command.h) among
// the families' rows, or null.
const SimImageCommand *SimFamilyFindImageCommand(const std::string &name);
// Whether any family's emulator models the module EEPROM of that kind.
bool SimFamilyModuleEepromKnown(const std::string &kind);
