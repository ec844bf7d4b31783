// The simulation command module: registers the commands of the simulators
// (per program identity and help class) into the command table.
#pragma once

// Registers the simulation command module into `cmdlist`, per program
// identity and help class; the command table's set-up calls it once.
void initialize_choices();
