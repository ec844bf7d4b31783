// The advisor's per-element and per-storage-element tables that the
// levelizer and the testability numbers need: storage elements (DLATCH and
// DFF1 only) numbered by a storage index in element order, and the per-net
// integer work table `net_visited`. The testability-number program builds
// them itself (`levelize(1)`); the advisor's set-up builds them otherwise.
#pragma once

#include <cstdint>

// One record per element, index 0 to element_count.
struct dft_element_data {
  int32_t storage_index;  // index into storage_elements, -1 for other elements
};

extern dft_element_data* element_data;  // element_count + 1 records, or null
extern int storage_count;               // DLATCH and DFF1 elements
extern int32_t* storage_elements;       // storage_count element numbers, in element order; null when 0
extern int32_t* net_visited;            // net_count + 1 integers, or null

// 1 for the advisor's storage element types (DLATCH 48, DFF1 49).
bool dft_is_storage_type(int type);

// (Re)builds element_data, storage_count and storage_elements from the
// loaded model. Call after the circuit is loaded.
void dft_build_storage_tables();
