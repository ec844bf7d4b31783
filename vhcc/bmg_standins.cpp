// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

namespace vh {

namespace {
int bif_optimization_level = 0;
int smart_inc_or_dec = 1;
int line_numbers = 1;
}  // namespace

int use_bif() { return 1; }

void set_bif_optimization_level_option(int level) { bif_optimization_level = level; }
void reset_smart_inc_or_dec_option() { smart_inc_or_dec = 0; }
void no_line_number() { line_numbers = 0; }

}  // namespace vh
