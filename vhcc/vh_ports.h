// Port maps and process pseudo-instances: fetching the instantiated
// component, binding actuals to its formal ports positionally and by name,
// the instance's list of actuals, and the pins and pseudo-instance of a
// process. While a port map is parsed a formal port's `next` holds the
// actual bound to it; `port_bound` marks a formal bound by named
// association.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// Binding state, from fetching a component to the end of its port map.
extern scope_record* part_scope;        // the component's scope; NULL when not visible
extern slisp_object* pin_list_of_part;  // its formal list (pkey_formal_params)
extern slisp_object* current_pin_list;  // the next formal for positional association
extern int last_hard_error_count;       // hard errors when the component was fetched

// The component named by the value: the declared component (its formals
// cleared for binding), or a new component identifier entered in the
// current scope when none is declared (part_scope NULL). Returns it.
id_record* fetch_component(yystype_record* name);
// Always makes and enters a new component identifier; part_scope NULL.
id_record* fake_fetch_component(yystype_record* name);

// One positional actual: in a port map at expression level 1 its element
// signals are bound to the next formals (error 111 when they run out) and
// become its list; elsewhere the expression is wrapped in a one-cell list;
// a missing actual becomes an empty cell.
void positional_map(yystype_record* actual, int level);

// The formal of a named association, looked up in the component before the
// actual is parsed: status 1 (a scalar formal, id set), 2 (a vector formal,
// element or slice: first and second index in vleft/vright) or 0 after
// errors 103, 109, 114, 115 or an index error.
void search_port(yystype_record* formal);
// The indices of an indexed formal f(i), f(a to b), f(a downto b) from the
// first expression of the value's list, checked against the formal's range.
int set_up_formal_min_max(yystype_record* formal, id_record* port);
// The element "name(index)" of a formal port in the component's scope, or
// NULL.
id_record* search_signal_element(id_record* port, int index);

// Binds the formal range first..second to the actual (its vleft..vright):
// errors 104 (counts differ), 105 (a formal element bound twice), 107 (no
// port or signal).
void bind_port(id_record* formal, std::int32_t first, std::int32_t second, yystype_record* actual);

// The instance's actuals in the component's formal order: (actual . formal)
// pairs when every association was named, else the actuals alone; error 106
// for an unassociated formal when no hard error followed the fetch.
slisp_object* generate_port_list();

// ---- Processes ---------------------------------------------------------------

// Fills the three pin lists of a process from the identifiers of its scope
// (the tree, walked in name order) that carry pin numbers, by their access
// bits: read only to the inputs (port mode 0), driven only to the outputs
// (1), read and driven to the bidirectional pins (2).
void build_up_pseudo_ports(id_record* tree);

// Saves the process's pin lists on its owner (the current scope's) as the
// entity end does, without the pin-number check; then each inout pin with a
// single pin number gets a second one, total + 1, total + 2, ... in pin
// order.
void put_pin_numbers_into_model();

// The pseudo-instance of a process: (label owner NIL actual ...), the label
// "p<n>" counting the pseudo-instances of the run, one actual per pin of the
// owner's model pin-number list in pin order: the identifier of the pin's
// name and class found from the architecture's scope outwards, or a signal
// made there.
slisp_object* create_pseudo_instantiation(id_record* owner);

// Pseudo-instances made in the run.
extern int pseudo_instance_count;

}  // namespace vh
