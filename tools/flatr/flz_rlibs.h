// Resource libraries and behaviour models: the directories searched for
// entities that are not compiled in the current directory (-l or
// KYP_LIB_PATH), the behaviour process list (.plb) and object file (.o) of
// each loaded entity, the process numbers given to behaviour components
// (from 128 across the whole design), and the link library generator that
// turns them into linkage.c and libvhcc.a with the host's cc and ar.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// The resource library list: directory names, each ending in "/".
struct flz_rlib_list {
  std::vector<std::string> dirs;
};
extern std::optional<flz_rlib_list> flz_rlibs;
// The last path found by libfile.
extern std::string filename;

struct flz_process {
  std::string name;
  int number = 0;
};
// Behaviour processes, in numbering order (the newest last).
extern std::vector<flz_process> process_list;
// Behaviour object file paths, in the order they were found.
extern std::vector<std::string> object_list;
// The next process number (starts at 128).
extern int flz_next_process;

// Replaces the library list with the directories of the colon-separated
// `path` (an empty part becomes "/"); a null path changes nothing.
void build_resource_libs(const char* path);
// Whether a library list was given.
bool is_rlib_specified();
// The first existing <dir><name>.<extension> over the library directories
// (name and extension in lower case), kept in `filename`; none without a
// list or when no directory has it.
std::optional<std::string> libfile(const std::string& name, const std::string& extension);

// End of a module's load: reads the open process list `plb` (closing it)
// into the module's process names, looks for the object file and sets the
// options' behaviour-model flag (fatal -704/-705 when only one of the two
// files is there).
void flzReadBehaviourFiles(flz_smodel* m, FILE* plb, flz_state* options);
// Gives the module's behaviour components (128..1024, in component order)
// the next process numbers as their types and records the processes; the
// k-th behaviour component takes the k-th process name (fatal -733 when the
// process list is shorter). Called by the expansion right after the load.
void flzNumberBehaviourComps(flz_smodel* m, flz_state* options);
// The link library generator: writes linkage.c, compiles it with /bin/cc
// and archives linkage.o and every object file into libvhcc.a with /bin/ar
// (both started without a shell); any failure is fatal.
void flzBuild_SimLib(flz_state* options);
