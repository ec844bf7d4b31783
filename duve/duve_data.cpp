// The advisor's storage tables (see duve_data.h).
#include "duve/duve_data.h"

#include "lib/xpt/sim_alloc.h"
#include "sim/sim_model.h"

// Numbers the storage elements in a first pass over all elements and fills the reverse table in a
// second, so that storage_elements[element_data[e].storage_index] is e again for each storage
// element e.
dft_element_data* element_data = nullptr;
int storage_count = 0;
int32_t* storage_elements = nullptr;
int32_t* net_visited = nullptr;

bool dft_is_storage_type(int type) { return type == 48 || type == 49; }

void dft_build_storage_tables() {
  if (element_data == nullptr)
    element_data = static_cast<dft_element_data*>(m_alloc(sizeof(dft_element_data) * (element_count + 1)));
  if (storage_elements != nullptr) {
    // The size passed here is that of the old table, so storage_count must not be reset until
    // after this free.
    m_free(storage_elements, sizeof(int32_t) * storage_count);
    storage_elements = nullptr;
  }
  storage_count = 0;
  element_data[0].storage_index = -1;
  for (int e = 1; e <= element_count; ++e) {
    element_data[e].storage_index = dft_is_storage_type(el_array[e].type) ? storage_count++ : -1;
  }
  if (storage_count == 0) return;
  storage_elements = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * storage_count));
  for (int e = 1; e <= element_count; ++e)
    if (element_data[e].storage_index >= 0) storage_elements[element_data[e].storage_index] = e;
}
