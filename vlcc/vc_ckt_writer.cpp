// Net numbering and the compiled circuit file <model>.ckt, with the
// unique-name map <model>.kypunm (see vc_writers.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xptio.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

// The most parameter words an element record may carry.
constexpr int kMaxGenerics = 500;
// The largest port count and pin count the format holds.
constexpr std::int64_t kMaxPins = 32767;

std::int32_t count(const xreflist* l) { return list_element_count(l); }

// Counts the nets without an alias, the same ones that assignNetNumbers gives a number.
std::int32_t surviving(const xreflist* nets) {
  std::int32_t n = 0;
  for (xreflist* c = nets->next; c != nets; c = c->next) {
    if (!static_cast<xpnet*>(c->value)->alias) ++n;
  }
  return n;
}

// A UDP element takes the type number of its UDP, any other element the type of its gate. Without
// either the type is 0.
std::int32_t element_type(const xpInst* e) {
  if (e->kind == XP_UDP) return e->udp ? udp_of(e->udp)->type_number : 0;
  return e->gate ? e->gate->type : 0;
}

// The direction word of pin i.
std::int32_t direction_word(const xpInst* e, std::int32_t i, bool wire_ignored) {
  // Pin 0 gets direction 1 and every other pin 2. On a wire the no-fault bit goes on all pins or
  // none. On other elements a pin marked XPPIN_KEEP_FAULTS stays without it, even when the
  // element's faults are ignored.
  std::int32_t dir = i == 0 ? 1 : 2;
  if (e->kind == XP_WIRE) {
    if (wire_ignored) dir |= KYP_CKT_PIN_NOFAULT;
  } else if ((e->flags & XPINST_FAULT_IGNORED) && !(pin_flags(e)[i] & XPPIN_KEEP_FAULTS)) {
    dir |= KYP_CKT_PIN_NOFAULT;
  }
  return dir;
}

// Called twice by put_ckt, with size 0 and then with the real size. The port counts are narrowed
// to 16 bits, so they hold only within the limits that check_ckt_limits reports on.
kyp_ckt_header make_header(const ckthead* ckt, std::int32_t size) {
  kyp_ckt_header h{};
  h.flags = KYP_CKT_FLAG_VERILOG;
  h.outputs = static_cast<std::int16_t>(count(ckt->output_nets) + count(ckt->inout_nets));
  h.inputs = static_cast<std::int16_t>(count(ckt->input_nets) + count(ckt->inout_input_nets));
  h.ports = static_cast<std::int16_t>(h.outputs + h.inputs);
  h.elements = count(ckt->elements);
  h.elem_size = size;
  h.nets = h.ports + surviving(ckt->internal_nets);
  h.reserved = 0;
  h.version = KYP_CKT_VERSION;
  return h;
}

// The line of the unique-name map for element e (number j), when the
// instance names its terminals differently from the flat nets.
void unique_name_line(std::FILE* fp, const xpInst* e, std::int32_t j) {
  // Only elements that come from a gate or UDP instance in the source can have a line. Wires,
  // delays and elements without an instance have no terminal names to give.
  if (e->kind == XP_WIRE || e->kind == XP_DELAY || !e->instance) return;
  if (!(e->instance->idclass & (ID_GATE_INSTANCE | ID_UDP_INSTANCE))) return;
  const vc_inst* d = inst_of(e->instance);
  // Kind 1 is a named connection list. Ordered connections are taken from the scalar connections
  // instead, because the written list of a gate instance is dropped once it is scalarised.
  const bool named = d->connections && d->connections->kind == 1 && d->connections->list;
  // The entries: the named connections, else the scalar connections.
  std::vector<const void*> named_entries;
  if (named) {
    const xreflist* l = d->connections->list;
    for (const xreflist* c = l->next; c != l; c = c->next) named_entries.push_back(c->value);
  }
  const std::int32_t entries = named ? static_cast<std::int32_t>(named_entries.size()) : d->scalar_count;
  // The entries are matched to the pins by position, so with unequal counts no line is written.
  if (entries != e->pin_count) return;
  auto entry = [&](std::int32_t i) -> const void* {
    return named ? named_entries[static_cast<std::size_t>(i)] : d->scalar_connections[i];
  };
  auto entry_name = [&](const void* v) -> std::string {
    if (!v) return "";
    if (named) return static_cast<const vc_named_port_connect*>(v)->formal;
    const auto* s = static_cast<const snet*>(v);
    return s->owner ? s->owner->name : "";
  };
  bool differs = false;
  for (std::int32_t i = 0; i < entries; ++i) {
    // An empty entry cannot differ. If a line is written, the name of the flat net fills its
    // place, so the columns stay in step with the pins.
    if (!entry(i)) continue;
    if (entry_name(entry(i)) != e->pins[i].net->name) {
      differs = true;
      break;
    }
  }
  if (!differs) return;
  std::fprintf(fp, "%d  ", j);
  for (std::int32_t i = 0; i < entries; ++i) {
    const void* v = entry(i);
    if (!v) {
      std::fprintf(fp, "%s ", e->pins[i].net->name);
    } else if (named) {
      std::fprintf(fp, "%s ", static_cast<const vc_named_port_connect*>(v)->formal);
    } else {
      const auto* s = static_cast<const snet*>(v);
      // A bit of a vector is written with its index, such as `d[3]`. The comparison above uses the
      // owner's name alone.
      if (!s->scalar) {
        std::fprintf(fp, "%s[%d] ", s->owner->name, s->bit);
      } else {
        std::fprintf(fp, "%s ", s->owner->name);
      }
    }
  }
  std::fputs("\n", fp);
}

}  // namespace

// Numbers start at 1 and run through the port lists before the internal nets. Nets with an alias
// are passed over and take no number. Run it before put_ckt, which writes net numbers for ports
// and pins.
std::int32_t assignNetNumbers(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  std::int32_t number = 0;
  for (xreflist* list : {ckt->output_nets, ckt->input_nets, ckt->inout_nets, ckt->inout_input_nets,
                          ckt->internal_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      auto* n = static_cast<xpnet*>(c->value);
      if (!n->alias) n->net_number = ++number;
    }
  }
  return number;
}

// A module without a circuit answers 0.
int circuit_uses_udps(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  return ckt && !list_isempty(ckt->udp_instances) ? 1 : 0;
}

// Only reports and changes nothing. The sum needs its own test: 20000 outputs and 20000 inputs
// each fit, but their 40000 ports do not.
void check_ckt_limits(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  const std::int64_t outputs = count(ckt->output_nets) + count(ckt->inout_nets);
  const std::int64_t inputs = count(ckt->input_nets) + count(ckt->inout_input_nets);
  auto over = [](const std::string& what, std::int64_t n) {
    vcmsg(SEV_ERROR, 13, what + " " + std::to_string(n) +
                             " exceeds the limit of 32767 of the compiled circuit format");
  };
  if (outputs > kMaxPins) over("output port count", outputs);
  if (inputs > kMaxPins) over("input port count", inputs);
  if (outputs + inputs > kMaxPins) over("port count", outputs + inputs);
  for (xreflist* c = ckt->elements->next; c != ckt->elements; c = c->next) {
    auto* e = static_cast<xpInst*>(c->value);
    if (e->pin_count > kMaxPins) {
      over(std::string("pin count of element `") + e->instance->name + "'", e->pin_count);
    }
  }
}

void write_model_files(vc_id* module) {
  const std::string model = module->name;
  if (circuit_uses_udps(module)) {
    put_prm(module->name, module);
  } else {
    // Without UDPs no .prm is written, so the name is handed over for removal and an older file
    // does not stay beside the new circuit. The .kypunm file below is treated the same way when
    // uname_flg is off.
    vc_output_remove_at_commit(model + ".prm");
  }
  put_nnm(module);
  put_ckt(module);
  if (!uname_flg) vc_output_remove_at_commit(model + ".kypunm");
  put_ins(module);
  put_nam(module);
  put_flt(module);
}

void put_ckt(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  const std::string model = module->name;
  vc_outfile* out = vc_open_output(model + ".ckt");
  vc_outfile* map = uname_flg ? vc_open_output(model + ".kypunm") : nullptr;
  std::FILE* fp = out->fp;

  // The size of the element part is not known yet, so a header with size 0 holds the place and is
  // overwritten at the end.
  const kyp_ckt_header first = make_header(ckt, 0);
  vc_output_check(out, xptfPutCktHeader(fp, &first) == 0);
  auto* ports = ckt->port_numbers;
  for (xreflist* list : {ckt->output_nets, ckt->inout_nets, ckt->input_nets, ckt->inout_input_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      auto* n = static_cast<xpnet*>(c->value);
      // The dictionary keeps the port number in the pointer value itself, so the result is
      // converted and not dereferenced.
      const auto port = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(dict_get(n->name, ports)));
      vc_output_check(out, xptfPutCktPort(fp, port, find_netnum(n)) == 0);
    }
  }
  // The element part begins here, after the header and the ports. The difference from `end`
  // becomes elem_size.
  const long start = std::ftell(fp);
  vc_output_check(out, start >= 0);

  // The map opens with the number of elements. Its lines then carry the element number j, which
  // starts at 1 and also counts elements that get no line.
  if (map) std::fprintf(map->fp, " %d\n", count(ckt->elements));
  std::vector<std::int32_t> words;
  std::int32_t j = 0;
  for (xreflist* c = ckt->elements->next; c != ckt->elements; c = c->next) {
    auto* e = static_cast<xpInst*>(c->value);
    ++j;
    if (map) unique_name_line(map->fp, e, j);
    // Exactly 500 parameter words are accepted. One more ends the run with status 33, before
    // either output is closed.
    if (e->param_count > kMaxGenerics) {
      std::fputs("Out of space for generics (lim=500)\n", stderr);
      if (log_file) std::fputs("Out of space for generics (lim=500)\n", log_file);
      std::exit(33);
    }
    const bool wire_ignored = e->kind == XP_WIRE && wgate_is_flt_ignored(e);
    words.clear();
    // The size of the record in bytes, this word included: three leading words, two words per pin
    // and one per parameter. For 3 pins and 2 parameters it is 12 + 24 + 8 = 44 bytes, the 11
    // words pushed here.
    words.push_back(12 + 8 * e->pin_count + 4 * e->param_count);
    words.push_back(element_type(e));
    words.push_back(e->pin_count);
    for (std::int32_t i = 0; i < e->pin_count; ++i) {
      words.push_back(direction_word(e, i, wire_ignored));
      words.push_back(find_netnum(e->pins[i].net));
    }
    for (std::int32_t i = 0; i < e->param_count; ++i) words.push_back(e->params[i]);
    vc_output_check(out, xptfPutWordArray(fp, words.data(), static_cast<int>(words.size())) == 0);
  }

  const long end = std::ftell(fp);
  // The second header must take up as many bytes as the first, or it would run into the ports
  // behind it.
  vc_output_check(out, end >= 0 && std::fseek(fp, 0, SEEK_SET) == 0);
  const kyp_ckt_header final_header = make_header(ckt, static_cast<std::int32_t>(end - start));
  vc_output_check(out, xptfPutCktHeader(fp, &final_header) == 0);
  vc_close_output(out);
  if (map) vc_close_output(map);
}

}  // namespace vc
