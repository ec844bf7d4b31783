// Run-wide state of the Verilog compiler (see vc_globals.h).
#include "vlcc/vc_globals.h"

#include "lib/vcmsg/vcmalloc.h"

namespace vc {

mdo* sourceList = nullptr;
mdo* current_ifile = nullptr;

int top_selected = 0;
char* top_name = nullptr;
char* sdf_file_name = nullptr;
int uname_flg = 0;
int no_port_gates_selected = 0;
int all_warnings_selected = 0;
int libscanorder = 0;
int tranif_fanout_limit = 50;
xreflist* libext = nullptr;
xreflist* incdirs = nullptr;

vc_dict udptab = nullptr;
vc_dict moduletab = nullptr;
vc_dict topleveltab = nullptr;
// Stays null until update_hierreftab records the first reference, so reference_target tests it for
// null before any lookup.
vc_dict hierreftab = nullptr;
vc_dict notfoundtab = nullptr;
xreflist* empty_list = nullptr;

int nerror_after_comp = 0;
int nerror_postcompile = 0;

mdo* append_source(std::int32_t kind, const std::string& path) {
  auto* node = vcnew<mdo>();
  node->kind = kind;
  node->path = vcstrdup(path);
  // Holds the address of the link to fill, not a node, so on an empty list the store below sets
  // sourceList itself; walking to the null link keeps inputs in call order.
  mdo** tail = &sourceList;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return node;
}

}  // namespace vc
