// Operations of the completion event queues, the asynchronous event queue
// and the statistics block.
#pragma once

#include "dorviw_type.h"

dorviw_status ceq_setup(dorviw_sc_ceq *ceq, dorviw_ceq_init_info *info);
dorviw_status ceq0_wait_started(dorviw_sc_dev *dev);
dorviw_status ceq0_wait_stopped(dorviw_sc_dev *dev);
dorviw_status ceq0_start_and_wait(dorviw_sc_ceq *ceq, uint64_t scratch);
dorviw_sc_cq *ceq_next_cq(dorviw_sc_dev *dev, dorviw_sc_ceq *ceq);
dorviw_status aeq_setup(dorviw_sc_dev *dev, dorviw_sc_aeq *aeq, dorviw_aeq_init_info *info);
dorviw_status aeq_wait_started(dorviw_sc_dev *dev);
dorviw_status aeq_wait_stopped(dorviw_sc_dev *dev);
dorviw_status aeq_return_entries(dorviw_sc_dev *dev, uint32_t count);
dorviw_status aeq_next_event(dorviw_sc_aeq *aeq, dorviw_aeqe_info *info);

dorviw_status dorviw_device_init_pestat(dorviw_pestat *stats);
void pestat_setup(dorviw_pestat *stats, uint8_t function, dorviw_hw *hw, bool pf);
uint32_t pestat_read32(dorviw_pestat *stats, uint32_t index, uint32_t *value);
uint32_t pestat_read64(dorviw_pestat *stats, uint32_t index, uint64_t *value);
void pestat_gather(dorviw_pestat *stats, dorviw_pestat_record *out);
void pestat_refresh(dorviw_pestat *stats);
