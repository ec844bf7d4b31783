// Initial values of the settings the model reads (see sim_control_settings.h).
#include "sim/sim_control_settings.h"

#include "sim/sim_model.h"

