// Stand-ins of the simulator control's later pieces (see control_pending.h).
#include "sim/control/control_pending.h"

#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_cmd_table.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_interrupt.h"



// Defines shared output handles and their names, all null at start; a handle must be opened before
// anything is written through it.
FILE* tvc_file = nullptr;
char* tvc_file_name = nullptr;
FILE* dct_file = nullptr;
char* dct_file_name = nullptr;
// Zero means no header reprint is pending.
int print_vec_change_flag = 0;
