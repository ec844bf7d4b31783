// The net and element name file <model>.nnm and the initial-state file
// <model>.ins (see vc_writers.h).
#include <charconv>
#include <cstring>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

// Writes the <model>.nnm and <model>.ins files from the flattened circuit of a module. put_nnm
// walks the five net lists and then the elements, stores each number it hands out in the record,
// and builds each line in one reused buffer through put_number. put_ins walks the same net lists
// and leaves the filtering to print_ins, which writes a SET line for a net with an initial state.
// Names get the path of their owner in front only when that owner has a parent, so names of the
// top level stay bare.
bool qualified(const xpModInst* owner) { return owner && owner->parent; }

// Characters that make a name need the escape of the SET command.
bool needs_escape(const char* name) {
  static const char kSpecial[] = "!@#%^&*()-+=|\\`~{}:;\"'<>?,./";
  // The loop ends before the terminating zero, which strchr would otherwise find in kSpecial.
  // Brackets, '$' and '_' are not in the set: "bus[3]" gives false, "a.b" true.
  for (const char* p = name; *p; ++p) {
    if (std::strchr(kSpecial, *p)) return true;
  }
  return false;
}

// Appends v as printf's "%5d" would.
void put_number(std::string& line, long v) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  const auto len = static_cast<std::size_t>(end - digits);
  // Five is a minimum width: 42 becomes three blanks and "42", while 1234567 is written whole and
  // widens the column.
  if (len < 5) line.append(5 - len, ' ');
  line.append(digits, len);
}

// Writes the net line "%5d\t%5d %5d %5d\t<name>\n" (formatted here: the
// file has a line per net of circuits with millions of nets).
void net_line(std::FILE* fp, std::string& line, const xpnet* n) {
  line.clear();
  put_number(line, n->net_number);
  line += '\t';
  put_number(line, xpnet_driver_count(n));
  line += ' ';
  put_number(line, xpnet_load_count(n));
  line += ' ';
  put_number(line, v2kypntype(n));
  line += '\t';
  // Names beginning with "WIRE_NET_" are written without a path. written_net_name makes the same
  // test, so both must change together.
  if (qualified(n->owner) && std::strncmp(n->name, "WIRE_NET_", 9) != 0) {
    line += xpmodinst_name(n->owner);
    line += '.';
  }
  line += n->name;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), fp);
}

}  // namespace

int v2kypntype(const xpnet* net) {
  switch (net->net_type) {
    case NET_WIRE: case NET_TRI: return 0;
    case NET_WOR: case NET_TRIOR: return 1;
    case NET_WAND: case NET_TRIAND: return 2;
    case NET_TRIREG:
      // Charges 0, 1 and 2 give codes 3, 4 and 5; a larger one is reported and takes code 4.
      if (net->charge <= 2) return 3 + net->charge;
      vcmsg(SEV_ERROR, 13, "illegal charge strength in function v2kypntype()");
      return 4;
    case NET_TRI0: return 6;
    case NET_TRI1: return 7;
    case NET_SUPPLY0: return 8;
    case NET_SUPPLY1: return 9;
    default:
      vcmsg(SEV_ERROR, 13, "illegal net type in function v2kypntype()");
      return 0;
  }
}

std::string written_net_name(const xpnet* net) {
  if (!qualified(net->owner) || std::strncmp(net->name, "WIRE_NET_", 9) == 0) return net->name;
  return std::string(xpmodinst_name(net->owner)) + "." + net->name;
}

void put_nnm(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  vc_outfile* out = vc_open_output(std::string(module->name) + ".nnm");
  std::FILE* fp = out->fp;
  std::string line;
  std::int32_t number = 0;
  // The order of these lists fixes the numbering: output nets get the lowest numbers, internal
  // nets the highest.
  for (xreflist* list : {ckt->output_nets, ckt->input_nets, ckt->inout_nets, ckt->inout_input_nets,
                          ckt->internal_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      auto* n = static_cast<xpnet*>(c->value);
      // An aliased net gets neither a line nor a number, so the numbers written stay consecutive.
      if (n->alias) continue;
      // The number must be stored before the call, because net_line reads it from the net.
      n->net_number = ++number;
      net_line(fp, line, n);
    }
  }
  // Element lines "%5d  <name>\n".
  std::int32_t j = 0;
  // Elements are counted from 1 again, apart from the nets. The list is a ring whose head holds no
  // element, so an empty one ends at once.
  for (xreflist* c = ckt->elements->next; c != ckt->elements; c = c->next) {
    auto* e = static_cast<xpInst*>(c->value);
    e->element_number = ++j;
    line.clear();
    put_number(line, j);
    line += "  ";
    if (qualified(e->owner)) {
      line += xpmodinst_name(e->owner);
      line += '.';
    }
    line += e->instance->name;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), fp);
  }
  vc_close_output(out);
}

void print_ins(std::FILE* fp, xreflist* nets) {
  for (xreflist* c = nets->next; c != nets; c = c->next) {
    auto* n = static_cast<xpnet*>(c->value);
    if (!n->initial_state) continue;
    std::fputs("SET\t", fp);
    if (needs_escape(n->name)) std::fputc('\\', fp);
    if (qualified(n->owner)) {
      std::fprintf(fp, "%s%c%s\t%c\n", xpmodinst_name(n->owner), '.', n->name, n->initial_state);
    } else {
      std::fprintf(fp, "%s\t%c\n", n->name, n->initial_state);
    }
  }
}

void put_ins(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  vc_outfile* out = vc_open_output(std::string(module->name) + ".ins");
  for (xreflist* list : {ckt->output_nets, ckt->input_nets, ckt->inout_nets, ckt->inout_input_nets,
                          ckt->internal_nets}) {
    print_ins(out->fp, list);
  }
  vc_close_output(out);
}

}  // namespace vc
