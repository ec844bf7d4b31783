// The generator's options: process-wide settings with fixed initial values
// and one-line setters and getters.
#include "vhcc/bmg/bg_generator.h"

namespace vh {

std::int32_t show_line_number = 1;
std::int32_t exp_normalization_on = 0;
std::int32_t exp_both = 0;
std::int32_t cond_normalization_on = 1;
std::int32_t use_bif_branch = 1;
// Element 0 records that the weights were rescaled; 1, 2 and 3 are the smart rename, map file and
// inc or dec switches.
std::int32_t option_table[4] = {0, 1, 1, 1};
// Kept apart from the working copy so that rescaling starts from the same base each time. The
// index is the one weight_index returns: 0 for leaves and comparisons, 6 for xor.
const float default_weight_table[7] = {0.0F, 0.2F, 0.2F, 0.2F, 0.4F, 0.4F, 1.0F};
float weight_table[7] = {0.0F, 0.2F, 0.2F, 0.2F, 0.4F, 0.4F, 1.0F};
std::int32_t bif_optimal = 1;
std::int32_t prefix_notation_for_bit_wise_logical_condition = 1;
std::int32_t independent = 0;

void no_line_number() { show_line_number = 0; }
void enable_exp_normalization() { exp_normalization_on = 1; }
void enable_exp_both() { exp_both = 1; }
void disable_cond_normalization() { cond_normalization_on = 0; }
// Lets a caller restore the value it saved before switching normalisation off, as logical_operand
// does.
void set_cond_normalization_flag(std::int32_t v) { cond_normalization_on = v; }
std::int32_t get_cond_normalization_flag() { return cond_normalization_on; }
void use_c_branch() { use_bif_branch = 0; }
int use_bif() { return use_bif_branch; }

// 50 keeps the defaults and 100 doubles them, so xor weighs 2.0 and conditions reach the fixed
// pruning limits sooner. Repeated calls do not compound.
void rescale_weight_table(std::int32_t n) {
  option_table[0] = 1;
  // The floating divisor keeps fractions: 25 gives 0.5, where integer division would give 0.
  const double factor = n / 50.0;
  for (int i = 0; i < 7; ++i)
    weight_table[i] = static_cast<float>(static_cast<double>(default_weight_table[i]) * factor);
}

void reset_smart_rename_option() { option_table[1] = 0; }
void reset_generate_map_file_option() { option_table[2] = 0; }
void reset_smart_inc_or_dec_option() { option_table[3] = 0; }
void set_smart_inc_or_dec_option() { option_table[3] = 1; }
void set_bif_optimization_level_option(std::int32_t n) { bif_optimal = n; }
std::int32_t get_bif_optimization_level_option() { return bif_optimal; }
void disable_prefix_notation_for_bit_wise_logical_condition_option() {
  prefix_notation_for_bit_wise_logical_condition = 0;
}
std::int32_t get_prefix_notation_for_bit_wise_logical_condition_option() {
  return prefix_notation_for_bit_wise_logical_condition;
}

}  // namespace vh
