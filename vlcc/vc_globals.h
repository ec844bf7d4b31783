// Run-wide state of the Verilog compiler: the settings of the command line,
// the ordered list of inputs, and the tables that the phases share.
#pragma once

#include <cstdint>
#include <string>

#include "lib/xpt/xlist.h"
#include "vlcc/vc_dict.h"

namespace vc {

struct vc_id;

// One input of the compiler, in command-line order (`sourceList`), or a file
// read from a library directory.
struct mdo {
  std::int32_t kind;  // MDO_SOURCE, MDO_LIBFILE, MDO_LIBDIRFILE, MDO_LIBDIR
  mdo* next;          // next node of sourceList (kinds 0, 1, 3)
  void* path;   // kinds 0, 1, 3: the name as given (char*); kind 2: the directory's mdo
  void* first;  // kind 1: its dictionary (null until parsed); kind 2: the master name;
                // kind 3: list of its kind-2 nodes
  void* second;  // kind 2: the extension used; kind 3: dictionary of names found
  void* third;   // kind 2: its dictionary; kind 3: dictionary of names known absent
};
enum : std::int32_t { MDO_SOURCE = 0, MDO_LIBFILE = 1, MDO_LIBDIRFILE = 2, MDO_LIBDIR = 3 };

// Inputs in command-line order, the default primitive library last.
extern mdo* sourceList;
// The input being read (its kind decides where parsed modules are filed).
extern mdo* current_ifile;
// Appends a node of `kind` holding an arena copy of `path` to sourceList.
mdo* append_source(std::int32_t kind, const std::string& path);
// The path of a source, library-file or library-directory node.
inline const char* mdo_path(const mdo* m) { return static_cast<const char*>(m->path); }

// Settings of the command line.
extern int top_selected;           // -top given
extern char* top_name;             // its module name
extern char* sdf_file_name;        // -sdf_file argument; null when not given
extern int uname_flg;              // -uname
extern int no_port_gates_selected; // -no_port_gates
extern int all_warnings_selected;  // -all_warnings
extern int libscanorder;           // 0 default, 1 +liborder, 2 +librescan
extern int tranif_fanout_limit;    // -tranif_fanout_limit, default 50
extern xreflist* libext;          // +libext+ extensions (char*), in order
extern xreflist* incdirs;         // +incdir+ directories (char*), in order

// Shared tables.
extern vc_dict udptab;       // source UDP name -> vc_id
extern vc_dict moduletab;    // source module name -> vc_id
extern vc_dict topleveltab;  // top-level module name -> vc_toplevel
extern vc_dict hierreftab;   // xpModInst (pointer key) -> dictionary
extern vc_dict notfoundtab;  // master names already reported undefined
extern xreflist* empty_list;  // the shared port list of "module m();"

// Hard error counts remembered between phases.
extern int nerror_after_comp;
extern int nerror_postcompile;

}  // namespace vc
