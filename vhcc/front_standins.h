// Stand-ins for the globals of the grammar actions that the semantic layer
// reads, declared with their start values. The driver's globals are in
// vh_driver.h and the scanner's in vh_scanner.h; these join the grammar
// actions' files when those are built. Includes both headers so that its
// readers see every front-end global.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/vh_alias.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_tree.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_smo.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_stmt_builders.h"

namespace vh {

// Grammar actions.
extern int in_case_item;                  // set while the choices of a case alternative are parsed
extern int in_process;                    // set while a process statement is parsed
extern int in_model;                      // set inside an entity declaration or architecture body
extern int in_port_map_aspect;            // set while a port map aspect is parsed
extern const char* program_name;          // the design file's module name ("No_Name" at each parse)

// Concurrent signal assignments collected in an architecture's statement
// part (cleared when the architecture opens; filled by the statement actions
// when they are built).
extern slisp_object* concur_sig_assignments;



}  // namespace vh
