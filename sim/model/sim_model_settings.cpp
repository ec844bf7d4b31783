// Initial values of the circuit-model readers' settings (see sim_model_settings.h).
#include "sim/model/sim_model_settings.h"

int resim_probables = 0;
int resim_hyperactives = 0;
int resim_atg_gave_up = 0;
int resim_atg_wont = 0;
int sim_cmd_scn_file_selected;
