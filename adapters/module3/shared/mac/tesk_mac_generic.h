// The generic MAC operations every 10-gigabit generation starts from, as
// far as they bring the MAC up and down: hardware initialization and start,
// the statistics counters, stopping the adapter with its PCIe quiescing,
// the bus facts, the MSI-X vector count, relaxed ordering, the receive
// packet-buffer split, receive enable and disable, the receive security
// path, the per-pool transmit-queue cycling and a few register routines
// the later generations' resets reuse.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- Registers (CSR window) --------------------------------------------------------------
#define TESK_CTRL 0x00000u
#define TESK_CTRL_GIO_DIS 0x00000004u // PCIe primary disable
#define TESK_STATUS 0x00008u
#define TESK_STATUS_LAN_ID_MASK 0x0000000Cu
#define TESK_STATUS_LAN_ID_SHIFT 2u
#define TESK_STATUS_GIO 0x00080000u   // PCIe primary enable status
#define TESK_CTRL_EXT 0x00018u
#define TESK_CTRL_EXT_NS_DIS 0x00010000u
#define TESK_AUTOC 0x042A0u
#define TESK_RXCTRL 0x03000u
#define TESK_RXCTRL_RXEN 0x00000001u
#define TESK_PFDTXGSWC 0x08220u
#define TESK_PFDTXGSWC_VT_LBEN 0x00000001u
#define TESK_SECRXCTRL 0x08D00u
#define TESK_SECRXCTRL_RX_DIS 0x00000002u
#define TESK_SECRXSTAT 0x08D04u
#define TESK_SECRXSTAT_SECRX_RDY 0x00000001u
#define TESK_EIMC 0x00888u
#define TESK_EICR 0x00800u
#define TESK_TXDCTL(i) (0x06028u + 0x40u * (i))
#define TESK_RXDCTL(i) ((i) < 64u ? 0x01028u + 0x40u * (i) : 0x0D028u + 0x40u * ((i) - 64u))
#define TESK_XDCTL_ENABLE 0x02000000u
#define TESK_XDCTL_SWFLSH 0x04000000u
#define TESK_DCA_RXCTRL(i) \
    ((i) < 16u ? 0x02200u + 4u * (i) : (i) < 64u ? 0x0100Cu + 0x40u * (i) : 0x0D00Cu + 0x40u * ((i) - 64u))
#define TESK_DCA_TXCTRL(i) (0x0600Cu + 0x40u * (i))
#define TESK_DCA_TXCTRL_DESC_WRO_EN 0x00000800u
#define TESK_DCA_RXCTRL_DATA_WRO_EN 0x00002000u
#define TESK_DCA_RXCTRL_HEAD_WRO_EN 0x00008000u
#define TESK_HLREG0 0x04240u
#define TESK_HLREG0_LPBK 0x00008000u
#define TESK_GCR_EXT 0x11050u
#define TESK_GCR_EXT_VT_MODE_MASK 0x00000003u
#define TESK_GCR_EXT_VT_MODE_16 0x1u
#define TESK_GCR_EXT_VT_MODE_32 0x2u
#define TESK_GCR_EXT_VT_MODE_64 0x3u
#define TESK_GCR_EXT_BUFFERS_CLEAR 0x40000000u
#define TESK_RXPBSIZE(i) (0x03C00u + 4u * (i))
#define TESK_TXPBSIZE(i) (0x0CC00u + 4u * (i))
#define TESK_TXPBTHRESH(i) (0x04950u + 4u * (i))
#define TESK_RTRUP2TC 0x03020u
#define TESK_RTTDQSEL 0x04904u
#define TESK_RTTBCNRC 0x04984u
#define TESK_RAL0 0x05400u
#define TESK_RAH0 0x05404u
#define TESK_MANC 0x05820u
#define TESK_MANC_RCV_TCO_EN 0x00020000u
#define TESK_FWSM_MODE_PT 0x00000004u  // firmware pass-through mode (FWSM bit 2)
#define TESK_FWSM_MODE_MASK_FIELD 0x0000000Eu // the mode field, bits 3-1
#define TESK_FACTPS_MNGCG 0x20000000u  // bit 29
#define TESK_FACTPS_LFS 0x40000000u    // bit 30: the LAN functions are swapped

// ---- PCI Express configuration words -------------------------------------------------------
#define TESK_PCI_LINK_STATUS 0xB2u
#define TESK_PCI_LINK_STATUS_J63 0x82u
#define TESK_PCI_LINK_WIDTH_MASK 0x03F0u
#define TESK_PCI_LINK_WIDTH_SHIFT 4u
#define TESK_PCI_LINK_SPEED_MASK 0x000Fu
#define TESK_PCI_DEVICE_STATUS 0xAAu
#define TESK_PCI_DEVICE_STATUS_TRANSACTION_PENDING 0x0020u
#define TESK_PCI_DEVICE_CONTROL2 0xC8u
#define TESK_PCI_DEVICE_CONTROL2_TIMEOUT_MASK 0x000Fu
#define TESK_PCI_MSIX_J21_CAP 0x62u
#define TESK_PCI_MSIX_J23_CAP 0x72u
#define TESK_PCI_MSIX_J63_CAP 0xB2u
#define TESK_PCI_MSIX_TBL_SIZE_MASK 0x07FFu
#define TESK_MAX_MSIX_VECTORS_J21 19u
#define TESK_MAX_MSIX_VECTORS 64u

// Bus facts.
#define TESK_BUS_TYPE_PCI_EXPRESS 3u
#define TESK_BUS_SPEED_2500 2500u
#define TESK_BUS_SPEED_5000 5000u
#define TESK_BUS_SPEED_8000 8000u
#define TESK_BUS_SPEED_16000 16000u

// NVM: the device-capabilities word, and the word whose bit 4 is the port
// instance of device 0x15CE.
#define TESK_DEVICE_CAPS_WORD 0x2Cu
#define TESK_DEVICE_CAPS_NO_CROSSTALK_WR 0x0080u // bit 7
#define TESK_EEPROM_CTRL_4 0x45u
#define TESK_EEPROM_CTRL_4_INST_ID 0x10u
#define TESK_DEV_ID_INSTANCE_BIT 0x15CEu

// Waits.
#define TESK_PCI_PRIMARY_DISABLE_TIMEOUT 800u // polls of 100 us
#define TESK_PCI_POLL_US 100u
#define TESK_STOP_SETTLE_MS 2u
#define TESK_FLUSH_LOOPBACK_MS 3u
#define TESK_FLUSH_BUFFERS_CLEAR_US 20u
#define TESK_SECRX_POLLS 4000u
#define TESK_SECRX_POLL_US 10u

// Receive packet-buffer strategies and the transmit buffer.
#define TESK_PBA_STRATEGY_EQUAL 0
#define TESK_PBA_STRATEGY_WEIGHTED 1
#define TESK_TXPBSIZE_MAX 0x28000u // bytes shared by the transmit buffers
#define TESK_TXPKT_SIZE_MAX 10u    // KB kept below each transmit buffer's size
#define TESK_MAX_PACKET_BUFFERS 8u
#define TESK_MAX_POOL 63u

// ---- Routines ---------------------------------------------------------------------------------
int32_t tesk_init_hw_generic(tesk_hw *hw);
int32_t tesk_start_hw_generic(tesk_hw *hw);
int32_t tesk_start_hw_second_gen(tesk_hw *hw);
int32_t tesk_clear_hw_cntrs_generic(tesk_hw *hw);
int32_t tesk_get_mac_addr_generic(tesk_hw *hw, uint8_t *mac_addr);

int32_t tesk_stop_adapter_generic(tesk_hw *hw);
int32_t tesk_disable_pcie_primary(tesk_hw *hw);
uint32_t tesk_pcie_timeout_poll_count(tesk_hw *hw);
void tesk_flush_tx_pending(tesk_hw *hw);

// A 16-bit word of the function's PCI Express configuration space (0 when
// the read fails).
uint16_t tesk_read_pci_cfg_word(tesk_hw *hw, uint32_t offset);
int32_t tesk_get_bus_info_generic(tesk_hw *hw);
void tesk_set_pci_link_info(tesk_hw *hw, uint16_t link_status);
void tesk_set_lan_id_multi_port_pcie(tesk_hw *hw);
uint16_t tesk_get_pcie_msix_count_generic(tesk_hw *hw);
void tesk_enable_relaxed_ordering_gen2(tesk_hw *hw);
void tesk_setup_rx_packet_buffers_generic(tesk_hw *hw, uint32_t num_pb, uint32_t headroom, int32_t strategy);

int32_t tesk_disable_sec_rx_path_generic(tesk_hw *hw);
int32_t tesk_enable_sec_rx_path_generic(tesk_hw *hw);
int32_t tesk_enable_rx_dma_generic(tesk_hw *hw, uint32_t regval);
void tesk_disable_rx_generic(tesk_hw *hw);
void tesk_enable_rx_generic(tesk_hw *hw);
int32_t tesk_get_device_caps_generic(tesk_hw *hw, uint16_t *device_caps);
int32_t tesk_read_link_control_generic(tesk_hw *hw, bool *locked, uint32_t *value);
int32_t tesk_write_link_control_generic(tesk_hw *hw, uint32_t value, bool locked);
int32_t tesk_cycle_pool_tx_queues_generic(tesk_hw *hw, uint32_t pool);
void tesk_get_rx_priority_tc_map(tesk_hw *hw, uint8_t *map);
bool tesk_firmware_passthrough_mode(tesk_hw *hw);
bool tesk_manageability_receive_enabled(tesk_hw *hw);
