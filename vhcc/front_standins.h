// Stand-ins for the globals of the grammar actions that the semantic layer
// reads, declared with their start values. The driver's globals are in
// vh_driver.h and the scanner's in vh_scanner.h; these join the grammar
// actions' files when those are built. Includes both headers so that its
// readers see every front-end global.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Grammar actions.
extern int in_case_item;                  // set while the choices of a case alternative are parsed
extern int in_process;                    // set while a process statement is parsed
extern int in_model;                      // set inside an entity declaration or architecture body

}  // namespace vh
