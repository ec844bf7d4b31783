// Short vector sequences searched for a requirement list and applied at
// once: the supplementary vectors that prepare a memory word before a test
// and the sequence that gives the feedback elements of combinational loops
// a new state.
#pragma once

struct mod_link;

// Searches a vector sequence that satisfies every requirement (gate,
// machine, value) of the list, frame by frame as the per-fault search
// does, and applies it. Returns FAIL (0: applied); 0 at once for an empty
// list. Changes termination_code, vector_seq_head and the partial-scan
// stimulus list: callers save and restore them.
int create_this_vector(mod_link* requirements);

// Searches and applies the sequences of supplementary lists 1..5 in this
// order, then releases the lists; the sequence under construction, the
// termination code and the stimulus list are kept aside meanwhile.
void create_supp_vectors();

// For every feedback element with a recorded value: a sequence that sets
// its cut gate and the element driving its first input, applied at once;
// the recorded values become X.
void create_seq_to_set_new_state();
