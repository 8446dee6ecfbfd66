// Installation of the port services into the MAC operations: the LEDs of
// every generation, and the link check, storage identity, thermal sensor
// and bypass operations of J23 and J46 (which the later generations take
// over from J46).
#include "tesk_port_services.h"

void tesk_init_led_ops_generic(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.led_on = tesk_led_on_generic;
    mac.led_off = tesk_led_off_generic;
    mac.blink_led_start = tesk_blink_led_start_generic;
    mac.blink_led_stop = tesk_blink_led_stop_generic;
    mac.find_link_activity_led = tesk_find_link_activity_led_generic;
}

void tesk_init_port_service_ops(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.check_link = tesk_check_mac_link_generic;
    mac.get_san_mac_addr = tesk_get_san_mac_addr_generic;
    mac.set_san_mac_addr = tesk_set_san_mac_addr_generic;
    mac.get_wwn_prefix = tesk_get_wwn_prefix_generic;
    mac.get_fcoe_boot_status = tesk_get_fcoe_boot_status_generic;
    mac.get_thermal_sensor_data = tesk_get_thermal_sensor_data_generic;
    mac.init_thermal_sensor_thresh = tesk_init_thermal_sensor_thresh_generic;
    mac.bypass_rw = tesk_bypass_rw_generic;
    mac.bypass_valid_rd = tesk_bypass_valid_rd_generic;
    mac.bypass_set = tesk_bypass_set_generic;
    mac.bypass_rd_eep = tesk_bypass_rd_eep_generic;
}
