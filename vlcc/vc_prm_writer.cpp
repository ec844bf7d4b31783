// The user-defined primitive library <model>.prm (see vc_writers.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xptio.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

// Code of a level symbol as the `from` or `to` of an edge: 0 for 0, 1 for
// 1, 2 for x, 3 for ?, 4 for b; -1 for anything else.
int edge_level(std::uint8_t c) {
  // Upper-case X and B count like the lower-case letters. The -1 for anything else makes
  // udpsym2char fall back to code 8 before it indexes kEdges, so only 0 to 4 reach the table.
  switch (c) {
    case '0': return 0;
    case '1': return 1;
    case 'x': case 'X': return 2;
    case '?': return 3;
    case 'b': case 'B': return 4;
    default: return -1;
  }
}

// Codes of the edges (v w), rows v and columns w over 0, 1, x, ?, b.
constexpr unsigned char kEdges[5][5] = {
    {8, 9, 14, 15, 9},
    {10, 8, 16, 17, 10},
    {18, 19, 8, 20, 20},
    {21, 22, 23, 24, 8},
    {10, 9, 23, 8, 8},
};

// The file the current primitive is written to (for write checks).
vc_outfile* current_out = nullptr;

// put_prm sets current_out around its writes. While it is null the result is dropped, so put_udp
// called on its own writes without this check.
void check(bool ok) {
  if (current_out) vc_output_check(current_out, ok);
}

}  // namespace

// A symbol whose sym is 0 is an edge pair held in from and to; any other symbol is coded by its
// letter. The pair (01) looks up kEdges[0][1], which is 9, the same code as r; (10) gives 10, the
// same as f. A null or unknown symbol gives 8.
unsigned char udpsym2char(const vc_udpsymbol* sym) {
  if (!sym) return 8;
  switch (sym->sym) {
    case 0: {
      const int v = edge_level(sym->from);
      const int w = edge_level(sym->to);
      return v < 0 || w < 0 ? 8 : kEdges[v][w];
    }
    case '0': return 2;
    case '1': return 3;
    case 'x': case 'X': return 4;
    case 'b': case 'B': return 6;
    case '?': return 7;
    case 'r': case 'R': return 9;
    case 'f': case 'F': return 10;
    case 'p': case 'P': return 11;
    case 'n': case 'N': return 12;
    case '*': return 13;
    default: return 8;
  }
}

// Levels get the codes udpsym2char uses for 0, 1 and x: 2, 3 and 4. A based number counts only
// when its text is exactly one character long, a plain integer only when it is 0 or 1. Everything
// else, null included, reports source error 19 and gives 0.
int get_udp_init_val(const vc_expr* value) {
  if (value && value->kind == EX_BASEDNUM && value->text() && value->text()[0] &&
      !value->text()[1]) {
    switch (value->text()[0]) {
      case '0': return 2;
      case '1': return 3;
      case 'x': case 'X': return 4;
      default: break;
    }
  }
  if (value && value->kind == EX_INTEGER) {
    if (value->a.i == 0) return 2;
    if (value->a.i == 1) return 3;
  }
  vcmsg(SEV_SOURCE_ERROR, 19);
  return 0;
}

int get_udp_default_val() { return 1; }

void put_udp(vc_id* udp_id, std::FILE* fp) {
  vc_udp* u = udp_of(udp_id);
  const bool combinational = u->reg == nullptr;
  kyp_udp_header h{};
  h.inputs = u->input_count;
  h.kind = combinational ? 1 : 0;
  h.init_value = combinational ? 1 : udp_reg_init(u->reg);
  h.rows = u->table ? list_element_count(u->table) : 0;
  // Fields per table row: the inputs plus the output, and one more for the current state when
  // there is a reg. Two inputs give 3 fields without a reg and 4 with one.
  h.width = u->input_count + (combinational ? 1 : 2);
  check(xptfPutUdpHeader(fp, &h) == 0);
  check(xptfPutName(fp, udp_id->name) == 0);
  check(xptfPutName(fp, u->output ? u->output->name : "") == 0);
  // The input terminals: every terminal after the first (the output).
  if (u->terminals && !list_isempty(u->terminals)) {
    // next is the output, so the walk starts one later. With a single terminal, next->next is
    // already the list head and no name is written.
    for (xreflist* c = u->terminals->next->next; c != u->terminals; c = c->next) {
      check(xptfPutName(fp, static_cast<vc_id*>(c->value)->name) == 0);
    }
  }
  if (!u->table) return;
  std::vector<unsigned char> row;
  int index = 0;
  for (xreflist* r = u->table->next; r != u->table; r = r->next, ++index) {
    auto* symbols = static_cast<xreflist*>(r->value);
    row.clear();
    for (xreflist* s = symbols->next; s != symbols; s = s->next) {
      row.push_back(udpsym2char(static_cast<vc_udpsymbol*>(s->value)));
    }
    // The header has already announced h.width fields per row, so a row of another length ends the
    // run instead of being written.
    if (static_cast<int>(row.size()) != h.width) {
      for (std::FILE* out : {stderr, log_file}) {
        if (out) std::fprintf(out, "Expected %d udp fields on row %d, got %d\n", h.width, index,
                              static_cast<int>(row.size()));
      }
      std::exit(1);
    }
    check(xptfPutUDPdata(fp, row.data(), h.width) == 0);
  }
}

void put_prm(const char* model, vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  vc_outfile* out = vc_open_output(std::string(model) + ".prm");
  std::int32_t next_type = 4097;
  // Numbers each distinct primitive in order of first use: instances of A, B, A give A 4097 and B
  // 4098. The dictionary entry is what makes the second A be skipped. This must run before the
  // file header, which holds the length of ckt->udps.
  for (xreflist* c = ckt->udp_instances->next; c != ckt->udp_instances; c = c->next) {
    vc_id* udp = static_cast<xpInst*>(c->value)->udp;
    if (!udp || dict_get(udp->name, ckt->primitive_names)) continue;
    udp_of(udp)->type_number = next_type++;
    list_append(udp, ckt->udps);
    dict_insert(udp->name, ckt->primitive_names, udp);
  }
  current_out = out;
  kyp_udp_file_header fh{0, 1, list_element_count(ckt->udps)};
  check(xptfPutUdpFileHeader(out->fp, &fh) == 0);
  for (xreflist* c = ckt->udps->next; c != ckt->udps; c = c->next) {
    put_udp(static_cast<vc_id*>(c->value), out->fp);
  }
  // Cleared before the close so that check cannot reach a file that is already closed.
  current_out = nullptr;
  vc_close_output(out);
}

}  // namespace vc
