// The QEB PHY's temperature sensor and alarm threshold, its line loopback
// and the FEC settings of its lanes on the host and the line side.
#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "kepos_time.h"

namespace {
constexpr uint16_t kReadingEnable = 0x8000;
// Clears bits 14 and 15, the mode field, so that setting bit 15 leaves it at binary 10 whatever it
// held: 0x4123 becomes 0x8123.
constexpr uint16_t kModeKeep = 0x3FFF;
constexpr uint16_t kModeReading = 0x8000;
constexpr uint16_t kTrigger = 0x0020;
constexpr uint32_t kLoopbackDevice = 3;
constexpr uint32_t kLineLoopback = 0xF010;
constexpr uint16_t kLineLoopbackBits = 0xF000;
constexpr uint32_t kFecDevice = 1;
// The limits of what one byte can hold with the offset of 75: -75 is stored as 0 and 180 as 0xFF.
constexpr int32_t kLowestDegrees = -DORV_QEB_TEMPERATURE_OFFSET;
constexpr int32_t kHighestDegrees = 0xFF - DORV_QEB_TEMPERATURE_OFFSET;

constexpr const char *kConfigRead = "Can't read temperature configuration register.\n";
constexpr const char *kConfigWrite = "Can't write temperature configuration register.\n";
constexpr const char *kTriggerWrite = "Can't write temperature configuration register, trigering failed.\n";

// Removes the offset that keeps the stored byte unsigned: a byte of 100 means 25 degrees. Only the
// low byte counts, so a caller that wants the high byte shifts it down first.
int8_t Degrees(uint16_t Byte) { return static_cast<int8_t>(static_cast<int32_t>(Byte & 0xFF) - DORV_QEB_TEMPERATURE_OFFSET); }

// Triggers one reading with the sensor in reading mode and reads F707.
KEP_STATUS Measure(KEP_ADAPTER_HANDLE Handle, uint16_t *Reading)
{
    KEP_STATUS status = _KepDorvQebFail(
        _KepDorvQebModify(Handle, DORV_QEB_DEVICE, DORV_QEB_TEMPERATURE_CONFIG, 0, kReadingEnable), kConfigWrite);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t mode = 0;
    // The mode is read before it is changed because this exact value is written back at the end.
    // The returns up to here need no restore, as the mode register has not been written yet.
    status = _KepDorvQebFail(_KepDorvQebRead(Handle, DORV_QEB_TEMPERATURE_MODE, &mode), kConfigRead);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepDorvQebFail(
        _KepDorvQebWrite(Handle, DORV_QEB_TEMPERATURE_MODE, static_cast<uint16_t>((mode & kModeKeep) | kModeReading)),
        kConfigWrite);
    if (status == KEP_SUCCESS) {
        status = _KepDorvQebFail(_KepDorvQebModify(Handle, DORV_QEB_DEVICE, DORV_QEB_TEMPERATURE_TRIGGER, 0, kTrigger),
                                 kTriggerWrite);
    }
    if (status == KEP_SUCCESS) {
        // The trigger bit stays set for 50 ms and is cleared again before the result is read, so
        // the reading taken belongs to this trigger.
        KepDelayMilliseconds(50);
        status = _KepDorvQebFail(_KepDorvQebModify(Handle, DORV_QEB_DEVICE, DORV_QEB_TEMPERATURE_TRIGGER, kTrigger, 0),
                                 kTriggerWrite);
    }
    if (status == KEP_SUCCESS) {
        status = _KepDorvQebFail(_KepDorvQebRead(Handle, DORV_QEB_TEMPERATURE, Reading), "Can't read temperature.\n");
    }
    // The sensor's mode is given back on every path once it was changed.
    KEP_STATUS restored =
        _KepDorvQebFail(_KepDorvQebWrite(Handle, DORV_QEB_TEMPERATURE_MODE, mode), "Can't reconfigure PHY.\n");
    // An error from the measurement takes precedence over one from the restore. If only the
    // restore failed, the call still fails, although Reading has been filled.
    return status != KEP_SUCCESS ? status : restored;
}

// Each lane has its own 0x2000 range of registers, and the host side lies 0x1000 above the line
// side: lane 2 gives 0x40AA for the line and 0x50AA for the host. Both callers check Lane against
// DORV_QEB_FEC_LANES first.
uint16_t FecBase(uint8_t Lane, bool Host) { return static_cast<uint16_t>(Lane << 13 | (Host ? 0x10AA : 0x00AA)); }
} // namespace

// Runs a full measurement, so a call blocks for at least 50 ms once the trigger is set. Celsius is
// written only on success.
KEP_STATUS _KepDorvQebGetPhyTemperature(KEP_ADAPTER_HANDLE Handle, int8_t *Celsius)
{
    if (Celsius == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t reading = 0;
    KEP_STATUS status = Measure(Handle, &reading);
    if (status == KEP_SUCCESS) {
        *Celsius = Degrees(reading);
    }
    return status;
}

// The threshold is the high byte of the register whose low byte is the reading, so no measurement
// is needed. A register value of 0xB964 means a threshold of 185 - 75 = 110 degrees and a reading
// of 25.
KEP_STATUS _KepDorvQebGetPhyTemperatureThreshold(KEP_ADAPTER_HANDLE Handle, int8_t *Celsius)
{
    if (Celsius == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t value = 0;
    KEP_STATUS status = _KepDorvQebFail(_KepDorvQebRead(Handle, DORV_QEB_TEMPERATURE, &value), "Can't read threshold.\n");
    if (status == KEP_SUCCESS) {
        *Celsius = Degrees(value >> 8);
    }
    return status;
}

KEP_STATUS _KepDorvQebSetPhyTemperatureThreshold(KEP_ADAPTER_HANDLE Handle, int32_t Celsius)
{
    if (Celsius < kLowestDegrees || Celsius > kHighestDegrees) {
        return KEP_INVALID_PARAMETER; // the register holds degrees + 75 in one byte
    }
    uint16_t value = 0;
    KEP_STATUS status = _KepDorvQebRead(Handle, DORV_QEB_TEMPERATURE, &value);
    if (status == KEP_SUCCESS) {
        uint16_t threshold = static_cast<uint16_t>(Celsius + DORV_QEB_TEMPERATURE_OFFSET);
        // The low byte is written back as read, because both values share the register. Setting
        // 100 degrees stores 175, or 0xAF, so 0xB964 becomes 0xAF64.
        status = _KepDorvQebWrite(Handle, DORV_QEB_TEMPERATURE, static_cast<uint16_t>(threshold << 8 | (value & 0xFF)));
    }
    return _KepDorvQebFail(status, "Can't set threshold.\n");
}

// Both values are fetched before Record is touched, so a failure of either leaves the caller's
// buffer unchanged. Record must reach at least to the larger of the two byte offsets.
KEP_STATUS _KepDorvQebReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    if (Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    int8_t temperature = 0;
    KEP_STATUS status = _KepDorvQebFail(_KepDorvQebGetPhyTemperature(Handle, &temperature),
                                        "Can't read temperature for thermal data.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    int8_t threshold = 0;
    status = _KepDorvQebFail(_KepDorvQebGetPhyTemperatureThreshold(Handle, &threshold),
                             "Can't read threshold for thermal data.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Record);
    // Stored as a two's complement byte, so -5 degrees appears as 0xFB and a reader has to take it
    // as signed.
    bytes[DORV_QEB_THERMAL_TEMPERATURE] = static_cast<uint8_t>(temperature);
    bytes[DORV_QEB_THERMAL_THRESHOLD] = static_cast<uint8_t>(threshold);
    return KEP_SUCCESS;
}

// All four bits are switched together, and the register's low 12 bits keep their values.
KEP_STATUS _KepDorvQebSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return _KepDorvQebModify(Handle, kLoopbackDevice, kLineLoopback, Enable ? 0 : kLineLoopbackBits,
                             Enable ? kLineLoopbackBits : 0);
}

// Applies the flags that _KepDorvQebGetFecMode reports. The steps are separate register writes
// with no rollback, so a failure partway leaves the earlier ones in effect.
KEP_STATUS _KepDorvQebSetFecMode(KEP_ADAPTER_HANDLE Handle, uint8_t Lane, uint8_t Side, uint32_t Flags)
{
    if (Lane >= DORV_QEB_FEC_LANES) {
        return KEP_INVALID_PARAMETER;
    }
    // Any Side other than DORV_QEB_SIDE_LINE counts as the host side; the getter uses the same
    // test.
    bool host = Side != DORV_QEB_SIDE_LINE;
    uint16_t base = FecBase(Lane, host);
    uint16_t abilities = 0;
    KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, kFecDevice, base, &abilities);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The control registers are 0x200 apart per lane: lane 1 uses 0xC300 on the line side and
    // 0xD300 on the host side. Bit 0 is cleared there before the FEC settings are written.
    uint16_t control = static_cast<uint16_t>((host ? 0xD100 : 0xC100) + 0x200 * Lane);
    status = _KepDorvQebModify(Handle, kFecDevice, control, 0x0001, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool first = (Flags & 0x08) != 0 && (abilities & 0x1) != 0;
    bool second = (Flags & 0x10) != 0 && (abilities & 0x2) != 0;
    // A request counts only if the lane reports the matching ability, and the second bit depends
    // on the first: flag 0x10 without 0x08 enables nothing.
    uint16_t enable = first && second ? 3 : (first ? 1 : 0);
    status = _KepDorvWritePhyRegister16Ex(Handle, kFecDevice, base + 1u, enable);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t mode = 0;
    if ((Flags & 0x01) != 0) {
        // Flag 0x01 switches this mode on, and without it 0 is written. The flag values 1, 3, 5
        // and 7 give the modes 6, 7, 4 and 5.
        mode = static_cast<uint16_t>(((Flags & 0x04) != 0 ? 4 : 6) | (Flags >> 1 & 1));
    }
    return _KepDorvWritePhyRegister16Ex(Handle, kFecDevice, base + 0x1Eu, mode);
}

KEP_STATUS _KepDorvQebGetFecMode(KEP_ADAPTER_HANDLE Handle, uint8_t Lane, uint8_t Side, void *Flags)
{
    if (Lane >= DORV_QEB_FEC_LANES || Flags == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t base = FecBase(Lane, Side != DORV_QEB_SIDE_LINE);
    // Read in this order: a is the enable register, b the mode and c the abilities, the same three
    // registers the setter uses.
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, kFecDevice, base + 1u, &a);
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadPhyRegister16Ex(Handle, kFecDevice, base + 0x1Eu, &b);
    }
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadPhyRegister16Ex(Handle, kFecDevice, base, &c);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Reverses the setter's mapping when bit 2 of the mode is set: mode 6 gives (12 - 3) & 7 = 1,
    // 7 gives 3, 4 gives 5 and 5 gives 7. The mask also drops whatever the higher register bits
    // contribute.
    uint32_t result = (b & 0x4) != 0 ? (2u * b - 3u) & 7u : 0u;
    if ((a & 0x1) != 0 && (c & 0x1) != 0) {
        // An enable bit counts only together with its ability bit. The lower part is at most 7, so
        // adding 0x08 or 0x18 never carries into other flags.
        result += (a & 0x2) != 0 && (c & 0x2) != 0 ? 0x18u : 0x08u;
    }
    *static_cast<uint32_t *>(Flags) = result;
    return KEP_SUCCESS;
}
