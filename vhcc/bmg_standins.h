// Stand-ins for the behaviour-model generator, which is compiled into the
// VHDL compiler: the driver's generator settings and the C-or-BIF switch
// `use_bif`. Minimal versions with the final names and signatures; the
// generator's own files replace this one. The wide values (`Gv`, `gvNew`,
// `gvLength`, `gvEQ`, `gvToString`) are the generator's real library in
// bmg/gv_value.h.
#pragma once

#include "vhcc/bmg/gv_value.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Generator settings made by the driver at start: the optimisation level,
// the smart increment/decrement option, and the line markers and banner of
// the guidance files (off under the hidden option -T).
void set_bif_optimization_level_option(int level);
void reset_smart_inc_or_dec_option();
void no_line_number();

// The C-or-BIF switch: 1, so that readers of a C-or-BIF node take its plain
// (second) form.
int use_bif();

// 1 when the object is one of the 23 predefined behaviour-language state
// identifiers A0 .. C, else 0 (also for NULL and for non-identifiers).
int check_bml_state(const slisp_object* object);

// 1 when the object is an identifier whose type is the predefined bit or
// boolean type (or a subtype of one), else 0.
int check_bit_or_boolean_type(const slisp_object* object);

// 1 when the object is an identifier of an integer or array type, or of an
// enumeration other than bit and boolean that has an encoding range.
int check_vector_type(const slisp_object* object);

}  // namespace vh
