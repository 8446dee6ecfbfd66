// What the queue pair's posting routines share inside the queue layer.
#pragma once

#include "dorviw_qp.h"

bool dorviw_ring_full(const dorviw_ring *ring);
// The address of the element taken (null when the ring is full) and its index.
uint8_t *send_slot_take(dorviw_qp_uk *qp, uint32_t *index, uint32_t size);
uint8_t *receive_slot_take(dorviw_qp_uk *qp, uint32_t *index);
// Writes fragment i into an element's qwords.
void fragment_put(uint64_t *q, uint32_t fragment, const dorviw_sge *sge);
// Writes an element's qwords with the first quantum's header last.
void dorviw_element_put(uint8_t *element, const uint64_t *q, uint32_t qwords);
void qp_doorbell(dorviw_qp_uk *qp);
void qp_push_doorbell(dorviw_qp_uk *qp, uint32_t wqe_idx);
