// Generic MAC bring-up: initialization (reset, then start), the start that
// prepares the MAC after its reset, the second generation's start, clearing
// the statistics counters and the permanent MAC address.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

namespace {

// Which MAC types a range of statistics registers exists on.
enum class On : uint8_t { All, J21, AfterJ21 };

// An inclusive run of registers: first and last are both read. For example 0x1030 to 0x13F0 in
// steps of 0x40 is 16 registers, one per queue.
struct CounterRange {
    uint32_t first;
    uint32_t last;
    uint32_t step;
    On on;
};

// The statistics registers; reading one clears it.
constexpr CounterRange kCounters[] = {
    {0x4000, 0x4008, 4, On::All},   {0x4010, 0x4010, 4, On::All},     {0x3FA0, 0x3FBC, 4, On::All},
    {0x4034, 0x4038, 4, On::All},   {0x4040, 0x4040, 4, On::All},     {0x3F60, 0x3F60, 4, On::All},
    {0x3F68, 0x3F68, 4, On::All},   {0xCF60, 0xCF60, 4, On::J21},     {0xCF68, 0xCF68, 4, On::J21},
    {0x41A4, 0x41A8, 4, On::AfterJ21}, {0x3F00, 0x3F1C, 4, On::All},  {0x3F20, 0x3F3C, 4, On::All},
    {0xCF00, 0xCF1C, 4, On::J21},   {0xCF20, 0xCF3C, 4, On::J21},     {0x4140, 0x415C, 4, On::AfterJ21},
    {0x4160, 0x417C, 4, On::AfterJ21}, {0x3240, 0x325C, 4, On::AfterJ21}, {0x405C, 0x4080, 4, On::All},
    {0x4088, 0x4094, 4, On::All},   {0x3FC0, 0x3FDC, 4, On::J21},     {0x40A4, 0x40B8, 4, On::All},
    {0xCF90, 0xCF90, 4, On::All},   {0x40C0, 0x40C4, 4, On::All},     {0x40D0, 0x40F4, 4, On::All},
    // Per queue, 16 queues.
    {0x1030, 0x13F0, 0x40, On::All}, {0x6030, 0x63F0, 0x40, On::All}, {0x1034, 0x13F4, 0x40, On::All},
    {0x1038, 0x13F8, 0x40, On::AfterJ21}, {0x8700, 0x8778, 8, On::AfterJ21}, {0x8704, 0x877C, 8, On::AfterJ21},
    {0x1430, 0x17F0, 0x40, On::AfterJ21}, {0x6034, 0x63F4, 0x40, On::J21},
};

bool Applies(On on, tesk_mac_type type)
{
    // For the two restricted values, both sides must agree: AfterJ21 on J23 compares false with
    // false and applies, while AfterJ21 on J21 compares false with true and does not.
    return on == On::All || (on == On::J21) == (type == tesk_mac_J21);
}

// The module-presence check of the link code: J23 and the embedded J47
// MACs whose device capabilities lack bit 7.
bool ChecksModulePresence(tesk_mac_type type)
{
    // This only picks the candidates; tesk_start_hw_generic makes the final decision from the
    // device capabilities.
    return type == tesk_mac_J23 || type == tesk_mac_J47EM_x || type == tesk_mac_J47EM_a;
}

} // namespace

// Resets and then starts the MAC through the dispatching calls, so each generation runs its own
// versions. The status returned is that of the last step run.
int32_t tesk_init_hw_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_reset_hw(hw);
    // A missing module does not stop the bring-up: the start still runs and its status replaces
    // this one. Any other reset failure skips the start.
    if (status == TESK_SUCCESS || status == TESK_ERR_SFP_NOT_PRESENT) {
        status = tesk_start_hw(hw);
    }
    // The LED lookup is optional and runs even after a failure; its result does not affect the
    // status.
    if (hw->mac.ops.find_link_activity_led != nullptr) {
        (void)hw->mac.ops.find_link_activity_led(hw);
    }
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to initialize HW, STATUS = %d\n", __func__, status);
    }
    return status;
}

// Expects a MAC that has just been reset. Failures of clearing the VLAN filter table and the
// counters are ignored; only the flow control setup can make the start fail.
int32_t tesk_start_hw_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->phy.media_type = tesk_get_media_type(hw);
    (void)tesk_clear_vfta(hw);
    (void)tesk_clear_hw_cntrs(hw);
    tesk_write_reg(hw, TESK_CTRL_EXT, tesk_read_reg(hw, TESK_CTRL_EXT) | TESK_CTRL_EXT_NS_DIS);
    tesk_write_flush(hw);
    int32_t status = tesk_setup_fc(hw);
    // A MAC without a flow control setup answers TESK_NOT_IMPLEMENTED, which counts as success
    // here.
    if (status != TESK_SUCCESS && status != TESK_NOT_IMPLEMENTED) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control setup failed, returning %d\n", __func__, status);
        return status;
    }
    hw->mac.module_presence_check = false;
    if (ChecksModulePresence(hw->mac.type)) {
        uint16_t caps = 0;
        (void)tesk_get_device_caps(hw, &caps);
        // The check is on when the capability bit is clear. The status of the read is ignored, and
        // caps starts at 0, so a read that stores nothing leaves the check on.
        hw->mac.module_presence_check = (caps & TESK_DEVICE_CAPS_NO_CROSSTALK_WR) == 0;
    }
    // Cleared last, so a failed flow control setup leaves the flag as it was.
    // tesk_stop_adapter_generic sets it.
    hw->adapter_stopped = false;
    return TESK_SUCCESS;
}

int32_t tesk_start_hw_second_gen(tesk_hw *hw)
{
    // Clear the transmit rate limiters.
    for (uint32_t i = 0; i < hw->mac.max_tx_queues; i++) {
        // RTTDQSEL selects the queue that the following RTTBCNRC write applies to, so the two
        // writes must stay paired and in this order.
        tesk_write_reg(hw, TESK_RTTDQSEL, i);
        tesk_write_reg(hw, TESK_RTTBCNRC, 0);
    }
    tesk_write_flush(hw);
    // Relaxed ordering off until it is asked for.
    for (uint32_t i = 0; i < hw->mac.max_tx_queues; i++) {
        tesk_write_reg(hw, TESK_DCA_TXCTRL(i), tesk_read_reg(hw, TESK_DCA_TXCTRL(i)) & ~TESK_DCA_TXCTRL_DESC_WRO_EN);
    }
    for (uint32_t i = 0; i < hw->mac.max_rx_queues; i++) {
        tesk_write_reg(hw, TESK_DCA_RXCTRL(i),
                       tesk_read_reg(hw, TESK_DCA_RXCTRL(i)) &
                           ~(TESK_DCA_RXCTRL_DATA_WRO_EN | TESK_DCA_RXCTRL_HEAD_WRO_EN));
    }
    return TESK_SUCCESS;
}

// Sets the same write-back bits that tesk_start_hw_second_gen clears, so it must run after that
// start to have a lasting effect.
void tesk_enable_relaxed_ordering_gen2(tesk_hw *hw)
{
    for (uint32_t i = 0; i < hw->mac.max_tx_queues; i++) {
        tesk_write_reg(hw, TESK_DCA_TXCTRL(i), tesk_read_reg(hw, TESK_DCA_TXCTRL(i)) | TESK_DCA_TXCTRL_DESC_WRO_EN);
    }
    for (uint32_t i = 0; i < hw->mac.max_rx_queues; i++) {
        tesk_write_reg(hw, TESK_DCA_RXCTRL(i),
                       tesk_read_reg(hw, TESK_DCA_RXCTRL(i)) | TESK_DCA_RXCTRL_DATA_WRO_EN |
                           TESK_DCA_RXCTRL_HEAD_WRO_EN);
    }
}

// Reads each range that exists on this MAC and drops the values, since the read itself does the
// clearing. Counts not yet collected by then are lost.
int32_t tesk_clear_hw_cntrs_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    for (const CounterRange &range : kCounters) {
        if (!Applies(range.on, hw->mac.type)) {
            continue;
        }
        for (uint32_t reg = range.first; reg <= range.last; reg += range.step) {
            (void)tesk_read_reg(hw, reg);
        }
    }
    const bool reads_phy = hw->mac.type == tesk_mac_J46 || hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J63;
    if (reads_phy && !hw->mac.fpga_platform && hw->phy.id == 0) {
        (void)tesk_identify_phy(hw);
    }
    return TESK_SUCCESS;
}

int32_t tesk_get_mac_addr_generic(tesk_hw *hw, uint8_t *mac_addr)
{
    const uint32_t low = tesk_read_reg(hw, TESK_RAL0);
    const uint32_t high = tesk_read_reg(hw, TESK_RAH0);
    for (uint32_t i = 0; i < 4; i++) {
        // The address is stored lowest byte first: a low register of 0x44332211 gives the bytes 11
        // 22 33 44. Bytes 4 and 5 come from the low half of the high register, and the casts drop
        // its upper bits.
        mac_addr[i] = static_cast<uint8_t>(low >> (8 * i));
    }
    mac_addr[4] = static_cast<uint8_t>(high);
    mac_addr[5] = static_cast<uint8_t>(high >> 8);
    return TESK_SUCCESS;
}
