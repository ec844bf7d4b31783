// Records of the flattened circuit of one top level that the front end
// already refers to: the module instance node `xpModInst` of the instance
// tree (its parameter dictionary serves delay evaluation).
#pragma once

#include <cstdint>

#include "lib/vcmsg/vclist.h"
#include "vlcc/vc_dict.h"

namespace vc {

struct vc_id;
struct xpnet;
struct xpInst;

// One port of a module instance node: the connected flat net and its
// direction (1 output, 2 input, 3 inout).
struct xpModInstPort {
  xpnet* net;
  std::int32_t direction;
};

// One module instance in the tree of a top level.
struct xpModInst {
  vc_id* instance;  // the module instance (for the root: "top_instance")
  std::int32_t component_number;
  xpnet* nets;             // one per internal snet and port-fault net of the module
  xpModInst** children;    // one per entry of the module's module_instances
  vc_dict child_names;     // instance name -> child xpModInst
  xpInst* gate_elements;   // one per gate instance and port-fault gate
  xpInst* primitive_elements;  // one per UDP instance
  vc_dict parameters;      // parameter name -> vc_oparam
  std::int32_t port_count;
  xpModInstPort* ports;    // one per entry of the module's port_snets
  xpModInst* parent;       // null for the root
  list_node* added_nets;   // xpnet made for this instance
};

}  // namespace vc
