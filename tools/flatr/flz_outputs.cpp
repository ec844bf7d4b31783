/*
 * Writes the flattened design's result files from the global net and element tables and the
 * hierarchy name records. flzDumpNnm walks the name records down from the top's and leaves the
 * element names in elem_names, which flzDumpFlatMap reads, so the name file has to be dumped
 * before the flat map. For the per-module map, flzDumpMap writes a module's physical section and
 * flzDumpTopMap later adds the port section to the top's file. The functions that open their own
 * file do so under the name given by flz_out_temp.
 */
#include "tools/flatr/flz_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xptio.h"
#include "tools/flatr/flz_flat.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_netnames.h"
#include "tools/flatr/flz_outfiles.h"

namespace {

// Empty until flzDumpNnm sizes it to glob_comps_index + 1 and fills it; a flat map written before
// that would carry empty names.
std::vector<std::string> elem_names;  // flat element names, from 1

// Selects the storage elements; physical_section skips the other types.
bool flzstatemachine(int32_t t) {
  return t == DLATCH || t == DFF1 || t == RAM || t == MPRAM || t == CRAM || t == CMPRAM;
}

// The flush brings out errors of text still in the buffer, and the stream is closed even when the
// flush failed. Either failure is reported as -709.
void check_close(FILE* f, const std::string& name) {
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if ((std::fclose(f) != 0) | !ok) flzError(-709, name);
}

// Opens the temporary name, but the error names the final path.
FILE* open_out(const std::string& path, const char* mode) {
  FILE* f = std::fopen(flz_out_temp(path).c_str(), mode);
  if (!f) flzError(-724, path);
  return f;
}

// fmt must hold exactly two %s, filled by a and then b.
void put_line(FILE* f, const char* fmt, const std::string& a, const std::string& b) {
  if (std::fprintf(f, fmt, a.c_str(), b.c_str()) < 0) flzError(-713);
}

void physical_section(FILE* f, const std::vector<std::pair<int32_t, std::string>>& elems) {
  if (std::fputs("$ physical correspondence\n", f) < 0) flzError(-713);
  for (const auto& [type, name] : elems) {
    if (!flzstatemachine(type)) continue;
    // A mapped element pairs its signal with its full name, so u1/q_REG/DFF is written after u1/q.
    // A name without a mapping stands on both sides.
    if (auto s = FLZ_MapFunc(name))
      put_line(f, "%s   %s ;\n", *s, name);
    else
      put_line(f, "%s   %s ; \n", name, name);
  }
}

void port_section(FILE* f, const flz_smodel* top) {
  if (std::fputs("$ port correspondence\n", f) < 0) flzError(-713);
  for (const flz_port_rec& p : top->ports) {
    // Net 0, or a number past the table, gives an empty name instead of an out-of-range read.
    const std::string name =
        p.net >= 1 && static_cast<size_t>(p.net) < glob_nets.size() ? glob_nets[static_cast<size_t>(p.net)].name : "";
    put_line(f, "%s   %s ; \n", name, name);
  }
}

// Element names from the top's name record, depth first.
void element_names(int record, const std::string& prefix, FILE* nnm) {
  const flz_nam_scomp& r = namscomps[static_cast<size_t>(record)];
  const flz_nam_smodel& m = namsmodels[static_cast<size_t>(r.model)];
  for (size_t j = 0; j < r.comps.size(); ++j) {
    const int e = r.comps[j];
    // The conditional yields a temporary string whose life the reference extends to the end of the
    // loop body.
    const std::string& inst = j < m.comp_names.size() ? m.comp_names[j] : std::string();
    // A positive entry is a flat element number, a negative one is a negated record number, and 0
    // is skipped. With prefix "a." and instance b, entry -3 walks record 3 under "a.b.".
    if (e > 0 && static_cast<size_t>(e) < elem_names.size()) {
      elem_names[static_cast<size_t>(e)] = flzElementPathName(prefix, inst, nnm);
    } else if (e < 0) {
      std::string p = prefix + inst + ".";
      if (p.size() > FLZ_MAX_NAME) {
        std::fflush(nnm);
        flzError(-718, p);
      }
      element_names(-e, p, nnm);
    }
  }
}

// perror comes before fclose and the discard, since either could change errno.
[[noreturn]] void ckt_write_failed(const std::string& path, FILE* f) {
  const std::string text = "flatr: Cannot write " + path;
  std::perror(text.c_str());
  std::fclose(f);
  flz_out_discard();
  std::exit(1);
}

void nam_put_int(int fd, int32_t v) {
  if (xptPutInt(fd, &v) != 0) flzError(-713);
}

void nam_put_name(int fd, const std::string& s) {
  if (xptPutName(fd, s.c_str()) != 0) flzError(-713);
}

// The open descriptor is not closed here; the process exit does that.
[[noreturn]] void nam_write_failed() {
  std::perror("Can't write nam data");
  flz_out_discard();
  std::exit(1);
}

}  // namespace

// Cuts the name at a "_REG" and turns the "@M...@O" groups after it into an index list. It returns
// nothing when no usable "_REG" exists.
std::optional<std::string> FLZ_MapFunc(const std::string& name) {
  size_t p = name.find("_REG");
  if (p == std::string::npos) return std::nullopt;
  const size_t last_slash = name.rfind('/');
  // In a name with slashes, only a "_REG" whose next slash is the last one counts, so it must lie
  // in the last but one path part. Earlier matches belong to instance names and are passed over.
  while (last_slash != std::string::npos && name.find('/', p) != last_slash) {
    p = name.find("_REG", p + 4);
    if (p == std::string::npos) return std::nullopt;
  }
  const std::string base = name.substr(0, p);
  if (p + 4 < name.size() && name[p + 4] == '/') return base;
  const size_t m = name.find("@M", p + 4);
  if (m == std::string::npos) return base;
  // For u1/q_REG@M3@O/DFF the base is u1/q and the result u1/q[3]; q_REG@M3@O@M1@O gives q[3,1].
  std::string out = base + "[";
  size_t start = m + 2;
  bool first = true;
  for (;;) {
    const size_t o = name.find("@O", start);
    if (o == std::string::npos) {
      // "@M" without a closing "@O": the index runs to the end of the name.
      if (first) out += name.substr(start);
      break;
    }
    if (!first) out += ",";
    out += name.substr(start, o - start);
    first = false;
    start = o + 2;
    // A following group may repeat the "@M" mark; it is stepped over so that it does not land in
    // the index text.
    if (name.compare(start, 2, "@M") == 0) start += 2;
    if (name.find("@O", start) == std::string::npos) break;
  }
  return out + "]";
}

void flzDumpNnm(FILE* nnm, flz_smodel* top, flz_counts* counts) {
  std::fputs("\n >>>>> Generating .nnm file ...\n", stderr);
  for (int n = 1; n <= counts->final_nets; ++n) {
    const flz_glob_net& g = glob_nets[static_cast<size_t>(n)];
    // The plain names GND and VCC count only where port_kind is 0, while the KYP supply tests
    // apply to ports as well. Other nets keep kind 0.
    int kind = 0;
    const bool internal = g.port_kind == 0;
    if ((internal && g.name == "GND") || xpt_netname_is_KYP_SUPPLY0(g.name.c_str()))
      kind = 8;
    else if ((internal && g.name == "VCC") || xpt_netname_is_KYP_SUPPLY1(g.name.c_str()))
      kind = 9;
    if (std::fprintf(nnm, "%5d\t%5d %5d %5d\t%s\n", n, g.drivers, g.fanouts, kind, g.name.c_str()) < 0)
      flzError(-713);
  }
  // The table must be sized before the walk, because element_names drops numbers that lie outside
  // it.
  elem_names.assign(static_cast<size_t>(glob_comps_index) + 1, std::string());
  // comp_counter holds the negated number of the last record, which is the top's: -7 starts the
  // walk at record 7.
  element_names(-counts->comp_counter, std::string(), nnm);
  for (int e = 1; e <= top->header.comps && e <= glob_comps_index; ++e)
    if (std::fprintf(nnm, "%5d  %s\n", e, elem_names[static_cast<size_t>(e)].c_str()) < 0) flzError(-713);
}

void flzDumpFlatMap(flz_smodel* top) {
  const std::string path = xpt_flatr_sysfile(modelname.c_str(), "fff");
  FILE* f = open_out(path, "w");
  std::fputs("\n >>>>> Generating .fff file ...\n", stderr);
  std::vector<std::pair<int32_t, std::string>> elems;
  for (int e = 1; e <= glob_comps_index; ++e)
    elems.emplace_back(flz_cword(glob_comps[static_cast<size_t>(e)], 1),
                       static_cast<size_t>(e) < elem_names.size() ? elem_names[static_cast<size_t>(e)] : "");
  physical_section(f, elems);
  port_section(f, top);
  check_close(f, path);
}

void flzDumpMap(flz_smodel* m, flz_counts*, flz_state*) {
  const std::string path = xpt_flatr_sysfile(m->name.c_str(), "fff");
  FILE* f = open_out(path, "w");
  std::fputs("\n >>>>> Generating .fff file ...\n", stderr);
  std::vector<std::pair<int32_t, std::string>> elems;
  for (size_t i = 0; i < m->comp_offsets.size() && i < m->comp_names.size(); ++i)
    elems.emplace_back(flz_word(flz_comp(m, i), 1), m->comp_names[i]);
  physical_section(f, elems);
  check_close(f, path);
}

void flzDumpTopMap(flz_smodel* top) {
  const std::string path = xpt_flatr_sysfile(modelname.c_str(), "fff");
  // Append mode keeps the physical section already in the file; "w" would truncate it.
  FILE* f = open_out(path, "a");
  port_section(f, top);
  check_close(f, path);
}

void flzDumpCkt(flz_smodel* top) {
  std::fputs("\n >>>>> Generating .ckt file ...\n", stderr);
  const std::string path = xpt_flatr_sysfile(modelname.c_str(), "ckt");
  FILE* f = open_out(path, "w");
  kyp_ckt_header h{};
  h.flags = top->header.flags;
  h.outputs = top->header.outputs;
  h.inputs = top->header.inputs;
  h.ports = top->header.total;
  h.elements = glob_comps_index;
  // The element byte total is not known yet, so the header goes out with 0 here and is written
  // again at the end.
  h.elem_size = 0;
  h.nets = top->header.nets;
  h.reserved = top->header.models;
  h.version = 4;
  if (xptfPutCktHeader(f, &h) != 0) ckt_write_failed(path, f);
  std::vector<kyp_ckt_port> ports;
  ports.reserve(top->ports.size());
  for (const flz_port_rec& p : top->ports) ports.push_back({p.port, p.net});
  if (xptfPutCktPorts(f, ports.data(), static_cast<int>(ports.size())) != 0) ckt_write_failed(path, f);
  int64_t bytes = 0;
  std::vector<int32_t> words;
  for (int e = 1; e <= glob_comps_index; ++e) {
    flz_glob_comp& c = glob_comps[static_cast<size_t>(e)];
    // The record's first word is its own byte size and is refreshed from c.size before the copy.
    flz_set_word(c.rec.data(), 0, c.size);
    const int n = c.size / 4;
    words.assign(static_cast<size_t>(n), 0);
    // Words beyond the stored bytes stay 0: a size of 52 with 44 stored bytes gives 11 copied
    // words and two zeros.
    for (int w = 0; w < n && static_cast<size_t>(w) * 4 + 4 <= c.rec.size(); ++w)
      words[static_cast<size_t>(w)] = flz_word(c.rec.data(), w);
    if (xptfPutWordArray(f, words.data(), n) != 0) ckt_write_failed(path, f);
    bytes += static_cast<int64_t>(n) * 4;
  }
  // The sum is kept in 64 bits so that this test can catch a total too large for the 32-bit header
  // field.
  if (bytes > INT32_MAX) ckt_write_failed(path, f);
  h.elem_size = static_cast<int32_t>(bytes);
  // The second header must have the same length as the first, or it would run into the port list.
  if (std::fseek(f, 0, SEEK_SET) != 0 || xptfPutCktHeader(f, &h) != 0) ckt_write_failed(path, f);
  check_close(f, path);
}

void flzCreateNamFile(flz_counts* counts) {
  std::fputs("\n >>>>> Generating .nam file ...\n", stderr);
  const std::string path = xpt_flatr_sysfile(modelname.c_str(), "nam");
  const std::string tmp = flz_out_temp(path);
  int fd = ::open(tmp.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0664);
  if (fd < 0) flzError(-702, path);
  if (::close(fd) != 0) flzError(-709, path);
  fd = ::open(tmp.c_str(), O_RDWR);
  if (fd < 0) flzError(-702, path);

  const int records = -counts->comp_counter;
  const kyp_nam_header head{0, counts->n_models, records};
  if (xptPutNamHeader(fd, &head) != 0) nam_write_failed();
  for (int i = 1; i <= counts->n_models; ++i) {
    const flz_nam_smodel& m = namsmodels[static_cast<size_t>(i)];
    nam_put_name(fd, m.name);
    const kyp_nam_model rec{0, m.ports, m.comps, m.nets};
    if (xptPutNamModel(fd, &rec) != 0) nam_write_failed();
    // The model record has announced these counts, so missing names are written as empty strings
    // to keep the entries after them in place. Port and net names start at 1, component names at
    // 0.
    for (int k = 1; k <= m.ports; ++k)
      nam_put_name(fd, static_cast<size_t>(k) < m.port_names.size() ? m.port_names[static_cast<size_t>(k)] : "");
    for (int k = 0; k < m.comps; ++k)
      nam_put_name(fd, static_cast<size_t>(k) < m.comp_names.size() ? m.comp_names[static_cast<size_t>(k)] : "");
    for (int k = 1; k <= m.nets; ++k)
      nam_put_name(fd, static_cast<size_t>(k) < m.net_names.size() ? m.net_names[static_cast<size_t>(k)] : "");
  }
  std::vector<NamCompPin> pins;
  for (int s = 1; s <= records; ++s) {
    const flz_nam_scomp& r = namscomps[static_cast<size_t>(s)];
    const flz_nam_smodel& m = namsmodels[static_cast<size_t>(r.model)];
    nam_put_int(fd, r.model);
    pins.assign(static_cast<size_t>(m.ports), NamCompPin{0, 0});
    // The pins are stored flat as pairs. With three ports, {1,7,2,9} becomes {1,7}, {2,9} and a
    // remaining {0,0}.
    for (size_t k = 0; k < pins.size() && 2 * k + 1 < r.pins.size(); ++k) pins[k] = {r.pins[2 * k], r.pins[2 * k + 1]};
    if (!pins.empty() && xptPutNamCompPins(fd, pins.data(), static_cast<int>(pins.size())) != 0) flzError(-713);
    // Missing numbers are padded with 0, so the record's length depends only on its model's
    // counts.
    for (int k = 0; k < m.comps; ++k)
      nam_put_int(fd, static_cast<size_t>(k) < r.comps.size() ? r.comps[static_cast<size_t>(k)] : 0);
    for (int k = 1; k <= m.nets; ++k)
      nam_put_int(fd, static_cast<size_t>(k) < r.nets.size() ? r.nets[static_cast<size_t>(k)] : 0);
  }
  if (::close(fd) != 0) flzError(-709, path);
}
