// Libraries, top levels and master resolution: between parsing the source
// files and elaborating the design the compiler finds, for every module and
// UDP instance, the module or UDP it instantiates (its master) and chooses the
// top-level modules.
//
// Masters are looked up among the source files first, then in the library
// files (-v, -kyplib, the default primitive library) and library directories
// (-y) of `sourceList`, in the order set by +liborder and +librescan. A
// library file is parsed the first time it is probed; a library directory is
// probed file by file, the file name being the master name followed by each
// +libext+ extension in turn (the bare name without +libext+). No directory
// is ever listed, so the search is the same on every file system.
#pragma once

#include <cstdio>
#include <string>

#include "lib/xpt/xlist.h"

namespace vc {

struct mdo;
struct vc_id;

// The master of instance `instance` named `name`, instantiated by a module
// read from node `from`. Source modules search the sources and then the
// libraries; library modules search the libraries only, their own file
// first (unless +librescan). A name found nowhere is reported once per name
// (error 1) and gives null.
vc_id* search_master(const char* name, mdo* from, vc_id* instance);

// The module or UDP `name` of the library file `lib` (kind 1), parsing the
// file first when it has not been parsed (abort 3 or 4 when it cannot be
// opened or closed). Null when the file does not define it.
vc_id* searchLibFile(const char* name, mdo* lib);

// The module or UDP `name` of the library directory `dir` (kind 3): the
// directory's record of names found and absent first, else the files
// dir/name+ext for each extension (dir/name without extensions) until one
// defines it. The result is recorded either way.
vc_id* searchLibDir(const char* name, mdo* dir);

// Reads the directory file dir/name+ext (`ext` null: no extension) as a new
// kind-2 node of `dir` and gives its definition of `name`, or null. A file
// that is missing or not a regular file, or a name holding '/', gives null
// and reads nothing, so a master name can never reach outside `dir`.
vc_id* readLibDirFile(const char* name, const char* ext, mdo* dir);

// The first definition of `name` among the library nodes after `from` in
// `sourceList`, wrapping round to the head and stopping before `from`.
vc_id* circularSearchOtherLibs(const char* name, mdo* from);

// The first definition of `name` among all library nodes of `sourceList`.
vc_id* searchOtherLibsInOrder(const char* name);

// The file name of an input node as messages quote it: the path of a
// source or library file; dir/name+ext for a library-directory file.
std::string mdo_file_name(const mdo* node);

// The file that holds the module declaring `instance` (the owner of the
// instance's scope).
std::string instance_input_filename(const vc_id* instance);

// ---- The main sequence's steps, in the order it calls them ----

// Counts the instantiations of every source module and resolves instance
// masters from the source modules and UDPs.
void resolve_from_sources();
// Chooses the top levels: the module named by -top (returns 0 when it is not
// a source module) or every uninstantiated source module that is not a cell
// and stands for no suite primitive. Each gets a vc_toplevel in topleveltab
// and is appended to `worklist`. Returns the number of top levels.
int choose_top_levels(xreflist* worklist);
// Resolves the remaining masters of the modules of `worklist` (which grows)
// from the libraries; returns 0 when a master could not be found.
int resolve_from_libraries(xreflist* worklist);
// Classifies every instance of the modules of `worklist` as a gate, module
// or UDP instance.
void classify_instances(xreflist* worklist);
// Checks the hierarchy of every top level for modules and UDPs parsed with
// errors, and for instance trees deeper than kMaxHierarchyDepth module
// levels (error 8); returns the number of top levels affected.
inline constexpr int kMaxHierarchyDepth = 1000;
int check_top_level_hierarchies();

}  // namespace vc
