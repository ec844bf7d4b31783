// The model tree: what an instantiated component is (a primitive of the
// suite, or a component model with its pin count and pin directions), the
// run's tree of entity and model names from which the single top-level
// entity is found, and the model-kind flags of the architecture being
// compiled.
//
// Component models come from a visible component declaration or, failing
// that, from the `.smo` file of an entity compiled earlier: in the current
// directory, then along the ":"-separated KYP_LIB_PATH. A component that is
// found nowhere (or whose `.smo` is unreadable or inconsistent) is error 4
// and ends the program with status 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhcc/vh_tree.h"

namespace vh {

// One entry of the compiler's view of the primitive table (41 entries
// sorted by name): code, output, input and bidirectional pin counts, the
// variable-input flag, the name and the pin-direction text ("O" output,
// "I" input, "B" bidirectional, one letter per pin).
struct prim_desc {
  std::int16_t code;
  std::int8_t outputs;
  std::int8_t inputs;
  std::int8_t bidirectional;
  std::int8_t variable_inputs;
  const char* name;
  const char* directions;
};
inline constexpr int PRIM_COUNT = 41;
extern const prim_desc prim_table[PRIM_COUNT];
// func2index: primitive code (0..127) to its table index, -1 when none.
extern std::int32_t func2index[128];

// Fills func2index. Called once by environment_init.
void init_function_code_to_index();
// The table entry of a primitive code, NULL when the code has none.
const prim_desc* prim_of_code(std::int32_t code);
// The table entry a component name denotes (any case, an optional trailing
// "_GATE" in any case), NULL when it denotes no primitive.
const prim_desc* prim_of_name(const char* name);
// 1 when the component name denotes a primitive, else 0.
int isPrim(const char* name);
// The primitive's code, 0 when the name denotes none.
std::int32_t PrimType(const char* name);

// A component model of the entity being written.
struct model_record {
  std::string name;                 // lower case
  std::int32_t model_number = 0;    // 1, 2, ... per entity
  std::int32_t pin_count = 0;
  std::int32_t bidirectional = 0;   // number of bidirectional pins
  std::vector<std::int32_t> direction;  // indexed 1..pin_count: 1 out, 2 in, 3 inout
  slisp_object* formal_ports = nullptr;  // the declaration's formals; NULL from a .smo
};

// The models of the entity being written, in model-number order.
extern std::vector<model_record*> model_list;
extern std::int32_t model_count;
// Header flag of the .smo being prepared: 225, or 193 once a component
// model was created (set here by search_model).
extern std::int32_t h_flag;

// Empties the entity's model list and tree (model numbers restart at 1).
void reset_models();
// The entity's model of that component name, created on first use from a
// visible component declaration or else from a .smo file; enters the name
// into the run's tree as used as a component. Does not return when no
// model can be found.
model_record* search_model(const char* name);
// A model from the visible component declaration of that name; NULL when
// there is none.
model_record* new_model_from_component_declaration(const char* name);
// A model from <name>.smo in the current directory or along KYP_LIB_PATH;
// ends the program with status 4 (error 4) when none is found or the file
// found is unreadable or inconsistent.
model_record* new_model_from_smo(const char* name);

// Enters an entity written in this run into the run's name tree (a new
// node is not used as a component; an existing node keeps its mark).
void enter_written_entity(const char* name);
// Rebuilds the top-level list (pre-order walk, entries never used as a
// component), prints the messages for several or none, and returns the
// single top-level entity's lower-case name, or NULL.
const char* check_top_level_entities();
// The count found by the last check.
std::int32_t get_count_of_top_level_entities();
// The first entry of the top-level list of the last check (NULL if none).
const char* get_top_level_entity_name();

// Model kinds of the architecture being compiled.
void reset_model_type();
void set_structural_model();
void set_behavior_model();
int pure_behavior_model();
// 1 while behaviour models are disabled (option word 2 is 0), or when the
// structural flag is set and the behaviour flag clear.
int pure_structural_model();

}  // namespace vh
