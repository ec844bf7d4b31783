// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

#include "vhcc/vh_predefined.h"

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

int check_bml_state(const slisp_object* object) {
  if (!object || object->kind != KIND_ID) return 0;
  const id_record* id = static_cast<const id_record*>(object);
  for (const id_record* s :
       {stdbml_A0_id, stdbml_A1_id, stdbml_AX_id, stdbml_P0_id, stdbml_P1_id, stdbml_PX_id,
        stdbml_F0_id, stdbml_F1_id, stdbml_FX_id, stdbml_AP0_id, stdbml_AP1_id, stdbml_PF0_id,
        stdbml_PF1_id, stdbml_AF0_id, stdbml_AF1_id, stdbml_PFX_id, stdbml_FPX_id, stdbml_AFX_id,
        stdbml_FAX_id, stdbml_APX_id, stdbml_PAX_id, stdbml_U_id, stdbml_C_id})
    if (s && s == id) return 1;
  return 0;
}

int check_bit_or_boolean_type(const slisp_object* object) {
  if (!object || object->kind != KIND_ID) return 0;
  const type_record* t = static_cast<const id_record*>(object)->type;
  for (int depth = 0; t && depth < 64; ++depth, t = t->base)
    if (t == ptr2bit || t == ptr2bool) return 1;
  return 0;
}

int check_vector_type(const slisp_object* object) {
  if (!object || object->kind != KIND_ID) return 0;
  const type_record* t = static_cast<const id_record*>(object)->type;
  if (!t) return 0;
  if (t->type_class == TC_INTEGER || t->type_class == TC_ARRAY) return 1;
  if (t->type_class == TC_ENUMERATION && !check_bit_or_boolean_type(object)) return t->ranges != nullptr;
  return 0;
}

}  // namespace vh
