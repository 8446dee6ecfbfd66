// The port's switch as the 40-gigabit firmware runs it: one MAC, one PF and
// its main VSI, the VEBs the tool adds under that VSI, the VFs' VSIs under
// such a VEB, the VSI's context
// (taken section by section as its valid bits say), MAC/VLAN filters,
// promiscuous bits, the RSS key and lookup table, UDP tunnel ports,
// control-packet filters, the port parameters, the MAC configuration,
// the LLDP agent and the receive-control registers the firmware owns.
#include <algorithm>
#include <cstring>

#include "sim_fw40_i.h"
#include "sim_fw40_nvm_image.h"

namespace {
// Element SEIDs: the MAC of each port, each PF, each PF's main VSI (whose
// number is its SEID), the VEBs added later.
constexpr uint16_t kMacSeidBase = 2;
constexpr uint16_t kPfSeidBase = 16;
// SEIDs are the base plus the adapter's function, so function 1 has MAC 3, PF 17 and main VSI
// 0x201. The VFs' VSIs start at 0x210, which leaves 16 numbers for main VSIs, and the VEBs start
// at 0x300, right above kVfVsiSeidLast. The ranges must stay apart, because SimFw40DeleteElement
// tells the kind of an element by its SEID alone.
constexpr uint16_t kVsiSeidBase = 0x200;
constexpr uint16_t kVebSeidBase = 0x300;
constexpr uint16_t kVfVsiSeidBase = 0x210;
constexpr uint16_t kVfVsiSeidLast = 0x2FF;
// Bit 15 marks a SEID in a command as valid, and the low ten bits are the number itself. The
// MAC/VLAN and RSS commands insist on the bit; MainVsi and VfVsi mask it off before they compare.
constexpr uint16_t kSeidValid = 0x8000;
constexpr uint16_t kSeidMask = 0x3FF;

constexpr uint8_t kTypeMac = 1;
constexpr uint8_t kTypePf = 2;
constexpr uint8_t kTypeVeb = 17;
constexpr uint8_t kTypeVsi = 19;
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kElementSize = 16;

// Valid-section bits of the VSI context and the bytes each one carries.
struct Section {
    // The offset is the same in the caller's buffer and in the stored context, so one entry
    // describes both ends of the copy.
    uint16_t bit;
    uint32_t offset;
    uint32_t length;
};
const Section kSections[] = {
    {0x0001, 2, 2},   // switch word
    {0x0002, 4, 1},   // security flags
    {0x0004, 6, 3},   // port VLAN id and flags
    {0x0040, 32, 16}, // queue-mapping words
};
constexpr uint16_t kVsisInUse = 1;
constexpr uint16_t kVsisFree = 95;

constexpr uint32_t kMacFilterSize = 16;
constexpr uint16_t kVebsFree = 15;
constexpr uint8_t kVebFloating = 0x01;

// Compares the low ten bits, so for function 0 both 0x0200 and 0x8200 name the main VSI.
bool MainVsi(SimFw40 *fw, uint16_t seid) { return (seid & kSeidMask) == SimFw40MainVsiSeid(fw); }
bool VfVsi(SimFw40 *fw, uint16_t seid) { return fw->sw.vfVsis.count(static_cast<uint16_t>(seid & kSeidMask)) != 0; }

// Writes 7 of the element's 16 bytes (0 and 2 to 7); the caller must have zeroed the rest.
void PutElement(uint8_t *element, uint8_t type, uint16_t seid, uint16_t uplink, uint16_t downlink)
{
    element[0] = type;
    SimFwPut16(element, 2, seid);
    SimFwPut16(element, 4, uplink);
    SimFwPut16(element, 6, downlink);
}
} // namespace

uint16_t SimFw40MacSeid(SimFw40 *fw) { return static_cast<uint16_t>(kMacSeidBase + fw->device->adapter->function); }
uint16_t SimFw40PfSeid(SimFw40 *fw) { return static_cast<uint16_t>(kPfSeidBase + fw->device->adapter->function); }
uint16_t SimFw40MainVsiSeid(SimFw40 *fw)
{
    return static_cast<uint16_t>(kVsiSeidBase + fw->device->adapter->function);
}

// Lists the port's three fixed elements first, then the VEBs, then the VFs' VSIs. The size is
// checked before anything is written: one VEB and two VF VSIs make 6 elements, which need 16 + 6 *
// 16 = 112 bytes.
uint16_t SimFw40GetSwitchConfig(SimFw40 *fw, SimFw40Call *call)
{
    const uint32_t count = 3 + static_cast<uint32_t>(fw->sw.vebs.size() + fw->sw.vfVsis.size());
    const uint32_t needed = kHeaderSize + count * kElementSize;
    if (call->buffer == nullptr || call->bufferSize < needed) {
        return SIM_FW_RC_ENOSPC;
    }
    std::memset(call->buffer, 0, call->bufferSize);
    // The header carries the count twice, as the elements in this answer and as the total; they
    // are equal because nothing is left for a second page.
    SimFwPut16(call->buffer, 0, static_cast<uint16_t>(count));
    SimFwPut16(call->buffer, 2, static_cast<uint16_t>(count));
    uint8_t *element = call->buffer + kHeaderSize;
    PutElement(element, kTypeMac, SimFw40MacSeid(fw), 0, SimFw40PfSeid(fw));
    PutElement(element + kElementSize, kTypePf, SimFw40PfSeid(fw), SimFw40MainVsiSeid(fw), 0);
    PutElement(element + 2 * kElementSize, kTypeVsi, SimFw40MainVsiSeid(fw), SimFw40MacSeid(fw), SimFw40PfSeid(fw));
    // The first three slots are taken, and both loops share this index so that the VF VSIs follow
    // directly after the last VEB. The number of elements written must equal the count used for
    // the size check.
    uint32_t i = 3;
    for (uint16_t veb : fw->sw.vebs) {
        PutElement(element + i++ * kElementSize, kTypeVeb, veb, SimFw40MacSeid(fw), SimFw40MainVsiSeid(fw));
    }
    for (const auto &[seid, vsi] : fw->sw.vfVsis) {
        PutElement(element + i++ * kElementSize, kTypeVsi, seid, vsi.uplink, 0);
    }
    SimFwPut16(call->descriptor, 16, 0); // one page holds the whole switch
    return SIM_FW_RC_OK;
}

// Keeps the VSI word and the flag byte as sent, with no check against the existing VSIs.
uint16_t SimFw40SetPortParameters(SimFw40 *fw, SimFw40Call *call)
{
    fw->sw.badFrameVsi = SimFwGet16(call->descriptor, 16);
    fw->sw.portFlags = call->descriptor[18];
    return SIM_FW_RC_OK;
}

// The register offset is at byte 20 and the value at byte 28, in both directions. A write fails
// with EIO if the device refuses it; a read always succeeds.
uint16_t SimFw40RxCtl(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint32_t offset = SimFwGet32(d, 20);
    if (SimFwDescOpcode(d) == SIM_FW40_OPC_RX_CTL_WRITE) {
        return SimDeviceWriteRegister(fw->device, offset, SimFwGet32(d, 28)) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
    }
    uint32_t value = 0;
    // A register that the emulator has no computed answer for is read back from the device's
    // stored value.
    if (!SimFw40ReadRegister(fw->device, offset, &value)) {
        value = SimDeviceStoredRegister(fw->device, offset);
    }
    SimFwPut32(d, 28, value);
    return SIM_FW_RC_OK;
}

// Serves both the get and the update of the main VSI's context; an opcode other than get counts as
// an update. A VF's VSI is answered with ENOENT here. Both directions need a buffer of the full
// context size, even if an update changes a single section.
uint16_t SimFw40VsiParameters(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    if (!MainVsi(fw, SimFwGet16(d, 16))) {
        return SIM_FW_RC_ENOENT;
    }
    if (call->buffer == nullptr || call->bufferSize < SIM_FW40_VSI_CONTEXT_SIZE) {
        return SIM_FW_RC_EINVAL;
    }
    if (SimFwDescOpcode(d) == SIM_FW40_OPC_GET_VSI) {
        std::memcpy(call->buffer, fw->sw.vsiContext, SIM_FW40_VSI_CONTEXT_SIZE);
        SimFwPut16(d, 16, SimFw40MainVsiSeid(fw));
        SimFwPut16(d, 18, SimFw40MainVsiSeid(fw));
    } else {
        // The context's first word says which sections the caller filled in. With 0x0005, bytes 2
        // to 3 and 6 to 8 are taken and the rest of the stored context keeps its values. Bits
        // without an entry in kSections are ignored, and the valid word itself is not stored.
        const uint16_t valid = SimFwGet16(call->buffer, 0);
        for (const Section &section : kSections) {
            if ((valid & section.bit) != 0) {
                std::memcpy(fw->sw.vsiContext + section.offset, call->buffer + section.offset, section.length);
            }
        }
    }
    SimFwPut16(d, 20, kVsisInUse);
    SimFwPut16(d, 22, kVsisFree);
    return SIM_FW_RC_OK;
}

// A VF's VSI hangs from a VEB of the port; the VSI number is its SEID.
uint16_t SimFw40AddVsi(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint16_t uplink = SimFwGet16(d, 16);
    if (fw->sw.vebs.count(uplink) == 0) {
        return SIM_FW_RC_EINVAL;
    }
    if (call->buffer == nullptr || call->bufferSize < SIM_FW40_VSI_CONTEXT_SIZE) {
        return SIM_FW_RC_EINVAL;
    }
    // The number comes from a running counter that SimFw40DeleteElement does not lower, so a
    // deleted VSI's SEID is not handed out again. A counter of 5 gives 0x215; 240 would give
    // 0x300, the first VEB's SEID, and is refused. The check comes before the increment, so a
    // refused call changes nothing.
    const auto seid = static_cast<uint16_t>(kVfVsiSeidBase + fw->sw.nextVfVsi);
    if (seid > kVfVsiSeidLast) {
        return SIM_FW_RC_ENOSPC;
    }
    fw->sw.nextVfVsi++;
    SimFw40VfVsi &vsi = fw->sw.vfVsis[seid];
    vsi.uplink = uplink;
    vsi.connectionType = d[18];
    vsi.vfNumber = d[20];
    std::memcpy(vsi.context, call->buffer, SIM_FW40_VSI_CONTEXT_SIZE);
    // The answer reuses bytes 16 to 23, where the request held the uplink, connection type and VF
    // number, so it must be written after those are stored. The new VSI is already in the map and
    // counts: the first one gives 2 in use and 94 free.
    SimFwPut16(d, 16, seid);
    SimFwPut16(d, 18, seid);
    SimFwPut16(d, 20, static_cast<uint16_t>(kVsisInUse + fw->sw.vfVsis.size()));
    SimFwPut16(d, 22, static_cast<uint16_t>(kVsisFree - fw->sw.vfVsis.size()));
    return SIM_FW_RC_OK;
}

// Adds a VEB in one of two forms. A floating one must name neither uplink nor downlink; any other
// must join this port's MAC to its main VSI. The new SEID is answered at byte 24, behind the
// request's fields.
uint16_t SimFw40AddVeb(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint16_t uplink = SimFwGet16(d, 16);
    const uint16_t downlink = SimFwGet16(d, 18);
    const bool floating = (d[22] & kVebFloating) != 0;
    if (floating ? (uplink != 0 || downlink != 0) : (uplink != SimFw40MacSeid(fw) || !MainVsi(fw, downlink))) {
        return SIM_FW_RC_EINVAL;
    }
    if (!floating && !fw->sw.vebs.empty()) {
        return SIM_FW_RC_EEXIST; // the main VSI already hangs under a VEB
    }
    // As with the VF VSIs, the counter moves on with each VEB added and deletion does not turn it
    // back.
    const uint16_t seid = static_cast<uint16_t>(kVebSeidBase + fw->sw.nextVeb++);
    fw->sw.vebs.insert(seid);
    SimFwPut16(d, 24, seid);
    return SIM_FW_RC_OK;
}

uint16_t SimFw40GetVeb(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint16_t seid = SimFwGet16(d, 16);
    if (fw->sw.vebs.count(seid) == 0) {
        return SIM_FW_RC_ENOENT;
    }
    // The VEB's switch number is its distance from the base: SEID 0x302 is number 2.
    SimFwPut16(d, 18, static_cast<uint16_t>(seid - kVebSeidBase));
    SimFwPut16(d, 20, 0);
    SimFwPut16(d, 22, 0);
    SimFwPut16(d, 24, static_cast<uint16_t>(fw->sw.vebs.size()));
    SimFwPut16(d, 26, kVebsFree);
    return SIM_FW_RC_OK;
}

// Looks for the SEID among the VEBs, then among the VFs' VSIs. Both lookups compare the whole
// word, so the SEID has to come without the valid bit.
uint16_t SimFw40DeleteElement(SimFw40 *fw, SimFw40Call *call)
{
    const uint16_t seid = SimFwGet16(call->descriptor, 16);
    if (fw->sw.vebs.erase(seid) != 0) {
        return SIM_FW_RC_OK;
    }
    if (fw->sw.vfVsis.erase(seid) != 0) {
        // The VSI's filters go with it.
        auto &filters = fw->sw.macFilters;
        // Filters are stored under the SEID without its valid bit, which is why a plain comparison
        // finds them. Control-packet filters need no such step, since they are accepted for the
        // main VSI alone.
        filters.erase(std::remove_if(filters.begin(), filters.end(),
                                     [seid](const SimFw40MacFilter &f) { return f.seid == seid; }),
                      filters.end());
        return SIM_FW_RC_OK;
    }
    // The port's own elements cannot go; unknown ones are not there.
    const bool own = seid == SimFw40MacSeid(fw) || seid == SimFw40PfSeid(fw) || MainVsi(fw, seid);
    return own ? SIM_FW_RC_EPERM : SIM_FW_RC_ENOENT;
}

// Adds or removes a list of 16-byte entries for one VSI, the main one or a VF's. Entries are
// applied in order and the first that fails ends the command; those before it stay applied.
uint16_t SimFw40MacVlan(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint16_t count = SimFwGet16(d, 16);
    const uint16_t seid = SimFwGet16(d, 18);
    if ((seid & kSeidValid) == 0 || (!MainVsi(fw, seid) && !VfVsi(fw, seid))) {
        return SIM_FW_RC_EINVAL;
    }
    const auto vsi = static_cast<uint16_t>(seid & kSeidMask);
    // The buffer must hold every announced entry before the first is read: a count of 3 needs 48
    // bytes.
    if (count == 0 || call->buffer == nullptr || call->bufferSize < count * kMacFilterSize) {
        return SIM_FW_RC_EINVAL;
    }
    const bool add = SimFwDescOpcode(d) == SIM_FW40_OPC_ADD_MACVLAN;
    for (uint16_t i = 0; i < count; i++) {
        const uint8_t *entry = call->buffer + i * kMacFilterSize;
        // A filter is its VSI, address and VLAN.
        const uint16_t vlan = SimFwGet16(entry, 6);
        // The search runs anew for each entry, so an address repeated within one request is
        // refused as a duplicate too. Flags and queue are not part of the comparison: adding the
        // same address and VLAN with another queue is answered with EEXIST.
        auto found = std::find_if(fw->sw.macFilters.begin(), fw->sw.macFilters.end(), [entry, vlan, vsi](const SimFw40MacFilter &f) {
            return f.seid == vsi && std::memcmp(f.address, entry, 6) == 0 && f.vlan == vlan;
        });
        if (add) {
            if (found != fw->sw.macFilters.end()) {
                return SIM_FW_RC_EEXIST;
            }
            SimFw40MacFilter filter;
            std::memcpy(filter.address, entry, 6);
            filter.vlan = vlan;
            filter.flags = SimFwGet16(entry, 8);
            filter.seid = vsi;
            filter.queue = SimFwGet16(entry, 10);
            fw->sw.macFilters.push_back(filter);
        } else {
            if (found == fw->sw.macFilters.end()) {
                return SIM_FW_RC_ENOENT;
            }
            fw->sw.macFilters.erase(found);
        }
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw40SetPromiscuous(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    if (!MainVsi(fw, SimFwGet16(d, 20))) {
        return SIM_FW_RC_EINVAL;
    }
    const uint16_t flags = SimFwGet16(d, 16);
    const uint16_t valid = SimFwGet16(d, 18);
    // Bits outside the valid mask keep their state. With 0x0003 stored, flags 0x0004 and valid
    // 0x0006, bit 0 stays, bit 1 is cleared and bit 2 is set, which gives 0x0005.
    fw->sw.promiscuous = static_cast<uint16_t>((fw->sw.promiscuous & ~valid) | (flags & valid));
    return SIM_FW_RC_OK;
}

uint16_t SimFw40ControlPacketFilter(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    SimFw40ControlFilter filter;
    filter.ethertype = SimFwGet16(d, 22);
    filter.flags = SimFwGet16(d, 24);
    filter.seid = SimFwGet16(d, 26);
    filter.queue = SimFwGet16(d, 28);
    if (!MainVsi(fw, filter.seid)) {
        return SIM_FW_RC_EINVAL;
    }
    auto &list = fw->sw.controlFilters;
    // One filter per ethertype and VSI; a removal finds it by these two, whatever flags and queue
    // it names.
    auto found = std::find_if(list.begin(), list.end(), [&filter](const SimFw40ControlFilter &f) {
        return f.ethertype == filter.ethertype && f.seid == filter.seid;
    });
    if (SimFwDescOpcode(d) == SIM_FW40_OPC_ADD_CONTROL_FILTER) {
        if (found != list.end()) {
            return SIM_FW_RC_EEXIST;
        }
        list.push_back(filter);
    } else {
        if (found == list.end()) {
            return SIM_FW_RC_ENOENT;
        }
        list.erase(found);
    }
    // The cleared bytes 16 to 23 include the request's ethertype at 22, so this must follow the
    // reading of the filter.
    std::memset(d + 16, 0, 8); // the filter's statistics
    return SIM_FW_RC_OK;
}

// A maximum frame size of zero is refused before anything is stored, so the earlier configuration
// stays in force.
uint16_t SimFw40SetMacConfig(SimFw40 *fw, SimFw40Call *call)
{
    const uint16_t maximum = SimFwGet16(call->descriptor, 16);
    if (maximum == 0) {
        return SIM_FW_RC_EINVAL;
    }
    fw->sw.maxFrameSize = maximum;
    fw->sw.macParameters = call->descriptor[18];
    return SIM_FW_RC_OK;
}

// A stop request with bit 0 of byte 16 clear is acknowledged without effect; the start command
// clears the stopped state.
uint16_t SimFw40Lldp(SimFw40 *fw, SimFw40Call *call)
{
    const bool stop = SimFwDescOpcode(call->descriptor) == SIM_FW40_OPC_STOP_LLDP;
    if (stop && (call->descriptor[16] & 1u) == 0) {
        return SIM_FW_RC_OK; // only the agent's shut-down is modelled
    }
    fw->sw.lldpStopped = stop;
    return SIM_FW_RC_OK;
}

// A port of 0 in the table marks a free slot, which is why port 0 cannot be added. The slot's
// index, answered at byte 18 by the add, is what the delete command takes in the same byte.
uint16_t SimFw40UdpTunnel(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    uint16_t *ports = fw->sw.udpPorts;
    if (SimFwDescOpcode(d) == SIM_FW40_OPC_DEL_UDP_TUNNEL) {
        const uint8_t index = d[18];
        // The range check has to come first, as the index is taken from the command unchecked.
        if (index >= SIM_FW40_UDP_TUNNELS || ports[index] == 0) {
            return SIM_FW_RC_ENOENT;
        }
        // The slot's protocol byte stays behind and has meaning only while the port is nonzero;
        // the next add to this slot overwrites it.
        ports[index] = 0;
        return SIM_FW_RC_OK;
    }
    const uint16_t port = SimFwGet16(d, 16);
    if (port == 0) {
        return SIM_FW_RC_EINVAL;
    }
    if (std::find(ports, ports + SIM_FW40_UDP_TUNNELS, port) != ports + SIM_FW40_UDP_TUNNELS) {
        return SIM_FW_RC_EEXIST;
    }
    // Takes the lowest free slot, so a deleted port's index is reused first if no lower one is
    // free.
    uint16_t *free = std::find(ports, ports + SIM_FW40_UDP_TUNNELS, 0);
    if (free == ports + SIM_FW40_UDP_TUNNELS) {
        return SIM_FW_RC_ENOSPC;
    }
    *free = port;
    const auto index = static_cast<uint8_t>(free - ports);
    fw->sw.udpProtocols[index] = d[21];
    d[18] = index;
    return SIM_FW_RC_OK;
}

// Serves four commands, set and get of the key and of the lookup table, for the main VSI only. The
// key has a fixed size; the table takes the length of the buffer that sets it.
uint16_t SimFw40Rss(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint16_t vsi = SimFwGet16(d, 16);
    if ((vsi & kSeidValid) == 0 || !MainVsi(fw, vsi)) {
        return SIM_FW_RC_EINVAL;
    }
    if (call->buffer == nullptr) {
        return SIM_FW_RC_EINVAL;
    }
    switch (SimFwDescOpcode(d)) {
    case SIM_FW40_OPC_SET_RSS_KEY:
    case SIM_FW40_OPC_GET_RSS_KEY:
        if (call->bufferSize < SIM_FW40_RSS_KEY_SIZE) {
            return SIM_FW_RC_EINVAL;
        }
        if (SimFwDescOpcode(d) == SIM_FW40_OPC_SET_RSS_KEY) {
            std::memcpy(fw->sw.rssKey, call->buffer, SIM_FW40_RSS_KEY_SIZE);
        } else {
            std::memcpy(call->buffer, fw->sw.rssKey, SIM_FW40_RSS_KEY_SIZE);
        }
        return SIM_FW_RC_OK;
    case SIM_FW40_OPC_SET_RSS_LUT:
        // The table is replaced as a whole, and its new length is what a later get can return.
        // Table and PF flag are both set before SimFw40StorePfLut, which receives nothing but the
        // firmware state.
        fw->sw.rssLut.assign(call->buffer, call->buffer + call->bufferSize);
        fw->sw.rssLutIsPf = (SimFwGet16(d, 18) & 1u) != 0;
        if (fw->sw.rssLutIsPf) {
            SimFw40StorePfLut(fw);
        }
        return SIM_FW_RC_OK;
    default:
        // Reading the table. The shorter of the two lengths is copied and the rest of the buffer
        // is zero: 64 stored bytes read into a 128-byte buffer leave 64 zeros at the end.
        std::memset(call->buffer, 0, call->bufferSize);
        std::memcpy(call->buffer, fw->sw.rssLut.data(), std::min<size_t>(call->bufferSize, fw->sw.rssLut.size()));
        return SIM_FW_RC_OK;
    }
}

// A profile section: its 16-byte header gives the data size; the firmware
// takes a section whose length matches and refuses one that does not,
// answering the offset it stopped at.
uint16_t SimFw40WriteDdp(SimFw40 *fw, SimFw40Call *call)
{
    constexpr uint32_t kSectionHeader = 16;
    uint8_t *d = call->descriptor;
    // Read first, because both answers below overwrite byte 20.
    const uint32_t track = SimFwGet32(d, 20);
    // The length test must come before the header is read at byte 12. A data size of 48 needs a
    // buffer of exactly 64 bytes. A size so large that adding 16 wraps around gives less than 16,
    // which cannot equal a buffer length that passed the first test.
    if (call->buffer == nullptr || call->bufferSize < kSectionHeader ||
        SimFwGet32(call->buffer, 12) + kSectionHeader != call->bufferSize) {
        // The offset answered is 12, the place of the size field in the section header.
        SimFwPut32(d, 16, 12);
        SimFwPut32(d, 20, 1);
        return SIM_FW_RC_EINVAL;
    }
    // The whole section, header included, is kept with its track number, in the order of arrival.
    fw->sw.profileWrites.emplace_back(track, std::vector<uint8_t>(call->buffer, call->buffer + call->bufferSize));
    SimFwPut32(d, 16, 0);
    SimFwPut32(d, 20, 0);
    return SIM_FW_RC_OK;
}

// Derives the addresses from the adapter's factory image and its function number, so an image
// written to the flash later does not change this answer.
uint16_t SimFw40MacAddressRead(SimFw40 *fw, SimFw40Call *call)
{
    constexpr uint32_t kBufferSize = 24;
    constexpr uint32_t kPortAddress = 12;
    constexpr uint16_t kLanValid = 0x10;
    constexpr uint16_t kPortValid = 0x40;
    constexpr uint32_t kLanKind = 0;
    constexpr uint32_t kPortKind = 3;
    if (call->buffer == nullptr || call->bufferSize < kBufferSize) {
        return SIM_FW_RC_EINVAL;
    }
    const SimAdapter &adapter = *fw->device->adapter;
    const SimFw40NvmImageSpec image = SimFw40FactoryNvmImageSpec(adapter);
    const SimMac lan = SimFw40NvmImageMac(image, kLanKind, adapter.function);
    const SimMac port = SimFw40NvmImageMac(image, kPortKind, adapter.function);
    std::memset(call->buffer, 0, kBufferSize);
    std::memcpy(call->buffer, lan.data(), lan.size());
    std::memcpy(call->buffer + kPortAddress, port.data(), port.size());
    // The two bits tell which addresses in the buffer count: the LAN address at byte 0 and the
    // port address at byte 12. The bytes between and after them were zeroed above.
    SimFwPut16(call->descriptor, 16, kLanValid | kPortValid);
    return SIM_FW_RC_OK;
}
