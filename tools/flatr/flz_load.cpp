#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_log.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "tools/flatr/flz_expand.h"
#include "tools/flatr/flz_outputs.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_rlibs.h"

namespace {

struct bidir_port {
  int32_t port;      // port number as read
  int32_t new_port;  // output port number total + i
  int32_t net;       // net as read
  int32_t new_net;   // input net N + i
};
std::vector<bidir_port> top_bidir;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Entity names become file names in the current directory or a library
// directory: a name with "/" would reach other directories.
void check_entity_name(const std::string& name, const char* extension) {
  if (name.find('/') != std::string::npos) flzError(-702, name + "." + extension);
}

// A whole file read into memory; a short read is fatal -711.
// Opens an input file; a name that exists but is no regular file (a
// directory, a FIFO, a device) is refused with -702 and the reason, where
// opening it would read nothing or never end.
FILE* open_input(const std::string& path, const char* mode) {
  std::string why;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !xpt_require_regular(path, &why)) flzError(-702, path + " (" + why + ")");
  FILE* f = std::fopen(path.c_str(), mode);
  if (f) flz_log_input(path);
  return f;
}

std::vector<unsigned char> read_whole(FILE* f) {
  std::vector<unsigned char> buf;
  if (std::fseek(f, 0, SEEK_END) != 0) flzError(-711);
  const long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) flzError(-711);
  buf.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(buf.data(), 1, buf.size(), f) != buf.size()) flzError(-711);
  return buf;
}

// Bounded reads from a loaded file: every read past its end is fatal -711.
struct reader {
  const std::vector<unsigned char>& buf;
  size_t pos = 0;

  size_t left() const { return buf.size() - pos; }
  void need(uint64_t n) const {
    if (n > left()) flzError(-711);
  }
  int16_t i16() {
    need(2);
    const int16_t v = xpt_get_be16s(buf.data() + pos);
    pos += 2;
    return v;
  }
  int32_t i32() {
    need(4);
    const int32_t v = xpt_get_be32s(buf.data() + pos);
    pos += 4;
    return v;
  }
  // Counted name: int16 stored length, then that many bytes (a NUL pads an
  // odd name); the name ends at its first NUL.
  std::string name() {
    const int16_t n = i16();
    if (n < 0) flzError(-711);
    need(static_cast<uint64_t>(n));
    const char* p = reinterpret_cast<const char*>(buf.data() + pos);
    pos += static_cast<size_t>(n);
    std::string text(p, strnlen(p, static_cast<size_t>(n)));
    // Names are single words: an empty one, or one with a blank or a
    // control character, would make a names file line the readers refuse.
    if (!xpt_is_name_word(text.data(), text.size())) flzError(-711);
    return text;
  }
  // A count of items of at least `item` bytes each: negative or more than
  // the rest of the file holds is fatal -711.
  void check_count(int64_t count, uint64_t item) const {
    if (count < 0 || static_cast<uint64_t>(count) * item > left()) flzError(-711);
  }
};

void check_range(const char* what, int64_t value, int64_t high, const std::string& model) {
  if (value < 1 || value > high) flzError(-733, what, static_cast<int>(value), static_cast<int>(high), model);
}

// Walks the component section: every record lies inside the section, holds
// its pins, counts and counted names inside its size, connects nets
// 1..nets and names models of the model list.
void index_components(flz_smodel* m, int32_t count, int32_t nets) {
  const std::vector<unsigned char>& s = m->comp_section;
  const uint64_t size = s.size();
  m->comp_offsets.reserve(static_cast<size_t>(count));
  uint64_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (size - at < 20) flzError(-711);
    const unsigned char* rec = s.data() + at;
    const int64_t rsize = flz_word(rec, 0);
    const int64_t pins = flz_word(rec, 2);
    if (rsize < 20 || static_cast<uint64_t>(rsize) > size - at || pins < 0 || 20 + 8 * pins > rsize)
      flzError(-711);
    // A type is a primitive the circuit readers know (1..127), a behaviour
    // model (128..1023) or one of the file's component models.
    const int32_t type = flz_word(rec, 1);
    xpt_init_kyp_prim();
    const bool primitive = type >= 1 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].valid;
    const bool behaviour = type >= 128 && type <= 1023;
    const bool component = type >= 1025 && type - 1024 <= m->header.models;
    if (!primitive && !behaviour && !component)
      flzError(-717, static_cast<int>(type), m->comp_names[static_cast<size_t>(i)]);
    // A primitive lists its outputs first, as many as it has.
    if (primitive && pins < kyp_prim[type].outputs) flzError(-711);
    for (int64_t p = 0; p < pins; ++p) {
      // Pin modes: 0 bidirectional, 1 output, 2 input. An element that
      // becomes an element of the circuit (a primitive, a behaviour model)
      // has only outputs and inputs, since the circuit's readers know no
      // other pin; a primitive's pins are its outputs, then its inputs.
      const int32_t mode = flz_word(rec, 3 + 2 * static_cast<int>(p));
      if (mode < 0 || mode > 2) flzError(-711);
      if (behaviour && mode == 0) flzError(-711);
      if (primitive && mode != (p < kyp_prim[type].outputs ? 1 : 2)) flzError(-711);
      check_range("pin net number", flz_word(rec, 4 + 2 * static_cast<int>(p)), nets, m->name);
    }
    const int64_t assoc = flz_word(rec, 3 + 2 * static_cast<int>(pins));
    const int64_t gens = flz_word(rec, 4 + 2 * static_cast<int>(pins));
    const int64_t names = 20 + 8 * pins;
    if (assoc < 0 || gens < 0 || names + assoc > rsize) flzError(-711);
    // Association names up to their byte count, then the generic texts: all
    // inside the record.
    int64_t pos = names;
    auto counted = [&] {
      if (pos + 2 > rsize) flzError(-711);
      const int64_t len = xpt_get_be16s(rec + pos);
      if (len < 0 || pos + 2 + len > rsize) flzError(-711);
      pos += 2 + len;
    };
    while (pos < names + assoc) counted();
    pos = names + assoc;
    if (gens > (rsize - pos) / 2) flzError(-711);
    for (int64_t g = 0; g < gens; ++g) counted();
    m->comp_offsets.push_back(static_cast<uint32_t>(at));
    at += static_cast<uint64_t>(rsize);
  }
}

// Splits the top's bidirectional ports (see flzLoad): returns the new port
// records and remembers the numbers for get_port_num and the DEL elements.
void update_ports(flz_smodel* m, int b) {
  const int total = m->header.total;
  const int outs = m->header.outputs;
  const int ins = m->header.inputs;
  const int32_t n = m->header.nets;
  top_bidir.clear();
  for (int i = 1; i <= b; ++i) {
    const flz_port_rec& r = m->ports[static_cast<size_t>(outs + ins + i - 1)];
    top_bidir.push_back({r.port, total + i, r.net, n + i});
  }
  std::vector<flz_port_rec> ports;
  ports.reserve(static_cast<size_t>(total + b));
  for (int k = 0; k < outs; ++k) ports.push_back(m->ports[static_cast<size_t>(k)]);
  for (const bidir_port& p : top_bidir) ports.push_back({p.new_port, p.net});
  for (int k = outs; k < outs + ins; ++k) ports.push_back(m->ports[static_cast<size_t>(k)]);
  for (const bidir_port& p : top_bidir) ports.push_back({p.port, p.new_net});
  m->ports = std::move(ports);
}

// Appends a DEL element per split port: pin 1 drives the port's net as
// read, pin 2 reads the new input net.
void flzAddDelGates(flz_smodel* m) {
  for (const bidir_port& p : top_bidir) {
    const size_t at = m->comp_section.size();
    m->comp_section.resize(at + 52, 0);
    unsigned char* rec = m->comp_section.data() + at;
    const int32_t words[7] = {52, 36, 2, 1, p.net, 2, p.new_net};
    for (int w = 0; w < 7; ++w) flz_set_word(rec, w, words[w]);
    m->comp_offsets.push_back(static_cast<uint32_t>(at));
  }
  m->header.comps += static_cast<int32_t>(top_bidir.size());
  m->header.comp_bytes = static_cast<int32_t>(m->comp_section.size());
}

// The number read from position `from` of a name (digits only), clamped.
int name_number(const std::string& name, size_t from) {
  long v = 0;
  for (size_t i = from; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
    v = v * 10 + (name[i] - '0');
    if (v > 1000000000L) return 1000000000;
  }
  return static_cast<int>(v);
}

// Reads a counted name of at most 500 characters from the open .sms.
std::string smGetName(FILE* f) {
  unsigned char len[2];
  if (std::fread(len, 1, 2, f) != 2) flzError(-711);
  const int16_t n = xpt_get_be16s(len);
  if (n < 0) flzError(-711);
  if (n > 500) {
    std::printf("Name length (%d) too long (corrupted?)\n", n);
    flzError(-711);
  }
  std::string s(static_cast<size_t>(n), '\0');
  if (n > 0 && std::fread(s.data(), 1, s.size(), f) != s.size()) flzError(-711);
  return std::string(s.c_str());
}

}  // namespace

int get_port_num(int port) {
  for (const bidir_port& p : top_bidir)
    if (p.port == port) return p.new_port;
  return port;
}

void FLZ_GetWireGateBase(const std::string& name, flz_counts* counts) {
  if (name.size() >= 11 && name.compare(0, 9, "WIRE_GATE") == 0 && std::isdigit(static_cast<unsigned char>(name[10]))) {
    const int v = name_number(name, 10);
    if (v > counts->wiregate_base) counts->wiregate_base = v;
  }
}

void FLZ_GetWireNetBase(const std::string& name, flz_counts* counts) {
  if (name.size() >= 10 && name.compare(0, 9, "WIRE_NET_") == 0 && std::isdigit(static_cast<unsigned char>(name[9]))) {
    const int v = name_number(name, 9);
    if (v > counts->wirenet_base) counts->wirenet_base = v;
  }
}

int flzIncSmodel(flz_counts* counts) {
  const int n = ++counts->n_models;
  if (n >= counts->max_models) {
    counts->max_models *= 2;
    namsmodels.resize(static_cast<size_t>(counts->max_models) + 1);
  }
  return n;
}

std::vector<std::string> flzGetDefnNames(const std::string& name, int* count) {
  check_entity_name(name, "sms");
  const std::string file = lower(name) + ".sms";
  FILE* f = open_input(file, "rb");
  if (!f) {
    if (auto lib = libfile(name, "sms")) f = open_input(*lib, "rb");
  }
  if (!f) flzError(-702, name + ".sms");
  unsigned char head[18];
  if (std::fread(head, 1, 2, f) != 2) flzError(-711);
  const int16_t ports = xpt_get_be16s(head);
  if (ports < 0 || std::fread(head + 2, 1, 16, f) != 16) flzError(-711);
  std::vector<std::string> names(static_cast<size_t>(ports) + 1);
  for (int i = 0; i < ports; ++i) {
    unsigned char num[4];
    if (std::fread(num, 1, 4, f) != 4) flzError(-711);
    const int32_t port = xpt_get_be32s(num);
    std::string n = smGetName(f);
    check_range("port number", port, ports, name);
    names[static_cast<size_t>(port)] = std::move(n);
  }
  if (std::fclose(f) != 0) flzError(-709, name + ".sms");
  *count = ports;
  return names;
}

flz_smodel* flzLoad(const std::string& name, flz_counts* counts, flz_state* options) {
  const int n = flzIncSmodel(counts);
  const bool top = n == 1;
  check_entity_name(name, "smo");

  // Step 2: the .smo from the current directory, else from the libraries;
  // the .sms and .plb from the same place.
  const std::string base = lower(name);
  int library = 0;
  FILE* smo = open_input((base + ".smo"), "rb");
  FILE* sms = nullptr;
  FILE* plb = nullptr;
  if (smo) {
    sms = open_input((base + ".sms"), "rb");
    if (!sms) flzError(-702, name + ".sms");
    plb = open_input((base + ".plb"), "r");
  } else {
    if (auto path = libfile(name, "smo")) smo = open_input(*path, "rb");
    if (!smo) flzError(-702, name + ".smo");
    if (auto path = libfile(name, "sms")) sms = open_input(*path, "rb");
    if (!sms) flzError(-702, name + ".sms");
    library = 1;
    if (auto path = libfile(name, "plb")) plb = open_input(*path, "r");
  }

  // Step 3.
  std::fprintf(stderr, "\n>>>>>>>>>> Analysing Module %s ... \n", name.c_str());
  std::vector<unsigned char> smo_buf = read_whole(smo);
  const std::vector<unsigned char> sms_buf = read_whole(sms);
  if (std::fclose(smo) != 0) flzError(-709, name + ".smo");
  if (std::fclose(sms) != 0) flzError(-709, name + ".sms");

  // Step 4.
  flz_smodel* m = flzAddSmodel(name);
  m->number = n;
  m->library = library;
  flz_nam_smodel& nam = namsmodels[static_cast<size_t>(n)];
  nam.name = name;

  // Step 5: header.
  reader so{smo_buf};
  flz_smo_header& h = m->header;
  h.flags = so.i16();
  h.outputs = so.i16();
  h.inputs = so.i16();
  h.total = so.i16();
  h.comps = so.i32();
  h.comp_bytes = so.i32();
  h.nets = so.i32();
  h.models = so.i32();
  h.version = so.i32();
  if (h.version == 2) flzError(-723, name);
  if (h.version != 3) flzError(-706, name);
  if (h.outputs < 0 || h.inputs < 0 || h.total < 0 || h.comps < 0 || h.comp_bytes < 0 || h.nets < 0 ||
      h.models < 0 || h.outputs + h.inputs > h.total)
    flzError(-711);

  // Step 6: port records.
  so.check_count(h.total, 8);
  m->ports.resize(static_cast<size_t>(h.total));
  for (flz_port_rec& p : m->ports) {
    p.port = so.i32();
    p.net = so.i32();
    check_range("port number", p.port, h.total, name);
    check_range("port net number", p.net, h.nets, name);
  }

  // Steps 7 and 8: port checks, the top's split.
  const int b = h.total - h.inputs - h.outputs;
  counts->bidir_ports = b;
  const int32_t nets_as_read = h.nets;
  const int split = top ? b : 0;
  if (top) {
    if (b > 0) {
      // The split ports' new nets are numbered after the model's own.
      if (h.nets > INT32_MAX - b) flzError(-711);
      update_ports(m, b);
      h.nets += b;
    } else if (h.inputs == 0) {
      flzError(-727, "input", name);
    } else if (h.outputs == 0) {
      flzError(-727, "output", name);
    }
  } else {
    if (h.inputs == 0 && b == 0) flzError(-112, name);
    if (h.outputs == 0 && b == 0) flzError(-113, name);
  }
  m->port_bytes = static_cast<int>(m->ports.size()) * 8;

  // Step 9: the .sms header.
  reader ss{sms_buf};
  m->sms_port_count = ss.i16();
  const int32_t sms_comps = ss.i32();
  if (sms_comps != h.comps) flzError(-732, static_cast<int>(h.comps), static_cast<int>(sms_comps));
  m->named_nets = ss.i32();
  if (m->named_nets < 0) flzError(-707, name + ".sms");
  const int32_t sms_models = ss.i32();
  if (sms_models != h.models) flzError(-703, name);
  m->generics = ss.i32();
  if (m->generics < 0) flzError(-711);
  nam.comps = h.comps + split;

  // Step 10: port names by port number.
  const int nports = h.total + split;
  m->port_names.assign(static_cast<size_t>(nports) + 1, std::string());
  ss.check_count(m->sms_port_count, 6);
  for (int i = 0; i < m->sms_port_count; ++i) {
    const int32_t port = ss.i32();
    std::string pname = ss.name();
    check_range("port number", port, h.total, name);
    const int mapped = top ? get_port_num(port) : port;
    if (mapped != port) {
      m->port_names[static_cast<size_t>(port)] = pname + "___I";
      m->port_names[static_cast<size_t>(mapped)] = std::move(pname);
    } else {
      m->port_names[static_cast<size_t>(port)] = std::move(pname);
    }
  }
  // Each port is named once: a port number named twice leaves another
  // without a name.
  for (int k = 1; k <= h.total; ++k)
    if (m->port_names[static_cast<size_t>(k)].empty()) flzError(-711);
  nam.ports = nports;
  nam.port_names = m->port_names;

  // Step 11: instance names.
  ss.check_count(h.comps, 2);
  m->comp_names.reserve(static_cast<size_t>(h.comps + split));
  for (int32_t i = 0; i < h.comps; ++i) {
    m->comp_names.push_back(ss.name());
    FLZ_GetWireGateBase(m->comp_names.back(), counts);
  }
  for (int i = 1; i <= split; ++i) m->comp_names.push_back("BIDIR_GATE___" + std::to_string(i));
  nam.comp_names = m->comp_names;
  if (counts->wiregate_base > 0) flzError(-2, counts->wiregate_base + 1);

  // Step 12: named nets.
  ss.check_count(m->named_nets, 6);
  m->net_numbers.reserve(static_cast<size_t>(m->named_nets));
  nam.nets = m->named_nets;
  nam.net_names.assign(1, std::string());
  nam.net_names.reserve(static_cast<size_t>(m->named_nets) + 1);
  for (int32_t i = 0; i < m->named_nets; ++i) {
    const int32_t net = ss.i32();
    check_range("named net number", net, h.nets, name);
    m->net_numbers.push_back(net);
    nam.net_names.push_back(ss.name());
    FLZ_GetWireNetBase(nam.net_names.back(), counts);
  }
  if (counts->wirenet_base > 0) flzError(-1, counts->wirenet_base + 1);
  // Every net the .smo counts is a port net or a named net: a net without
  // either would be written without a name (and a huge count would only
  // cost time and memory).
  if (static_cast<int64_t>(nets_as_read) > static_cast<int64_t>(h.total) + m->named_nets) flzError(-711);
  {
    std::vector<char> known(static_cast<size_t>(nets_as_read) + 1, 0);
    for (const flz_port_rec& p : m->ports)
      if (p.net >= 1 && p.net <= nets_as_read) known[static_cast<size_t>(p.net)] = 1;
    for (int32_t net : m->net_numbers)
      if (net >= 1 && net <= nets_as_read) known[static_cast<size_t>(net)] = 1;
    for (int32_t net = 1; net <= nets_as_read; ++net)
      if (!known[static_cast<size_t>(net)]) flzError(-711);
  }

  // Step 13: component models and their declaration port orders.
  ss.check_count(h.models, 6);
  m->model_names.assign(1, std::string());
  m->port_maps.assign(static_cast<size_t>(h.models) + 1, {});
  for (int32_t i = 1; i <= h.models; ++i) {
    std::string model = ss.name();
    const int32_t c = ss.i32();
    if (c < 0) flzError(-719, name);
    if (c > 0) {
      int count = 0;
      std::vector<std::string> entity;
      if (const flz_smodel* loaded = lookup_model(model, mdlListId)) {
        entity = loaded->port_names;
        count = loaded->header.total;
      } else {
        entity = flzGetDefnNames(model, &count);
      }
      if (count != c) {
        ++rejection_err;
        flzError(-720, model, name, static_cast<int>(c), count);
      }
      ss.check_count(c, 2);
      std::vector<std::string> decl;
      decl.reserve(static_cast<size_t>(c));
      bool same = true;
      for (int32_t j = 0; j < c; ++j) {
        decl.push_back(ss.name());
        if (decl.back() != entity[static_cast<size_t>(j) + 1]) same = false;
      }
      if (!same) {
        std::vector<int32_t> map(static_cast<size_t>(c), 0);
        for (int k = 1; k <= c; ++k) {
          size_t j = 0;
          while (j < decl.size() && decl[j] != entity[static_cast<size_t>(k)]) ++j;
          if (j == decl.size()) flzError(-722, model, name, entity[static_cast<size_t>(k)]);
          map[j] = k;
        }
        m->port_maps[static_cast<size_t>(i)] = std::move(map);
      }
    }
    m->model_names.push_back(std::move(model));
  }

  // Step 14: generic names.
  if (m->generics > 0) {
    ss.check_count(m->generics, 2);
    const xht_layout layout{0, 4 + XHT_STRREF, 64};
    const xht_key_desc key{4, XHT_KEY_STRING, "GenericNameStr", 0, 0};
    m->generic_table = xhtCreateHashTable(&layout, &key, nullptr);
    if (!m->generic_table) flzError(-712);
    for (int32_t g = 0; g < m->generics; ++g) {
      const std::string gname = ss.name();
      char entry[4 + XHT_STRREF];
      std::memcpy(entry, &g, 4);
      xhtMakeStr(m->generic_table, entry + 4, gname.c_str());
      if (xhtInsertEntry(m->generic_table, entry) != 0) xhtPrintError();
    }
  }

  // Step 15: the component section (kept in the module; the .smo buffer's
  // header and port records are dropped).
  if (h.comp_bytes > 0) {
    so.need(static_cast<uint64_t>(h.comp_bytes));
    smo_buf.erase(smo_buf.begin(), smo_buf.begin() + static_cast<std::ptrdiff_t>(so.pos));
    smo_buf.resize(static_cast<size_t>(h.comp_bytes));
    m->comp_section = std::move(smo_buf);
    index_components(m, h.comps, nets_as_read);
  } else if (top) {
    flzError(-731, name);
  } else {
    flzError(-100, name);
    std::fprintf(stderr, "WARNING: model %s has an empty body.\n", name.c_str());
    if (h.comps > 0) flzError(-711);
  }

  // Steps 16 to 18.
  if (options->hier_map) flzDumpMap(m, counts, options);
  flzHandleAssoc(m);
  if (top && split > 0) flzAddDelGates(m);

  // Step 19: behaviour process list and object file.
  flzReadBehaviourFiles(m, plb, options);
  return m;
}
