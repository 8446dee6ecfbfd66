// The flash controllers of the simulated 100-gigabit adapter, which reach
// the flash without the firmware: the register SPI controller (reads and
// writes of up to 64 bytes, sector erases) and the bit-banged lines of the
// serial flash chip, a register of its own on W27 devices and a value
// behind the remote data access (RDA) mailbox on the others. Both act on
// the adapter's NVM file, the chip through the serial flash model of sim/.
#include <algorithm>

#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw_flash_faults.h"
#include "sim_spi_flash_i.h"

namespace {
// Busy and start are the same bit of the control register: a write with it set starts a transfer,
// a read shows it while the controller is busy.
const uint32_t kSpiBusy = 0x80000000u;
const uint32_t kSpiStart = 0x80000000u;
const uint32_t kSpiStartWrite = 0x40000000u;
// These two are bits of the result register; a result of 0 means the transfer succeeded.
const uint32_t kSpiError = 0x80000000u;
const uint32_t kSpiSizeMismatch = 0x40000000u;
const uint32_t kSpiCommandRead = 0x11000u;
const uint32_t kSpiCommandWrite = 0x21000u;
const uint32_t kSpiCommandErase = 0x41000u;
// An erase must carry this count or it is refused; it does not scale the erase, which covers one
// sector.
const uint32_t kSpiEraseCount = 16u;

// The request set-up of an RDA write and read of the bit-bang value, and
// their commands.
const uint32_t kRdaWriteSetup[3] = {0xC0020002u, 0x001C000Fu, 0x300u};
const uint32_t kRdaReadSetup[3] = {0xC0000002u, 0x001C000Fu, 0x300u};
const uint32_t kRdaWriteCommand = 0x80000004u;
const uint32_t kRdaReadCommand = 0x80000103u;
const uint32_t kRdaStatusError = 0x80000000u;
const uint32_t kRdaUnknownRequest = 1u << 27; // error code 1

// Both ends of the range count as W27. The answer decides whether the bit-bang value is a plain
// register or sits behind the RDA mailbox.
bool IsW27(const SimFw100 *firmware)
{
    const uint32_t id = firmware->device->adapter->deviceId;
    return id >= 0x12D0u && id <= 0x12DEu;
}

// A failed read also gives false, so a sector that cannot be read counts as holding data.
bool SectorErased(const SimFw100 *firmware, uint32_t offset)
{
    std::vector<uint8_t> bytes(SIM_FW100_SECTOR, 0);
    if (!SimFw100FlashRead(firmware, offset, bytes.data(), SIM_FW100_SECTOR)) {
        return false;
    }
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

// Programs bytes as a flash does: bits only go from 1 to 0.
bool Program(SimFw100 *firmware, uint32_t offset, const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> old(length);
    if (!SimFw100FlashRead(firmware, offset, old.data(), length)) {
        return false;
    }
    for (uint32_t i = 0; i < length; i++) {
        // Over an erased 0xFF the new byte lands unchanged; over an old 0xF0, writing 0x3C leaves
        // 0x30. Rewriting data therefore needs an erase first.
        old[i] &= data[i];
    }
    return SimFw100FlashWrite(firmware, offset, old.data(), length);
}

// One transfer of the register SPI controller; the result register's bits.
uint32_t Transfer(SimFw100 *firmware, uint32_t control)
{
    SimFw100Spi &spi = firmware->spi;
    SimDevice *device = firmware->device;
    const uint32_t size = SimFw100FlashSize(firmware);
    // The controller's state is tested first, so a transfer refused because the controller is down
    // does not consult the spi_error fault.
    if (!SimFw100SpiControllerUp(firmware) || SimFwFaultCounted(device, "spi_error")) {
        return kSpiError;
    }
    // Erase and write need this bit set and read needs it clear; any other pairing falls through
    // to the error at the end.
    const bool startWrite = (control & kSpiStartWrite) != 0;
    if (spi.command == kSpiCommandErase && startWrite) {
        // A refused erase returns before the counter moves, so the numbered erase faults count
        // only well-formed requests.
        if (spi.count != kSpiEraseCount || spi.address >= size) {
            return kSpiSizeMismatch;
        }
        firmware->erases++;
        if (SimFwFaultNth(device, "erase_fail", firmware->erases)) {
            return kSpiError;
        }
        std::vector<uint8_t> blank(SIM_FW100_SECTOR, 0xFF);
        // Any address inside a sector selects the whole sector. The mask rounds down correctly
        // only for a power-of-two sector size: with 4096 bytes, 0x1234 becomes 0x1000.
        const uint32_t sector = spi.address & ~(SIM_FW100_SECTOR - 1);
        // A power cut during this erase leaves the sector partly erased (its
        // first half); the controller never shows idle again.
        if (SimFwFaultNth(device, "power_cut_erase", firmware->erases)) {
            firmware->powerCut = true;
            (void)SimFw100FlashWrite(firmware, sector, blank.data(), SIM_FW100_SECTOR / 2);
            // No error bit is set here, so the cut shows only through the busy bit of the control
            // register.
            return 0;
        }
        return SimFw100FlashWrite(firmware, sector, blank.data(), SIM_FW100_SECTOR) ? 0 : kSpiError;
    }
    // A transfer is one or more whole words that stay inside one aligned 64-byte block. At address
    // 0x30 a count of 16 just fits (48 + 16 = 64), while 20 would cross into the next block and is
    // refused.
    const bool shapeGood = spi.count > 0 && spi.count <= SIM_FW100_SPI_MAX_TRANSFER && spi.count % 4 == 0 &&
                           spi.address % SIM_FW100_SPI_MAX_TRANSFER + spi.count <= SIM_FW100_SPI_MAX_TRANSFER;
    if (spi.command == kSpiCommandRead && !startWrite) {
        // A read states its length twice: bits 8-15 of the control value must hold the count in
        // words, so a count of 64 needs 16 there.
        if (!shapeGood || ((control >> 8) & 0xFFu) != spi.count / 4) {
            return kSpiSizeMismatch;
        }
        uint8_t bytes[SIM_FW100_SPI_MAX_TRANSFER];
        if (!SimFw100FlashRead(firmware, spi.address, bytes, spi.count)) {
            return kSpiError;
        }
        for (uint32_t i = 0; i < spi.count / 4; i++) {
            // The first flash byte becomes the low byte of the word: 11 22 33 44 reads as
            // 0x44332211.
            spi.readData[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                              static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                              static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
        }
        // Rewinds the data register, so the next reads of it start at the first word of this
        // transfer.
        spi.readIndex = 0;
        return 0;
    }
    if (spi.command == kSpiCommandWrite && startWrite) {
        // The words queued through the data register must match the count exactly: a count of 8
        // needs two.
        if (!shapeGood || spi.writeData.size() != spi.count / 4) {
            return kSpiSizeMismatch;
        }
        // Counted after the shape check and before the faults, so write_fail, write_corrupt, the
        // kill and the power cut all refer to the same write number.
        firmware->writes++;
        if (SimFwFaultNth(device, "write_fail", firmware->writes)) {
            return kSpiError;
        }
        uint8_t bytes[SIM_FW100_SPI_MAX_TRANSFER];
        for (uint32_t i = 0; i < spi.count; i++) {
            // The reverse of the read packing: byte 5 comes from bits 8-15 of word 1.
            bytes[i] = static_cast<uint8_t>(spi.writeData[i / 4] >> (8 * (i % 4)));
        }
        if (SimFwFaultNth(device, "write_corrupt", firmware->writes)) {
            SimFwFlashDamage(bytes, spi.count); // the write lands damaged
        }
        const bool landed = Program(firmware, spi.address, bytes, spi.count);
        if (landed) {
            SimFwKillAfterWrite(device, firmware->writes);
        }
        // A power cut after this write: the controller never shows idle again.
        firmware->powerCut = firmware->powerCut || SimFwFaultNth(device, "power_cut_write", firmware->writes);
        return landed ? 0 : kSpiError;
    }
    return kSpiError;
}

// The transfer runs to its end inside the control write. The busy count only delays what later
// polls see, so the result and read data are already final while busy still shows.
void StartTransfer(SimFw100 *firmware, uint32_t control)
{
    SimFw100Spi &spi = firmware->spi;
    if ((control & kSpiStart) == 0) {
        return;
    }
    if (!SimFlashStartBusy(firmware->device, "flash_busy", &spi.busyLeft, &spi.busyForever)) {
        // The result register keeps the value of the previous transfer here, because Transfer is
        // not run.
        spi.writeData.clear();
        return; // the transfer never finishes
    }
    spi.result = Transfer(firmware, control);
    // The queue is emptied whatever the outcome, so a retry must queue its words again.
    spi.writeData.clear();
}

// The chip's lines follow the bit-bang value.
void WriteBitBang(SimFw100 *firmware, uint32_t value) { SimFlashBitBangWrite(firmware->device, &firmware->bitBang, value); }

uint32_t ReadBitBang(SimFw100 *firmware) { return SimFlashBitBangRead(firmware->device, firmware->bitBang); }

bool SetupIs(const SimFw100Rda &rda, const uint32_t (&setup)[3])
{
    return std::equal(std::begin(setup), std::end(setup), std::begin(rda.setup));
}

// Runs the request at once from the mailbox registers. Status and error are cleared first, so a
// good request wipes an earlier failure; a refused one leaves the read registers as they were.
void RunRda(SimFw100 *firmware, uint32_t command)
{
    SimFw100Rda &rda = firmware->rda;
    rda.status = 0;
    rda.error = 0;
    if (command == kRdaWriteCommand && SetupIs(rda, kRdaWriteSetup)) {
        WriteBitBang(firmware, rda.writeLow);
    } else if (command == kRdaReadCommand && SetupIs(rda, kRdaReadSetup)) {
        rda.readLow = ReadBitBang(firmware);
        rda.readHigh = 0;
    } else {
        rda.status = kRdaStatusError;
        rda.error = kRdaUnknownRequest;
    }
}

// False means the offset is not a readable mailbox register, and the caller goes on to the SPI
// registers.
bool RdaRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    const SimFw100Rda &rda = firmware->rda;
    switch (offset) {
    case SIM_FW100_REG_RDA_COMMAND:
        *value = 0; // each request completes at once
        return true;
    case SIM_FW100_REG_RDA_STATUS:
        *value = rda.status;
        return true;
    case SIM_FW100_REG_RDA_ERROR:
        *value = rda.error;
        return true;
    case SIM_FW100_REG_RDA_READ_LOW:
        *value = rda.readLow;
        return true;
    case SIM_FW100_REG_RDA_READ_HIGH:
        *value = rda.readHigh;
        return true;
    case SIM_FW100_REG_RDA_SETUP0:
    case SIM_FW100_REG_RDA_SETUP1:
    case SIM_FW100_REG_RDA_SETUP2:
        *value = rda.setup[(offset - SIM_FW100_REG_RDA_SETUP0) / 4];
        // The byte distance from the first set-up register gives the array index, so an offset 8
        // past it is word 2.
        return true;
    default:
        return false;
    }
}

bool RdaWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    SimFw100Rda &rda = firmware->rda;
    switch (offset) {
    case SIM_FW100_REG_RDA_COMMAND:
        // The command acts immediately, so the set-up words and the write value must be stored
        // before it.
        RunRda(firmware, value);
        return true;
    case SIM_FW100_REG_RDA_SETUP0:
    case SIM_FW100_REG_RDA_SETUP1:
    case SIM_FW100_REG_RDA_SETUP2:
        rda.setup[(offset - SIM_FW100_REG_RDA_SETUP0) / 4] = value;
        return true;
    case SIM_FW100_REG_RDA_WRITE_LOW:
        rda.writeLow = value;
        return true;
    case SIM_FW100_REG_RDA_WRITE_HIGH:
        rda.writeHigh = value;
        return true;
    // These registers take no value, but the access still counts as handled.
    case SIM_FW100_REG_RDA_STATUS:
    case SIM_FW100_REG_RDA_ERROR:
    case SIM_FW100_REG_RDA_READ_LOW:
    case SIM_FW100_REG_RDA_READ_HIGH:
        return true;
    default:
        return false;
    }
}
} // namespace

// Calling this changes state: the first call records whether sector 0 was blank. A controller that
// starts on a blank flash refuses every transfer, its own writes included, so sector 0 must first
// be filled by another route such as the bit-banged lines.
bool SimFw100SpiControllerUp(SimFw100 *firmware)
{
    if (!firmware->powerOnSeen) {
        firmware->powerOnSeen = true;
        firmware->startErasedAtPowerOn = SectorErased(firmware, 0);
    }
    // Once the first sector holds data the controller is set up, and stays so.
    if (firmware->startErasedAtPowerOn && !SectorErased(firmware, 0)) {
        firmware->startErasedAtPowerOn = false;
    }
    return !firmware->startErasedAtPowerOn;
}

bool SimFw100SpiRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    SimFw100Spi &spi = firmware->spi;
    // On W27 devices only the offset is compared and the value is read below; on the others
    // RdaRead has already filled it in.
    if (IsW27(firmware) ? offset == SIM_FW100_REG_BIT_BANG : RdaRead(firmware, offset, value)) {
        if (offset == SIM_FW100_REG_BIT_BANG) {
            *value = ReadBitBang(firmware);
        }
        return true;
    }
    switch (offset) {
    case SIM_FW100_REG_SPI_CONTROL:
        // The count drops before it is tested, so a count of 3 shows busy on two polls and idle on
        // the third. Time advances only through these polls.
        if (spi.busyLeft > 0) {
            spi.busyLeft--;
        }
        *value = spi.busyForever || spi.busyLeft > 0 || firmware->powerCut ? kSpiBusy : 0;
        return true;
    case SIM_FW100_REG_SPI_RESULT:
        *value = spi.result;
        return true;
    case SIM_FW100_REG_SPI_COMMAND:
        *value = spi.command;
        return true;
    case SIM_FW100_REG_SPI_ADDRESS:
        *value = spi.address;
        return true;
    case SIM_FW100_REG_SPI_COUNT:
        *value = spi.count;
        return true;
    // Each read hands out the next word, and past the sixteenth it gives all ones until a good
    // transfer rewinds the index. A short transfer refreshes only its own words.
    case SIM_FW100_REG_SPI_READ_DATA:
        *value = spi.readIndex < SIM_FW100_SPI_MAX_TRANSFER / 4 ? spi.readData[spi.readIndex++] : 0xFFFFFFFFu;
        return true;
    default:
        return false;
    }
}

bool SimFw100SpiWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    SimFw100Spi &spi = firmware->spi;
    if (IsW27(firmware) ? offset == SIM_FW100_REG_BIT_BANG : RdaWrite(firmware, offset, value)) {
        if (offset == SIM_FW100_REG_BIT_BANG) {
            WriteBitBang(firmware, value);
        }
        return true;
    }
    switch (offset) {
    case SIM_FW100_REG_SPI_CONTROL:
        // After a power cut or an endless busy no new transfer starts, though the other registers
        // still take values.
        if (!firmware->powerCut && !spi.busyForever) {
            StartTransfer(firmware, value);
        }
        return true;
    case SIM_FW100_REG_SPI_COMMAND:
        spi.command = value;
        return true;
    case SIM_FW100_REG_SPI_ADDRESS:
        spi.address = value;
        return true;
    case SIM_FW100_REG_SPI_COUNT:
        spi.count = value;
        return true;
    case SIM_FW100_REG_SPI_WRITE_DATA:
        // The queue stops at 17 words, one more than the largest transfer. That extra slot keeps
        // an overfilled queue distinguishable: 20 pushed words leave 17, which matches no valid
        // count.
        if (spi.writeData.size() < SIM_FW100_SPI_MAX_TRANSFER / 4 + 1) {
            spi.writeData.push_back(value);
        }
        return true;
    case SIM_FW100_REG_SPI_RESULT:
    case SIM_FW100_REG_SPI_READ_DATA:
        return true;
    default:
        return false;
    }
}
