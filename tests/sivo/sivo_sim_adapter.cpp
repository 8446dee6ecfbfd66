// The simulated 100-gigabit adapter of the service, link and shadow-RAM tests.
#include "sivo_sim_adapter.h"

#include "kepmactypes.h"
#include "kepos_memory.h"
#include "kepvendorid.h"
#include "sim_control.h"
#include "sim_fw100.h"
#include "sim_fw_common.h"
#include "sivo_common.h"
#include "sivo_ddp.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_port.h"
#include "sivo_status.h"

namespace {

// Used both for the adapter record and for filling the service slots, so the two agree on the
// mode.
constexpr uint32_t kUpdateToolFlags = 0x68000020u;
constexpr uint16_t kDeviceId = 0x1592;

// Valid only once the constructor has stored its sivo_hw in the record's AdapterInterface.
sivo_hw *HwOf(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<sivo_hw *>(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->AdapterInterface);
}

// Flash ownership as the flash operations take it: the firmware's NVM
// resource, one flag per adapter.
KEP_STATUS AcquireOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    sivo_hw *hw = HwOf(Handle);
    // Taking ownership again while it is held succeeds without asking the firmware. There is no
    // count, so a single release gives it up.
    if (hw->flash_owned) {
        return KEP_SUCCESS;
    }
    if (sivo_acquire_nvm(hw, WriteAccess ? 2 : 1) != SIVO_SUCCESS) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    // Set only after the firmware granted the resource, so a refused attempt leaves nothing for
    // ReleaseOwnership to give back.
    hw->flash_owned = 1;
    return KEP_SUCCESS;
}

KEP_STATUS ReleaseOwnership(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw->flash_owned) {
        sivo_release_nvm(hw);
        hw->flash_owned = 0;
    }
    return KEP_SUCCESS;
}

} // namespace

SivoSimAdapter::SivoSimAdapter(const std::string &MoreSections, const std::string &AdapterLines)
    : m_adapter(TestFamily::Gigabit100, [&] {
          FamilyAdapterSetup setup;
          setup.Connection = TestConnection::Registers;
          setup.MoreSections = MoreSections;
          setup.AdapterLines = AdapterLines;
          return setup;
      }())
{
    // Leaving here keeps m_hw null, which the destructor checks before it frees anything.
    if (!m_adapter.Ok()) {
        m_error = m_adapter.Error();
        return;
    }
    SimClockUseVirtual(true);
    // Taken after the switch to the virtual clock, because ElapsedMs subtracts it from virtual
    // time.
    m_start = SimClockNow();
    KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
    record->InitFlags = kUpdateToolFlags;
    record->MacType = KEP_MAC_TYPE_100G_W26_2;
    record->DeviceId = kDeviceId;
    record->VendorId = KEP_VENDOR_ID;
    m_hw = static_cast<sivo_hw *>(KEP_ALLOCATE(sizeof(sivo_hw)));
    m_hw->adapter = record;
    m_hw->device_id = kDeviceId;
    m_hw->vendor_id = KEP_VENDOR_ID;
    m_hw->mac_type = SIVO_MAC_TYPE_2;
    // This fixture does not run the module's bring-up, so the state of a running admin queue in
    // the CSR mailbox is filled in by hand, before the first command below.
    m_hw->tools_q_mode = 1;
    m_hw->tools_q_in_csr = 1;
    m_hw->adminq_running = 1;
    m_hw->adminq.num_sq_entries = 32;
    m_hw->adminq.num_rq_entries = 32;
    m_hw->adminq.sq_buf_size = 4096;
    m_hw->adminq.rq_buf_size = 4096;
    m_hw->port_info = static_cast<sivo_port_info *>(KEP_ALLOCATE(sizeof(sivo_port_info)));
    m_hw->port_info->hw = m_hw;
    record->AdapterInterface = m_hw;

    KEP_ADAPTER_FUNCTION_TABLE &table = m_adapter.Table();
    // The fill comes first; the three slots assigned after it are then sure to keep the fixture's
    // own choices.
    _KepSivoFillServiceOperations(&table, kUpdateToolFlags, SIVO_FLASH_MODE_NORMAL);
    table.GetAltRamSize = _KepSivoGetAltRamSize;
    table.AcquireFlashOwnership = AcquireOwnership;
    table.ReleaseFlashOwnership = ReleaseOwnership;
    // A failure from here on leaves the object built but with an error text, so a test has to
    // check Ok() before using it.
    if (sivo_aq_get_fw_ver(m_hw, nullptr) != SIVO_SUCCESS) {
        m_error = "the simulated firmware did not answer its version";
    } else if (sivo_init_nvm(m_hw) != SIVO_SUCCESS) {
        m_error = "the simulated firmware's NVM could not be read";
    }
}

SivoSimAdapter::~SivoSimAdapter()
{
    if (m_hw != nullptr) {
        sivo_free_pkg_copy(m_hw);
        // The record outlives this body, since m_adapter is destroyed after it, so its pointer is
        // cleared before the memory is freed. The port info is freed before m_hw, through which it
        // is reached.
        m_adapter.Record()->AdapterInterface = nullptr;
        KEP_FREE(m_hw->port_info);
        KEP_FREE(m_hw);
    }
    SimClockUseVirtual(false);
}

std::vector<uint16_t> SivoSimAdapter::ShadowRam() const
{
    // The caller gets a copy, so an image taken earlier does not change with later commands.
    // Without a simulated firmware it is empty.
    SimFw100 *firmware = SimFw100Of(m_adapter.Device());
    return firmware != nullptr ? firmware->shadowRam : std::vector<uint16_t>();
}

bool SivoSimAdapter::SetFault(const std::string &Name, const std::string &Value)
{
    return m_adapter.SetFault(Name, Value);
}

uint64_t SivoSimAdapter::Commands(uint16_t Opcode) const { return SimFwCommandCount(m_adapter.Device(), Opcode); }

// The clock counts nanoseconds; the division drops any part of a millisecond.
uint64_t SivoSimAdapter::ElapsedMs() const { return (SimClockNow() - m_start) / 1000000u; }
