// Vector-sequence construction: the primary-input values of a justified
// time frame become a record of the vector sequence (vector_seq_head ..
// vector_seq_tail, atg_search_lists.h), and a finished sequence is applied
// vector by vector. Also the joined-clock marks of the inputs, the effect
// marks' reset, the present state as the search reads it, and the
// feedback elements' recorded values.
#pragma once

#include "sim/sim_fault.h"  // fault_id

// Records the present frame's primary-input values in the current record:
// fill 0 only known inputs; fill 1 (a data vector) with full scan or
// -randomize_inps every input (random bits for unknown ones, set/reset
// inputs at their inactive value), else the bidirectional ports' last
// driven values and the known inputs.
void add_new_inp_vals(int fill);

// Applies the sequence from its head (pending scan operations first) and
// releases it; empty records are applied only under scan.
void create_stimuli();

// Writes only the earliest record into the input vector and releases its
// entries, without simulating.
void atg_vec_setup();

// Releases the whole sequence (entries and records to their pools) and
// clears head, tail and current.
void spool_vector_seq();

// Effect marks: 2 on every primary input; on an element 0 when one of its
// drivability numbers is finite, else 2.
void set_initial_relation();

// Marks the input positions of both nets of every joined-clock pair; once
// after the start-up command files.
void update_join_flag_array();

// The present output value of an element as the search reads it (0, 1,
// 2): X for a state element named by an UNSAFE override (always for its
// clock or enable, for SET unless it is 1, for CLR unless it is 0).
int natg_get_el_out_active_state(int el);
// The element's output in the faulty machine of f; X for any UNSAFE target.
int natg_get_el_out_fault_state(int el, fault_id f);

// Records in every feedback-list entry the present output of the element
// driving its cut gate's first input / sets every recorded value to X.
void load_feedback_elems();
void unload_feedback_elems();

// Resets the drive marks of every gate of ff_list (before each fault).
void flip_flop_init();
