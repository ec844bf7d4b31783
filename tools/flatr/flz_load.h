// Intermediate-file loading: flzLoad reads one entity's <name>.smo and
// <name>.sms (from the current directory, else from the resource library
// directories) into a new module record, fills the module's entry of
// namsmodels, splits the top's bidirectional ports and reads the entity's
// behaviour files. Every read stays inside the loaded file: a truncated or
// inconsistent file ends the run with a fatal message naming the problem.
#pragma once

#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// Loads entity `name` as the next module (the first call loads the top) and
// returns its record; every failure is fatal.
flz_smodel* flzLoad(const std::string& name, flz_counts* counts, flz_state* options);

// The port names of entity `name` indexed by port number (entry 0 unused)
// and their count, read from its .sms alone (current directory, else the
// resource libraries); fatal -702 when absent, -711 on a short read or a
// name over 500 characters, -709 when it cannot be closed.
std::vector<std::string> flzGetDefnNames(const std::string& name, int* count);

// The next module number; namsmodels doubles when the number reaches its
// capacity.
int flzIncSmodel(flz_counts* counts);

// The top's port number that a bidirectional port number as read maps to
// (total + i) while the top is loaded; other numbers map to themselves.
int get_port_num(int port);

// Raise the WIRE_GATE_n / WIRE_NET_n name bases for one name.
void FLZ_GetWireGateBase(const std::string& name, flz_counts* counts);
void FLZ_GetWireNetBase(const std::string& name, flz_counts* counts);
