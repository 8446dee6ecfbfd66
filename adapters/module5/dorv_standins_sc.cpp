// Stand-ins for the 40-gigabit shared code of the admin queue, initialization
// and admin commands until it lands on this branch; each answers the
// family's "not supported".
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"

// Shared code: the admin queue.
dorv_status dorv_init_adminq(struct dorv_hw *) { return DORV_NOT_SUPPORTED; }
dorv_status dorv_shutdown_adminq(struct dorv_hw *) { return DORV_NOT_SUPPORTED; }
dorv_status dorv_aq_restart_queues(struct dorv_hw *) { return DORV_NOT_SUPPORTED; }
dorv_status dorv_aq_send_cmd(struct dorv_hw *, KEP_ADMINQ_DESCRIPTOR *, void *, uint16_t, struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
uint16_t dorv_aq_clean_send_queue(struct dorv_hw *) { return 0; }
dorv_status dorv_receive_arq_event(struct dorv_hw *, struct dorv_arq_event_info *, uint16_t *)
{
    return DORV_ERR_ADMIN_QUEUE_NO_WORK;
}
// Shared code: initialization.
dorv_status dorv_init_shared_code(struct dorv_hw *) { return DORV_SUCCESS; }
void dorv_set_hw_flags(struct dorv_hw *) {}
dorv_status dorv_pf_reset(struct dorv_hw *) { return DORV_NOT_SUPPORTED; }
void dorv_clear_hw(struct dorv_hw *) {}
// Shared code: admin commands.
dorv_status dorv_aq_set_pf_context(struct dorv_hw *, uint8_t, struct dorv_asq_cmd_details *) { return DORV_NOT_SUPPORTED; }
dorv_status dorv_aq_get_fw_ver(struct dorv_hw *, uint16_t *, uint16_t *, uint32_t *, uint16_t *, uint16_t *,
                               struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
dorv_status dorv_aq_discover_capabilities(struct dorv_hw *, void *, uint16_t, uint16_t *, uint16_t,
                                          struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
dorv_status dorv_aq_nvm_update_in_process(struct dorv_hw *, bool, struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
dorv_status dorv_aq_debug_read_register(struct dorv_hw *, uint32_t, uint64_t *, struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
dorv_status dorv_aq_debug_write_register(struct dorv_hw *, uint32_t, uint64_t, struct dorv_asq_cmd_details *)
{
    return DORV_NOT_SUPPORTED;
}
void dorv_clear_pxe_mode(struct dorv_hw *) {}
