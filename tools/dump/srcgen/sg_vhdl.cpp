// srcgen: the structural VHDL netlist ("<design>.vhd") and the design's
// component declaration ("<design>.vhc"). Consecutive names that are
// elements of one vector (base "__" index, or base "(" index ")") are
// declared together as one std_logic_vector by the list step
// SMOS_HandleVector.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "tools/dump/srcgen/srcgen.h"

namespace {

constexpr int STATE_IDLE = 1000, STATE_SCALARS = 1001, STATE_VECTOR = 1002;
constexpr const char* kKinds[] = {"in", "out", "inout", "??", ""};
constexpr int KIND_IN = 0, KIND_OUT = 1, KIND_INOUT = 2, KIND_DECL = 3, KIND_SIGNAL = 4;

// Declaration-list state.
struct smos_state {
  int32_t state = STATE_IDLE;
  int32_t kind = 0;
  int32_t count = 0;  // names on the current line
};

// The pending vector.
std::string vector_base;
long vector_first = -1, vector_last = -1;

}  // namespace

// True when the name is a vector element, "<base>__<digits>" or, as the
// compiler names the elements of vector ports, "<base>(<digits>)"; gives its
// base and index.
bool SMOS_GetVectorName(const std::string& name, std::string& base, long& index) {
  size_t at = 0, from = 0, to = name.size();
  if (name.size() > 3 && name.back() == ')') {
    at = name.rfind('(');
    if (at == std::string::npos || at == 0) return false;
    from = at + 1;
    to = name.size() - 1;
  } else {
    at = name.rfind("__");
    if (at == std::string::npos || at == 0) return false;
    from = at + 2;
  }
  if (from >= to || to - from > 9) return false;
  for (size_t k = from; k < to; ++k)
    if (!std::isdigit(static_cast<unsigned char>(name[k]))) return false;
  base = name.substr(0, at);
  index = std::stol(name.substr(from, to - from));
  return true;
}

// Rewrites an element name in place: "q__3" becomes "q(3)"; "q(3)" stays.
void SMOS_ConvertVhdlArrayElem(std::string& name) {
  if (!name.empty() && name.back() == ')') return;
  const size_t at = name.rfind("__");
  name = name.substr(0, at) + "(" + name.substr(at + 2) + ")";
}

namespace {

std::string separator_after(const std::string& prefix) {
  if (prefix.find(';') != std::string::npos) return prefix;
  if (prefix.empty()) return ";\n--\t";
  return ";\n" + prefix;
}

void write_vector(sg_output& o, const std::string& prefix, const std::string& base, int kind, long first, long last) {
  o.print("%s%s : %s std_logic_vector(%ld %s %ld)", prefix.c_str(), base.c_str(), kKinds[kind], first,
          last < first ? "downto" : "to", last);
}

}  // namespace

// The list step for the name at `position` of a group of `size` names.
// Returns 1 when it wrote nothing, 0 when it wrote text.
int SMOS_HandleVector(smos_state& s, size_t position, size_t size, sg_output& o, const std::string& prefix,
                      int kind, std::string& name) {
  const bool last = position + 1 == size;
  std::string base;
  long index = 0;
  const bool element = SMOS_GetVectorName(name, base, index);
  if (element) SMOS_ConvertVhdlArrayElem(name);
  s.kind = kind;
  if (s.state != STATE_VECTOR) {
    if (element) {
      if (s.state == STATE_SCALARS) o.print(" : %s std_logic", kKinds[kind]);
      vector_base = base;
      vector_first = vector_last = index;
      s.state = STATE_VECTOR;
      if (!last) return 1;
      write_vector(o, prefix, base, kind, index, index);
      s.state = STATE_IDLE;
      return 0;
    }
    if (s.state == STATE_SCALARS) {
      o.print(", %s", name.c_str());
      if (++s.count == 12) {
        const bool comment = prefix.find("--") != std::string::npos || kind == KIND_DECL;
        o.print(comment ? "\n--\t" : "\n\t");
        s.count = 0;
      }
    } else {
      o.print("%s%s", prefix.c_str(), name.c_str());
      s.count = 1;
    }
    s.state = STATE_SCALARS;
    if (last) o.print(" : %s std_logic", kKinds[kind]);
    return 0;
  }
  if (element && base == vector_base) {
    if (!last) {
      vector_last = index;
      return 1;
    }
    write_vector(o, prefix, base, kind, vector_first, index);
    s.state = STATE_IDLE;
    return 0;
  }
  write_vector(o, prefix, vector_base, kind, vector_first, vector_last);
  if (element) {
    vector_base = base;
    vector_first = vector_last = index;
    s.state = STATE_VECTOR;
    if (last) {
      write_vector(o, separator_after(prefix), base, kind, index, index);
      s.state = STATE_IDLE;
    }
    return 0;
  }
  o.print("%s%s", separator_after(prefix).c_str(), name.c_str());
  s.count = 1;
  s.state = STATE_SCALARS;
  if (last) o.print(" : %s std_logic", kKinds[kind]);
  return 0;
}

namespace {

// One group of names through the list step; true when it wrote text.
bool write_group(sg_output& o, std::vector<std::string*> names, const std::string& first, const std::string& sep,
                 int kind) {
  smos_state s;
  std::string prefix = first;
  bool wrote = false;
  for (size_t k = 0; k < names.size(); ++k) {
    if (SMOS_HandleVector(s, k, names.size(), o, prefix, kind, *names[k]) == 0) {
      wrote = true;
      prefix = sep;
    }
  }
  return wrote;
}

// The three port groups of the entity and of the component declaration.
void write_ports(sg_output& o, smos_pair& h) {
  const int32_t outs = h.smo.header.out_ports, ins = h.smo.header.in_ports;
  std::vector<std::string*> groups[3];
  for (int32_t k = 0; k < h.sms.header.ports; ++k) {
    std::string* name = &h.sms.ports[static_cast<size_t>(k)].name.text;
    groups[k < outs ? 0 : k < outs + ins ? 1 : 2].push_back(name);
  }
  const int kinds[3] = {KIND_OUT, KIND_IN, KIND_INOUT};
  bool any = false;
  for (int g = 0; g < 3; ++g) {
    if (groups[g].empty()) continue;
    if (any) o.print(";\n");
    any = write_group(o, groups[g], "\t", ";\n\t", kinds[g]) || any;
  }
}

std::string primitive_name(int32_t type) {
  const kyp_prim_desc* d = xpt_GetPrimitive(type);
  if (!d) return xpt_comp_type_name(type);  // MEMCELL, RCMOS: no descriptor
  std::string name = d->name;
  switch (type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case INV: case XOR_GATE:
    case XNOR_GATE: case DEL:
      name += "_GATE";
      break;
    default:
      break;
  }
  return name;
}

void write_signals(sg_output& o, smos_pair& h) {
  std::vector<sms_net>& nets = h.sms.nets;
  if (nets.empty()) return;
  smos_state s;
  std::string prefix = "\tsignal ";
  bool wrote = false;
  for (size_t k = 0; k < nets.size(); ++k) {
    std::string& name = nets[k].name.text;
    const bool skip = wrote && (xpt_netname_is_UNUSED(name.c_str()) || strncasecmp(name.c_str(), "KYP_SUPPLY", 10) == 0);
    if (skip) {
      if (k + 1 == nets.size()) {
        // The list ends on a skipped net: close what is open.
        if (s.state == STATE_VECTOR)
          write_vector(o, prefix, vector_base, KIND_SIGNAL, vector_first, vector_last);
        else if (s.state == STATE_SCALARS)
          o.print(" : std_logic");
      }
      continue;
    }
    if (SMOS_HandleVector(s, k, nets.size(), o, prefix, KIND_SIGNAL, name) == 0) {
      wrote = true;
      prefix = ";\n\tsignal ";
    }
  }
  o.print(";\n");
}

}  // namespace

namespace {

// The first line of every VHDL netlist srcgen writes: an existing .vhd that
// does not begin with it is a source of the user's, which is not replaced.
std::string vhdl_first_line(const std::string& design) {
  return "-- Structural VHDL written by srcgen from " + design + ".smo and " + design + ".sms\n";
}

}  // namespace

void smos2vhdl(smos_pair& h) {
  const std::string target = h.design + ".vhd";
  if (std::FILE* old = std::fopen(target.c_str(), "r")) {
    const std::string mark = vhdl_first_line(h.design);
    std::string head(mark.size(), '\0');
    head.resize(std::fread(head.data(), 1, head.size(), old));
    std::fclose(old);
    if (head != mark) {
      std::fprintf(stderr, "srcgen: %s exists and was not written by srcgen: not replaced\n", target.c_str());
      std::exit(SG_EXIT_USAGE);
    }
  }
  sg_output vhd(target);
  sg_output vhc(h.design + ".vhc");
  const std::string design = sg_switches.capitalize ? smosCapitalize(h.design) : h.design;
  // The component declaration needs the port names as loaded: the list
  // step rewrites vector elements in place while the entity is written.
  std::vector<std::string> original_ports;
  for (const sms_port& p : h.sms.ports) original_ports.push_back(p.name.text);
  const bool ports = h.sms.header.ports > 0;

  vhd.put(vhdl_first_line(h.design));
  if (ports) {
    vhd.print("entity %s is port(\n", design.c_str());
    write_ports(vhd, h);
    vhd.print(");\nend %s;\n\n", design.c_str());
  } else {
    vhd.print("entity %s is\nend %s;\n\n", design.c_str(), design.c_str());
  }
  vhd.print("architecture structure of %s is\n", design.c_str());
  for (sms_model& m : h.sms.models) {
    if (m.port_count == 0) continue;
    vhd.print("--component %s port(\n--\t", m.name.text.c_str());
    std::vector<std::string*> names;
    for (smo_name& p : m.ports) names.push_back(&p.text);
    write_group(vhd, names, "", ";\n--\t", KIND_DECL);
    vhd.print("\n--\t);\n--end component;\n\n");
  }
  write_signals(vhd, h);
  vhd.print("begin\n");
  for (size_t i = 0; i < h.smo.components.size(); ++i) {
    const smo_component& c = h.smo.components[i];
    if (c.type >= 128 && c.type <= 1024) {
      vhd.print("%s: process()\n\tbegin\n", h.sms.models[static_cast<size_t>(c.type - 128)].name.text.c_str());
      vhd.print("\tend;\n\n");
      continue;
    }
    const std::string type = c.type <= 127 ? primitive_name(c.type) : smosGetComponentTypeName(h, c.type);
    vhd.print("\t%s: %s ", h.sms.components[i].text.c_str(), type.c_str());
    if (!c.generics.empty()) {
      vhd.print("generic map(");
      for (size_t g = 0; g < c.generics.size(); ++g) vhd.print(g ? ",%s" : "%s", c.generics[g].text.c_str());
      vhd.print(")\n\t");
    }
    vhd.print(" port map(");
    if (!c.pins.empty()) vhd.put(smosGetNetName(h, i, 0, SMOS_VHDL));
    const size_t last = (c.type == PULLUP || c.type == PULLDOWN) ? std::min<size_t>(1, c.pins.size()) : c.pins.size();
    for (size_t k = 1; k < last; ++k) {
      if ((k + 1) % 12 == 1) vhd.print("\n\t");
      vhd.print(", %s", smosGetNetName(h, i, k, SMOS_VHDL).c_str());
    }
    vhd.print(");\n");
  }
  vhd.print("end structure;\n");

  for (size_t k = 0; k < original_ports.size(); ++k) h.sms.ports[k].name.text = original_ports[k];
  if (ports) {
    vhc.print("\ncomponent %s port(\n", design.c_str());
    write_ports(vhc, h);
    vhc.print(");\nend component;\n");
  } else {
    vhc.print("\ncomponent %s\nend component;\n", design.c_str());
  }
  vhd.commit();
  vhc.commit();
}
