// Functions the IDDQ files share among themselves (not for other callers).
#pragma once

struct iddq_fault_model;

// Gives element `el` the named model `m` (an assignment line of the model
// file at `line_no`), or the warning that says why it cannot (22031-22034).
void assign_element_model(int el, iddq_fault_model* m, int line_no);

// The type name of a model: the primitive's name or the cell's model name.
const char* iddq_model_type_name(const iddq_fault_model* m);

// The quiescence checks of an IDDQ strobe at vector `v` (pending events
// 22008, invalid states 22009, silent with report level 0); false when the
// strobe is refused. Also used by the "strobe now" and "count now" commands.
bool iddq_strobe_quiescent(int v);
