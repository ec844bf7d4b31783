// Initial values of the settings the model reads (see sim_control_settings.h).
#include "sim/sim_control_settings.h"

#include "sim/sim_model.h"

timepl* sim_timepl_ptr = nullptr;

timepl_chan* sim_get_net_timepl_chan_ptr(int net) {
  if (sim_timepl_ptr == nullptr || net < 0 || net > net_count || net_array == nullptr) return nullptr;
  return net_array[net].chan;
}
