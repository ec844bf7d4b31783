// Frame boundary records of the sequential search (see atg_seq_justify.h).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_justify.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"

// previous, depth, back_frames, then 3 bytes per flip-flop and one per
// primary input.
struct frame_status {
  frame_status* previous;
  int64_t depth;
  int64_t back_frames;
};

frame_status* frame_backup = nullptr;

namespace {

size_t record_size() {
  // With 8-byte pointers, 10 flip-flops and 4 inputs this gives 24 + 30 + 4 = 58 bytes. The size
  // is worked out again when a record is freed, so neither count may change while records exist.
  return sizeof(frame_status) + 3 * static_cast<size_t>(ff_count) + static_cast<size_t>(nbr_PI);
}
uint8_t* payload(frame_status* f) { return reinterpret_cast<uint8_t*>(f + 1); }

// Overwrites the record's next link with the pool's, so a caller walking the list must read next
// beforehand.
void release_vector(vector_link* r) {
  spool_pin_cond_list(r->conditions);
  r->conditions = nullptr;
  r->previous = nullptr;
  r->next = vector_seq_pool;
  vector_seq_pool = r;
}

}  // namespace

void store_frame_status(int depth) {
  auto* f = static_cast<frame_status*>(m_alloc(record_size()));
  f->previous = frame_backup;
  frame_backup = f;
  f->depth = depth;
  f->back_frames = back_frames;
  uint8_t* p = payload(f);
  // The order of flip-flops, and of the three bytes within each, must match the reads in
  // restore_previous_frame; the record holds no gate numbers.
  for (int k = 0; k < ff_count; ++k) {
    const int g = flip_flop_array[k].gate;
    *p++ = static_cast<uint8_t>(gate_buf[g]->values[0]);
    *p++ = static_cast<uint8_t>(seq_value(g, 1));
    *p++ = static_cast<uint8_t>(gate_buf[g]->relation);
  }
  for (int i = 1; i <= nbr_PI; ++i) *p++ = static_cast<uint8_t>(gate_buf[no_comp + i]->values[0]);
}

int restore_previous_frame(int relink) {
  // This call and the test below need the number of the frame being left, so they come before
  // back_frames is overwritten from the record.
  backup_deferred_scan_list(back_frames);
  if (supp_frame_reqd == back_frames) clear_supp_reqs();
  ++no_frame_backups;
  // The caller makes sure a record exists, as back_up_frame does; an empty stack is not tested
  // here.
  frame_status* f = frame_backup;
  frame_backup = f->previous;
  back_frames = static_cast<int>(f->back_frames);
  const uint8_t* p = payload(f);
  for (int k = 0; k < ff_count; ++k) {
    const int g = flip_flop_array[k].gate;
    atg_gate* r = gate_buf[g];
    r->values[0] = static_cast<int8_t>(*p++);
    r->values[1] = static_cast<int8_t>(*p++);
    r->relation = static_cast<int8_t>(*p++);
    // An X carries nothing to imply, so only known values are queued; the faulty machine is queued
    // separately, and only where the fault effect can reach.
    if (r->values[0] != ATG_VX) seq_add_to_modin(g, -1, 0, 0);
    if (seq_in_reach(g) && r->values[1] != ATG_VX) seq_add_to_modin(g, -1, 0, 1);
  }
  for (int i = 1; i <= nbr_PI; ++i) {
    atg_gate* r = gate_buf[no_comp + i];
    // One byte was stored per input, since both machines see the same stimulus; queueing the good
    // machine is enough.
    r->values[0] = r->values[1] = static_cast<int8_t>(*p++);
    r->relation = 2;
    if (r->values[0] != ATG_VX) seq_add_to_modin(no_comp + i, -1, 0, 0);
  }
  const int depth = static_cast<int>(f->depth);
  m_free(f, record_size());
  if (relink && vector_seq_current != nullptr && vector_seq_current != vector_seq_head) {
    // Assumes the current record directly follows the head. With head, A, B, C and current A,
    // records A and B go to the pool and C becomes current; with only A and B, the head is left as
    // current and tail.
    vector_link* r = vector_seq_current;
    for (int i = 0; i < 2 && r != nullptr; ++i) {
      vector_link* next = r->next;
      release_vector(r);
      r = next;
    }
    vector_seq_head->next = r;
    if (r != nullptr) {
      r->previous = vector_seq_head;
      vector_seq_current = r;
    } else {
      vector_seq_current = vector_seq_tail = vector_seq_head;
    }
  }
  return depth;
}

void clear_frame_backup() {
  while (frame_backup != nullptr) {
    frame_status* f = frame_backup;
    frame_backup = f->previous;
    m_free(f, record_size());
  }
}
