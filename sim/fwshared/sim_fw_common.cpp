// What every simulated firmware shares: descriptor fields, the command
// log, fault switch queries and the firmware's state files.
#include "sim_fw_common.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_folder_watch.h"
#include "sim_host.h"
#include "sim_byte_text.h"

namespace {
// A decimal or 0x number up to limit, the whole text.
bool ParseNumber(const std::string &value, uint64_t limit, uint64_t *number)
{
    if (value.empty() || value[0] == '-' || value[0] == '+' || value[0] == ' ') {
        return false;
    }
    char *end = nullptr;
    *number = std::strtoull(value.c_str(), &end, 0);
    return end != nullptr && *end == '\0' && *number <= limit;
}
} // namespace

uint8_t SimFwGet8(const uint8_t *record, uint32_t offset) { return record[offset]; }
uint16_t SimFwGet16(const uint8_t *record, uint32_t offset) { return KepGetLe16(record + offset); }
uint32_t SimFwGet32(const uint8_t *record, uint32_t offset) { return KepGetLe32(record + offset); }
uint64_t SimFwGet64(const uint8_t *record, uint32_t offset) { return KepGetLe64(record + offset); }
void SimFwPut8(uint8_t *record, uint32_t offset, uint8_t value) { record[offset] = value; }
void SimFwPut16(uint8_t *record, uint32_t offset, uint16_t value) { KepPutLe16(record + offset, value); }
void SimFwPut32(uint8_t *record, uint32_t offset, uint32_t value) { KepPutLe32(record + offset, value); }
void SimFwPut64(uint8_t *record, uint32_t offset, uint64_t value) { KepPutLe64(record + offset, value); }

uint16_t SimFwDescFlags(const uint8_t *descriptor) { return SimFwGet16(descriptor, SIM_FW_DESC_FLAGS); }
uint16_t SimFwDescOpcode(const uint8_t *descriptor) { return SimFwGet16(descriptor, SIM_FW_DESC_OPCODE); }
uint16_t SimFwDescDataLength(const uint8_t *descriptor) { return SimFwGet16(descriptor, SIM_FW_DESC_DATA_LENGTH); }
uint16_t SimFwDescReturnValue(const uint8_t *descriptor) { return SimFwGet16(descriptor, SIM_FW_DESC_RETURN_VALUE); }

uint64_t SimFwDescBufferAddress(const uint8_t *descriptor)
{
    return static_cast<uint64_t>(SimFwGet32(descriptor, SIM_FW_DESC_ADDR_HIGH)) << 32 |
           SimFwGet32(descriptor, SIM_FW_DESC_ADDR_LOW);
}

void SimFwDescSetFlags(uint8_t *descriptor, uint16_t flags) { SimFwPut16(descriptor, SIM_FW_DESC_FLAGS, flags); }
void SimFwDescSetOpcode(uint8_t *descriptor, uint16_t opcode) { SimFwPut16(descriptor, SIM_FW_DESC_OPCODE, opcode); }
void SimFwDescSetDataLength(uint8_t *descriptor, uint16_t length)
{
    SimFwPut16(descriptor, SIM_FW_DESC_DATA_LENGTH, length);
}
void SimFwDescSetReturnValue(uint8_t *descriptor, uint16_t value)
{
    SimFwPut16(descriptor, SIM_FW_DESC_RETURN_VALUE, value);
}

namespace {
// The record belongs to the device's state, not to the device record itself.
SimFwCommon *CommonOf(const SimDevice *device)
{
    if (device->state->firmware == nullptr) {
        device->state->firmware = new SimFwCommon();
    }
    return device->state->firmware;
}
} // namespace

SimFwCommon *SimFwCommonOf(SimDevice *device) { return CommonOf(device); }

void SimFwCommonRelease(SimFwCommon *common) { delete common; }

void SimFwLogCommand(SimDevice *device, uint16_t opcode)
{
    SimFwCommon *common = SimFwCommonOf(device);
    common->commandCounts[opcode]++;
    common->commandOrder.push_back(opcode);
}

uint64_t SimFwCommandCount(SimDevice *device, uint16_t opcode)
{
    const SimFwCommon *common = SimFwCommonOf(device);
    auto found = common->commandCounts.find(opcode);
    return found == common->commandCounts.end() ? 0 : found->second;
}

std::vector<uint16_t> SimFwCommandOrder(SimDevice *device) { return SimFwCommonOf(device)->commandOrder; }

void SimFwClearCommandLog(SimDevice *device)
{
    SimFwCommon *common = SimFwCommonOf(device);
    common->commandCounts.clear();
    common->commandOrder.clear();
}

std::string SimFwFaultValue(const SimDevice *device, const char *name)
{
    return SimHostFault(device->adapter->name, name);
}

bool SimFwFaultSet(const SimDevice *device, const char *name) { return !SimFwFaultValue(device, name).empty(); }

uint64_t SimFwFaultNumber(const SimDevice *device, const char *name, uint64_t fallback)
{
    uint64_t number = 0;
    return ParseNumber(SimFwFaultValue(device, name), UINT64_MAX, &number) ? number : fallback;
}

bool SimFwFaultCounted(SimDevice *device, const char *name)
{
    std::string value = SimFwFaultValue(device, name);
    if (value.empty()) {
        return false;
    }
    uint64_t &given = SimFwCommonOf(device)->faultCounts[name];
    if (value != "always" && given >= std::strtoull(value.c_str(), nullptr, 0)) {
        return false;
    }
    given++;
    return true;
}

bool SimFwFaultNth(const SimDevice *device, const char *name, uint64_t count)
{
    return count != 0 && SimFwFaultNumber(device, name, 0) == count;
}

void SimFwKillAfterWrite(const SimDevice *device, uint64_t writes)
{
    if (SimFwFaultNth(device, "kill_write", writes)) {
        SimKillProcess();
    }
}

std::string SimFwStatePath(const SimDevice *device, const char *name)
{
    return SimDeviceStateFile(*device->adapter, name);
}

namespace {
// The generation of a state file from its folder's watch; false when the
// folder is not watched.
bool StateGeneration(const std::string &path, uint64_t *generation)
{
    const size_t slash = path.find_last_of('/');
    return slash != std::string::npos && slash > 0 &&
           SimFileGeneration(path.substr(0, slash), path.substr(slash + 1), generation);
}
} // namespace

std::map<std::string, std::string> SimFwLoadState(const SimDevice *device, const char *name)
{
    // Every process of the host shares the file: it is read again unless the
    // folder's watch, or else a stat, shows it is still the one read last
    // (or still missing): a firmware loads its state at every command.
    const std::string path = SimFwStatePath(device, name);
    SimFwCommon::StateFile *cached = nullptr;
    uint64_t generation = 0;
    bool watched = false;
    if (device->state != nullptr) {
        cached = &CommonOf(device)->stateFiles[name];
        watched = StateGeneration(path, &generation);
        if (watched && cached->watched && cached->generation == generation) {
            return cached->values;
        }
        if (!watched && SimFileUnchanged(path, cached->stamp)) {
            return cached->values;
        }
        cached->stamp = SimFileStamp();
        cached->values.clear();
        cached->watched = false;
    }
    std::map<std::string, std::string> values;
    std::string text;
    SimFileStamp stamp;
    if (!SimReadFileStamped(path, &text, &stamp)) {
        if (cached != nullptr && watched && errno == ENOENT) {
            cached->watched = true; // missing until its folder's watch says otherwise
            cached->generation = generation;
        }
        return values;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find(" = ");
        if (equals != std::string::npos && equals > 0) {
            values[line.substr(0, equals)] = line.substr(equals + 3);
        }
    }
    if (cached != nullptr && (watched || stamp.settled)) {
        cached->stamp = stamp;
        cached->values = values;
        cached->watched = watched;
        cached->generation = generation;
    }
    return values;
}

bool SimFwSaveState(const SimDevice *device, const char *name, const std::map<std::string, std::string> &values)
{
    std::string text;
    for (const auto &[key, value] : values) {
        text += key + " = " + value + "\n";
    }
    return SimWriteFile(SimFwStatePath(device, name), text);
}

uint64_t SimFwStateNumber(const std::map<std::string, std::string> &values, const std::string &key, uint64_t fallback)
{
    auto found = values.find(key);
    uint64_t number = 0;
    return found != values.end() && ParseNumber(found->second, UINT64_MAX, &number) ? number : fallback;
}

void SimFwSetStateNumber(std::map<std::string, std::string> *values, const std::string &key, uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    (*values)[key] = text;
}

bool SimFwReadStateBytes(const SimDevice *device, const char *name, std::vector<uint8_t> *bytes)
{
    // Read again unless the folder's watch shows the file is as read last
    // (or still missing).
    const std::string path = SimFwStatePath(device, name);
    uint64_t generation = 0;
    const bool watched = device->state != nullptr && StateGeneration(path, &generation);
    SimFwCommon::StateBytes *cached = watched ? &CommonOf(device)->stateBytes[name] : nullptr;
    if (cached != nullptr && cached->generation == generation) {
        if (cached->found) {
            *bytes = cached->bytes;
        }
        return cached->found;
    }
    std::string content;
    const bool found = SimReadFile(path, &content);
    if (found) {
        bytes->assign(content.begin(), content.end());
    }
    if (cached != nullptr) {
        // A read that failed otherwise than on a missing file is tried again.
        const bool known = found || errno == ENOENT;
        cached->generation = known ? generation : 0;
        cached->found = found;
        cached->bytes = found ? *bytes : std::vector<uint8_t>();
    }
    return found;
}

bool SimFwWriteStateBytes(const SimDevice *device, const char *name, const std::vector<uint8_t> &bytes)
{
    return SimWriteFile(SimFwStatePath(device, name), SimBytesText(bytes));
}

const SimFwFaultRow kSimFwFaults[] = {
    {"fw_busy", SIM_FW_FAULT_COUNTED, nullptr, "100g|40g"},
    {"fw_no_answer", SIM_FW_FAULT_COUNTED, nullptr, "100g|40g"},
    {"fw_critical", SIM_FW_FAULT_COUNTED, nullptr, "100g|40g"},
    {"fw_fault_opcode", SIM_FW_FAULT_OPCODE, nullptr, "100g|40g"},
    {"csr_owner", SIM_FW_FAULT_CHOICE, "foreign|stale", "100g"},
    {"tools_queue_owner", SIM_FW_FAULT_CHOICE, "foreign", "100g|40g"},
    {"nvm_owner", SIM_FW_FAULT_MS_OR_CHOICE, "refuse", "100g|40g"},
    {"erase_fail", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g"},
    {"write_fail", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
    {"no_completion_event", SIM_FW_FAULT_COUNTED, nullptr, "100g|40g|10g"},
    {"power_cut_write", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
    {"power_cut_erase", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g"},
    {"spi_error", SIM_FW_FAULT_COUNTED, nullptr, "100g"},
    {"driver_busy", SIM_FW_FAULT_COUNTED, nullptr, "40g"},
    {"driver_error", SIM_FW_FAULT_COUNTED, nullptr, "40g"},
    {"hi_busy", SIM_FW_FAULT_COUNTED, nullptr, "10g|1g"},
    {"hi_no_answer", SIM_FW_FAULT_COUNTED, nullptr, "10g|1g"},
    {"smbi_held", SIM_FW_FAULT_MS_OR_CHOICE, "always", "10g|1g"},
    {"swesmbi_held", SIM_FW_FAULT_MS_OR_CHOICE, "always", "10g|1g"},
    {"regsmp_held", SIM_FW_FAULT_MS_OR_CHOICE, "always", "10g"},
    {"swfw_held", SIM_FW_FAULT_MS_OR_CHOICE, "always", "10g|1g"},
    {"swfw_held_mask", SIM_FW_FAULT_MASK, nullptr, "10g|1g"},
    {"phy_token_held", SIM_FW_FAULT_MS_OR_CHOICE, "always", "10g"},
    {"i2c_bad_xsum", SIM_FW_FAULT_COUNTED, nullptr, "40g"},
    {"d3_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"indirect_no_done", SIM_FW_FAULT_COUNTED, nullptr, "1g"},
    {"eeprom_silent", SIM_FW_FAULT_CHOICE, "high|low", "1g|10g"},
    {"eeprom_grant_held", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"eeprom_patch_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"lom_flash_error", SIM_FW_FAULT_COUNTED, nullptr, "1g"},
    {"lom_flash_stuck", SIM_FW_FAULT_COUNTED, nullptr, "1g"},
    {"lom_flash_busy", SIM_FW_FAULT_COUNTED, nullptr, "1g"},
    {"lom_flash_descriptor", SIM_FW_FAULT_CHOICE, "invalid", "1g"},
    {"nvm_update_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"fla_erase_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The J63 firmware's command interface.
    {"aci_busy", SIM_FW_FAULT_COUNTED, nullptr, "10g"},
    {"aci_no_answer", SIM_FW_FAULT_COUNTED, nullptr, "10g"},
    {"aci_fault_opcode", SIM_FW_FAULT_OPCODE, nullptr, "10g"},
    {"tools_aci_owner", SIM_FW_FAULT_CHOICE, "foreign|stale", "10g"},
    {"aci_api_version", SIM_FW_FAULT_CHOICE, "0.9|1.4|1.10|2.0", "10g"},
    {"aci_events", SIM_FW_FAULT_COUNTED, nullptr, "10g"},
    // The J63 firmware's update road: the reset its page writes ask for,
    // its write-activate answer, and the capabilities of the update.
    {"aci_reset_level", SIM_FW_FAULT_CHOICE, "por|perst|empr|invalid", "10g"},
    {"aci_activate_fail", SIM_FW_FAULT_COUNTED, nullptr, "10g"},
    {"aci_activate_no_empr", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"aci_reset_restrict", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"aci_unified_update", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"aci_empr_stuck", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The J63 Shadow RAM word the firmware refuses to write (0-0xFFFF).
    {"sr_read_only", SIM_FW_FAULT_OPCODE, nullptr, "10g"},
    // The J63 firmware's NVM management capability: the security-revision
    // check turned off, the netlist authenticated.
    {"sec_rev_disabled", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"netlist_auth", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The J63 flash command registers: that many operations end in error.
    {"flash_cmd_error", SIM_FW_FAULT_COUNTED, nullptr, "10g"},
    // The J63 firmware's lockdown capability, and a PHY temperature alarm.
    {"aci_lockdown", SIM_FW_FAULT_CHOICE, "supported|locked", "10g"},
    {"aci_temp_alarm", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The Q70/Q71 firmware's authentication of a staged image (sim_fw1_flsw.h).
    {"auth_reject", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"auth_timeout", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The LOM chipsets' software flag and PHY.
    {"lom_swflag_held", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"lom_phy_reset_blocked", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"lom_phy_unreachable", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The J63 firmware's debug dump answers a chunk without moving on:
    // "table" keeps the table with the end of table, "position" keeps
    // table and offset as sent.
    {"debug_dump_stall", SIM_FW_FAULT_CHOICE, "table|position", "10g|100g"},
    // The J63 board's satellite receiver refuses every configuration
    // message (ACK-NAK).
    {"gps_nak", SIM_FW_FAULT_CHOICE, "yes", "10g|100g"},
    // The 40g firmware answers that many commands "I/O error" (5), as while
    // it still reads the port's module; narrowed by fw_fault_opcode.
    {"fw_io_error", SIM_FW_FAULT_COUNTED, nullptr, "40g"},
    // The 10-gigabit MAC's reset bits never clear; the Gorlance table
    // never reports ready, or keeps every command pending.
    {"reset_stuck", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"glnc_init_stuck", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"glnc_cmd_stuck", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The J23/J46 (and 1g Q61/Q73) PF's driver and its VFs' mailbox:
    // "silent" takes no message (no acknowledgement, no answer), "refuse"
    // refuses every one.
    {"vf_mailbox", SIM_FW_FAULT_CHOICE, "silent|refuse", "10g|1g"},
    // The Q36 generation's manageability configuration-done bit never
    // rises, so a PHY reset never completes.
    {"cfg_done_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 100g switch's pool of VSI lists and of large actions holds that
    // many elements of each type (0: none), and its rule table that many
    // lookup rules.
    {"switch_pool", SIM_FW_FAULT_OPCODE, nullptr, "100g"},
    {"switch_rule_space", SIM_FW_FAULT_OPCODE, nullptr, "100g"},
    // The 100g MAC's low-latency timestamp request never completes (its
    // busy bit stays set).
    {"ptp_ll_stuck", SIM_FW_FAULT_CHOICE, "yes", "100g"},
    // The 100-gigabit scheduler finds no room for the Nth add of elements
    // or LAN transmit queues and refuses it.
    {"sched_no_room", SIM_FW_FAULT_NTH, nullptr, "100g"},
    // The 40g LAN queues' status bits never follow their enable requests.
    {"queue_stuck", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The 100g firmware hands out that many recipe IDs beyond its fixed
    // recipes 0-10 (0: none; default all 53).
    {"recipe_space", SIM_FW_FAULT_OPCODE, nullptr, "100g"},
    // The 40g firmware's Nth Shadow RAM or module write, the 1g Q70's and
    // Q71's Nth flash write, the J63's and the 100g firmware's Nth module
    // bank write, lands with one bit of its first non-zero byte cleared.
    {"write_corrupt", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
    // The 40g RDMA engine: its CQP never starts (the initialization status
    // stays 0), it takes no element from the CQP's send ring (the tail never
    // moves), or it refuses every FPM commit with an error completion.
    {"rdma_no_start", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    {"rdma_ring_stall", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    {"rdma_commit_fail", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The 40g RDMA engine's queue pairs: a QP doorbell runs no element.
    {"rdma_qp_stall", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The PHY's cable tester (TDR) never finishes a test (sim_phy_tdr.h).
    {"tdr_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    // The 1g or 10g receive queue of that number takes no frame
    // (sim_fw1_steering.h, sim_fw10_bcn.cpp).
    {"rx_queue_stuck", SIM_FW_FAULT_OPCODE, nullptr, "1g|10g"},
    // The 10-gigabit packet buffer, or that of a 1-gigabit generation with
    // an indirect window, loses the Nth dword its window stores
    // (sim_fw10_fifo_window.cpp, sim_fw1_pktbuf.h).
    {"fifo_drop", SIM_FW_FAULT_NTH, nullptr, "10g|1g"},
    // The 40g RDMA engine refuses the create of its control completion
    // queue, completion event queue or asynchronous event queue with an
    // error completion (sim_fw40_rdma.h).
    {"rdma_queue_fail", SIM_FW_FAULT_CHOICE, "ccq|ceq|aeq", "40g"},
    // The named 100g register (one of the register test's) reads 0 and
    // loses what is written to it; the firmware's Shadow RAM checksum check
    // finds the stored checksum word wrong (sim_fw100_diag.h).
    {"register_reads_zero", SIM_FW_FAULT_CHOICE, "port_status|pci_status1|vendor_id|rx_enable|pf_state", "100g"},
    {"sr_checksum_bad", SIM_FW_FAULT_CHOICE, "yes", "100g"},
    // The 100g port reports no link, as when its link partner is gone.
    {"link_down", SIM_FW_FAULT_CHOICE, "yes", "100g"},
    // The 100g PF's software interrupt fires no cause, a stray cause beside
    // its own, leaves its trigger set, or its cause survives a read.
    {"interrupt_fault", SIM_FW_FAULT_CHOICE, "lost|stray|not_cleared|sticky", "100g"},
    // The transmit offloads (sim_fw_offload.h): every checksum or CRC the
    // port inserts is one off; the receiver leaves the VLAN tag in the frame;
    // its VLAN filter lets every identifier through.
    {"csum_bad", SIM_FW_FAULT_CHOICE, "yes", "100g|40g|10g|1g"},
    {"vlan_strip_off", SIM_FW_FAULT_CHOICE, "yes", "10g|1g|40g|100g"},
    {"vlan_filter_off", SIM_FW_FAULT_CHOICE, "yes", "10g|1g|40g|100g"},
    // The 1g 2.5-gigabit port never enters low-power idle (sim_fw1_eee.h).
    {"eee_no_lpi", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // No MSI message is delivered: the 40g PF's software-triggered
    // interrupt raises no cause and sends none (sim_fw40_interrupts.cpp);
    // a 1g or 10g cause raised while unmasked sends none (sim_fw1_irq.h,
    // sim_fw10_irq.h).
    {"msi_lost", SIM_FW_FAULT_CHOICE, "yes", "40g|10g|1g"},
    // The 40g port's transmit FIFO never signals backpressure
    // (sim_fw40_fifo.cpp).
    {"fifo_no_backpressure", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // One dword of the 10-gigabit receive packet buffer (0-0xFFFF) has its
    // bits 0 and 4 shorted (sim_fw10_fifo_window.cpp).
    {"fifo_short", SIM_FW_FAULT_OPCODE, nullptr, "10g"},
    // The 10-gigabit packet buffers' ECC test registers change nothing.
    {"fifo_ecc_off", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The J47EM-X's NVM autoload did not run: FWRESETCNT reads 0 (sim_fw10.cpp);
    // the 40g autoload modules load nothing (sim_fw40_autoload.cpp).
    {"autoload_fail", SIM_FW_FAULT_CHOICE, "yes", "10g|40g"},
    // A 1g server register of that offset reads the complement of its reset
    // value after a reset (sim_fw1_regbits.h).
    {"reset_value_wrong", SIM_FW_FAULT_OPCODE, nullptr, "1g"},
    // The 1g PHY loses every write of that register; its advertisement
    // register reads without the 10/100 abilities (sim_fw1_phy.h).
    {"phy_write_lost", SIM_FW_FAULT_OPCODE, nullptr, "1g"},
    {"phy_abilities_lost", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 1g ICS (the 10g EICS) never raises that cause bit; no MSI-X
    // message is delivered (sim_fw1_irq.h, sim_fw10_irq.h).
    {"irq_cause_dead", SIM_FW_FAULT_OPCODE, nullptr, "10g|1g"},
    {"msix_lost", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    // A masked 1g or 10g MSI-X vector drops its message; EIAC clears no
    // 1g extended cause (sim_fw1_irq.h, sim_fw10_irq.h).
    {"msix_pending_lost", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    {"eiac_ignored", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The QEB PHY's over-temperature alarm bit (31.0xF705 bit 6) stays set
    // through every read, or never comes on (sim_phy_qeb_fw.cpp).
    {"phy_temp_alarm", SIM_FW_FAULT_CHOICE, "stuck|silent", "40g"},
    // The 1g receiver reports every checksum and CRC it verifies the other
    // way round (sim_fw_offload.h).
    {"rx_csum_wrong", SIM_FW_FAULT_CHOICE, "yes", "100g|40g|10g|1g"},
    // Receive-side scaling: the hash the port reports is one off, the
    // frame lands on the neighbour of its queue, or the RSS type reported
    // is the other one of the frame's IP version (sim_fw_rss.h).
    {"rss_hash_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g|40g"},
    {"rss_queue_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g|40g"},
    {"rss_type_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g|40g"},
    // The 10g receiver delivers every TCP segment on its own, or inverts the
    // last payload byte of every segment it joins to a flow (sim_fw_rsc.h).
    {"rsc_off", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"rsc_corrupt", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 10g switch hands no frame to a virtual function's receive queue
    // (sim_fw10_vf.h).
    {"vf_queue_dead", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 1g and 10g receivers' address filter lets every frame through, or
    // ignores the promiscuous bits and keeps filtering (sim_fw1_steering.h,
    // sim_fw10_steering.cpp).
    {"rx_filter_open", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    {"rx_promisc_off", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    // The receive pools steer a frame to the pool after its own.
    {"pool_steer_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g|40g"},
    // The 1g and 10g congestion-management tag carries its transmit queue's
    // byte uncomplemented (sim_fw_bcn.h).
    {"bcn_tag_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    // The 1g and 10g traffic classes send every frame to queue 0
    // (sim_fw1_steering.h, sim_fw10_steering.cpp).
    {"dce_class_wrong", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    // The 1g and 10g IEEE 1588 clocks: no transmit time stamp is ever
    // latched; the system time does not run (sim_fw_ptp.h).
    {"ptp_no_tx_stamp", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    {"ptp_clock_stuck", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    // The 1g thermal sensor: the die at N degrees, the override ignored, the
    // alarms raised at their thresholds already (sim_fw1_thermal.h).
    {"thermal_overheat", SIM_FW_FAULT_NTH, nullptr, "1g"},
    {"thermal_sensor_stuck", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"thermal_alarm_early", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // Every wake-up filter a port has enabled reports a match, whatever the
    // received frame holds (sim_fw_wakeup.h).
    {"wol_false_match", SIM_FW_FAULT_CHOICE, "yes", "100g|10g|1g"},
    // The 1g Q70's PHY never agrees EEE with its partner, so the port never
    // enters low-power idle (sim_fw1_eee.h).
    {"eee_not_negotiated", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The plain clause-45 external PHY's cable test never finishes
    // (sim_phy_mdio.cpp).
    {"phy_tdr_stuck", SIM_FW_FAULT_CHOICE, "yes", "40g|10g"},
    // The inner checksums of tunnelled frames: every one the port inserts
    // is one off, or the receiver reports each the other way round
    // (sim_fw_tunnel.h).
    {"inner_csum_bad", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"inner_csum_wrong", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // An MDIC command for that register of the 1g PHY completes with the
    // error bit and reaches nothing (sim_fw1_phy.h).
    {"phy_access_error", SIM_FW_FAULT_OPCODE, nullptr, "1g"},
    // The plain clause-45 external PHY's cable test reports a test error
    // (the nibble's status, 1 to 3) for each pair whose nibble of the mask
    // is set, pair A in bits 3-0 (sim_phy_mdio.cpp).
    {"phy_tdr_invalid", SIM_FW_FAULT_MASK, nullptr, "40g|10g"},
    // The 1g ZAV PHY's cable tester never gives the same reading twice, the
    // Nistrum PHYs' echo turns between an open's and a short's; the Nistrum
    // PHYs' capture after a TDR pulse (`alternate`: every other one) comes
    // back too short to analyse (sim_fw1_phy.cpp).
    {"tdr_unsteady", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"tdr_capture_short", SIM_FW_FAULT_CHOICE, "yes|alternate", "1g"},
    // The 40g SerDes window's address register reads back another address
    // than the one written (sim_fw40_window.cpp).
    {"serdes_window_address_stuck", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The 10g analog lane's eye measurement gives a serial link of this
    // many hundredths of a dB (sim_fw10_analog.cpp).
    {"serial_link_centi_db", SIM_FW_FAULT_MASK, nullptr, "10g"},
    // The 10g hardware alarms: the onboard fan has failed, the MAC's thermal
    // sensor reports an over-temperature, the copper PHY's alarm is set
    // (sim_fw10_alarms.cpp).
    {"fan_failed", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"overheated", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"phy_overtemp", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 1g Q70/Q71 credit-based shaper: queues send at line rate, or
    // share the line in turn whatever their priority (sim_fw1_qav.h).
    {"qav_no_shaping", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"qav_no_priority", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 10g receive filter marks no frame as NFS (sim_fw10_nfs.cpp); the
    // 10g and 40g transmit inserts no FC CRC into FCoE frames (sim_fw_fcoe.h).
    {"nfs_unmarked", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"fcoe_crc_off", SIM_FW_FAULT_CHOICE, "yes", "10g|40g"},
    // The own 1g PHYs' cable tester, and the m88 ones, gives its
    // invalid answer; `analysis`:
    // the LSI's analysis words say invalid, `busy`: the later LSI form's
    // pairs are busy, `standby`: the LSI never enters standby
    // (sim_fw1_phy_tdr.h).
    {"tdr_invalid", SIM_FW_FAULT_CHOICE, "yes|analysis|busy|standby", "1g"},
    // The 40g VEB between the VFs' VSIs loses a frame one VF sends another,
    // sends it back to the sender, cuts its last byte or inverts its seventh
    // (sim_fw40_vfswitch.cpp).
    {"vf_switch", SIM_FW_FAULT_CHOICE, "drop|misroute|truncate|corrupt", "40g"},
    // The 10g MAC does not take its loopback: the loopback bit of 0x4240
    // (bit 15) does not stick, so neither the frames nor the link state
    // show the MAC loop (sim_fw10.cpp).
    {"loopback_refused", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 1g Strevan PHY stays powered through CTRL bit 24, or never enters
    // its energy-detect power-down (sim_fw1_phy.h).
    {"phy_power_down_ignored", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"phy_edpd_ignored", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 1g physical function's writes to its VFs' mailbox memories are
    // lost (sim_fw1_vf.h).
    {"pf_mailbox_lost", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 1g and 10g MAC security receiver fails every ICV check
    // (sim_fw_macsec.h).
    {"macsec_icv_bad", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    // The 1g and 10g IPsec receiver recognises no AH or ESP frame
    // (sim_fw_ipsec.h).
    {"ipsec_not_recognized", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    // The 40g Shadow RAM commit of an adapter whose commits alternate the
    // banks copies nothing and leaves the valid bank where it was
    // (sim_fw40_nvm.cpp); the 1g Q70/Q71 commit copies nothing and its
    // busy bit (0x12010 bit 22) never clears (sim_fw1_shadow.h).
    {"sr_commit_stuck", SIM_FW_FAULT_CHOICE, "yes", "40g|1g"},
    // No wake-up filter of the 40g PF ever reports a match
    // (sim_fw40_wakeup.cpp).
    {"wol_no_match", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The 40g main VSI's cloud filters steer no tunnelled frame
    // (sim_fw40_cloud.cpp).
    {"cloud_filter_off", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The 1g PHY's line-loopback bit sticks but the PHY does not send the
    // frames from the line back out (sim_fw1_line_loopback.h).
    {"line_loopback_ignored", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 1g manageability circuit breaker: no rule ever matches; every
    // enabled rule matches whatever the frame's addresses; a take rule's
    // frames reach the host as well; the cell at that offset keeps nothing
    // written (sim_fw1_breaker.h).
    {"cb_no_match", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"cb_match_all", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"cb_no_take", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"cb_cell_stuck", SIM_FW_FAULT_OPCODE, nullptr, "1g"},
    // The 1g and 10g transmitter takes no descriptor from its rings:
    // nothing is sent and the rings fill (sim_fw1_queues.cpp,
    // sim_fw10_queues.cpp).
    {"tx_stalled", SIM_FW_FAULT_CHOICE, "yes", "1g|10g"},
    // The 10g J63 firmware's cable test: `yes` takes the set TDR test
    // command but never starts the test (its results answer "not started"),
    // `refused` fails the command, `unanswered` every get TDR test results
    // command (sim_fw10_j63_tdr.cpp).
    {"tdr_not_started", SIM_FW_FAULT_CHOICE, "yes|refused|unanswered", "10g"},
    // The 100g or 10g port's PHY keeps the speed it came up at, whatever a
    // link reset asks for (sim_fw100_linkspeed.h, sim_fw10_links.cpp).
    {"link_speed_stuck", SIM_FW_FAULT_CHOICE, "yes", "100g|10g"},
    // The 40g main VSI's port VLAN tags none of the frames it sends
    // (sim_fw40_vlan.cpp).
    {"port_vlan_insert_off", SIM_FW_FAULT_CHOICE, "yes", "40g"},
    // The Q38's manageability (XRQ) engine (sim_fw1_xrq.h): its self test
    // posts that result word; its firmware keeps resetting; its clock stands
    // still; it loses its LAN connectivity or its packet type filters.
    {"xrq_bist_result", SIM_FW_FAULT_OPCODE, nullptr, "1g"},
    {"xrq_reset_loop", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"xrq_clock_stopped", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"xrq_manc_lost", SIM_FW_FAULT_CHOICE, "lan|filters", "1g"},
    // The 10g and 40g transmit appends a wrong FC CRC to FCoE frames; their
    // FCoE redirection puts a frame on the queue after the one its exchange
    // identifier selects (sim_fw10_fcoe.cpp, sim_fw40_fcoe.cpp).
    {"fcoe_crc_bad", SIM_FW_FAULT_CHOICE, "yes", "10g|40g"},
    {"fcoe_queue_wrong", SIM_FW_FAULT_CHOICE, "yes", "10g|40g"},
    // The IPsec transmitter's check values are wrong (sim_fw_ipsec.h);
    // the 10g and 1g segmentation's last segment has a wrong TCP sequence
    // number (sim_fw_tso.h).
    {"ipsec_icv_bad", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    {"tso_bad_seq", SIM_FW_FAULT_CHOICE, "yes", "10g|1g|40g"},
    // The 1g and 10g five-tuple queue filters: no filter ever matches; a
    // matching frame goes to the queue after the filter's (sim_fw_tuple.h).
    {"tuple_no_match", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    {"tuple_queue_wrong", SIM_FW_FAULT_CHOICE, "yes", "10g|1g"},
    // The 10g Gorlance flow steering: no filter ever holds a received
    // frame; a held frame goes to the queue after the filter's
    // (sim_fw10_gorlance_match.cpp).
    {"glnc_no_match", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    {"glnc_queue_wrong", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 1g Q70/Q71 Shadow RAM commit writes the active flash sector in
    // place instead of the other one; a reset does not load receive
    // address 0 from the MAC address words (sim_fw1_shadow.h).
    {"sr_no_flip", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    {"sr_reload_off", SIM_FW_FAULT_CHOICE, "yes", "1g"},
    // The 10g J47's tag parser does not look behind a CTS L2 or SIA tag
    // (sim_fw10_tag_parser.h).
    {"tag_parser_off", SIM_FW_FAULT_CHOICE, "yes", "10g"},
    // The 1g Q70/Q71 flash that the firmware keeps from software reads as
    // open to it: FLA bit 6 clear (sim_fw1_flash.h); the 10g J63's flash
    // reads as in its debug mode, 0xB6138 bit 1 set (sim_fw10_j63.h); the
    // 40g flash control's bit 6 reads clear, as on a blank flash
    // (sim_fw40_flash.cpp).
    {"flash_protection_off", SIM_FW_FAULT_CHOICE, "yes", "1g|10g|40g"},
    // The Nth write lands, then the tool's process is killed (SIGKILL), so
    // that what a run killed after any chosen write leaves can be had.
    {"kill_write", SIM_FW_FAULT_NTH, nullptr, "100g|40g"},
    // The port's loopback loses the Nth frame it loops back, or returns it
    // with its last byte inverted (sim_fw_loopback_faults.h).
    {"loopback_drop", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
    {"loopback_corrupt", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
    // The port's cable is pulled as the Nth frame goes over it: that frame
    // and every later one are lost, the link is down on both ends
    // (sim_fw_cable.h).
    {"cable_pull", SIM_FW_FAULT_NTH, nullptr, "100g|40g|10g|1g"},
};
const uint32_t kSimFwFaultCount = sizeof kSimFwFaults / sizeof kSimFwFaults[0];

namespace {
bool InList(const char *list, const std::string &word)
{
    std::string text = list == nullptr ? "" : list;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(start, end - start, word) == 0 && !word.empty()) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

const SimFwFaultRow *SimFwFindFault(const std::string &name)
{
    for (const auto &row : kSimFwFaults) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

bool SimFwFaultValueGood(const SimFwFaultRow &row, const std::string &value)
{
    uint64_t number = 0;
    switch (row.kind) {
    case SIM_FW_FAULT_COUNTED:
        return value == "always" || (ParseNumber(value, 1000000, &number) && number > 0);
    case SIM_FW_FAULT_NTH:
        return ParseNumber(value, 1000000, &number) && number > 0;
    case SIM_FW_FAULT_OPCODE:
        return ParseNumber(value, 0xFFFF, &number);
    case SIM_FW_FAULT_CHOICE:
        return InList(row.choices, value);
    case SIM_FW_FAULT_MS_OR_CHOICE:
        return InList(row.choices, value) || (ParseNumber(value, 100000000, &number) && number > 0);
    case SIM_FW_FAULT_MASK:
        return ParseNumber(value, 0xFFFFFFFFu, &number) && number > 0;
    }
    return false;
}

bool SimFwFaultForFamily(const SimFwFaultRow &row, const std::string &family) { return InList(row.families, family); }
