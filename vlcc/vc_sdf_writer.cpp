// The SDF delay file writer (see vc_sdf.h).
#include "vlcc/vc_sdf.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_syscalls.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// Escaped names hold at most this many characters (plus the last escape).
constexpr std::size_t kEscapeLimit = 2048;
// A parameter whose value names itself, directly or through others, would
// be written forever; the writer stops following after this many steps.
constexpr int kMaxParameterDepth = 10000;

// Both tables are indexed by the distance from the first kind of their range, so their order must
// follow the expression kinds: 13 is the unary +, 14 the unary -, and 23 the binary +. A kind
// added inside a range needs an entry at the same place here.
const char* const kUnary[] = {"+", "-", "!", "~", "&", "~&", "|", "~|", "^", "~^"};
const char* const kBinary[] = {"+",  "-",  "*",  "/", "%",  "==", "!=", "===", "!==", "&&", "||",
                               "<",  "<=", ">",  ">=", "&", "|",  "^",  "~^",  "<<",  ">>"};

// The delay files written by this run, with the top level of each.
std::map<std::string, std::string>& written_files() {
  // Created on first use and never destroyed. It outlives each put_sdf call, which is how a later
  // top level learns that a name is taken.
  static auto* files = new std::map<std::string, std::string>();
  return *files;
}

// The test of detail matters because parameter_value reads the value through it; callers ask this
// first.
bool is_parameter(const vc_id* id) {
  return id && (id->idclass == ID_PARAMETER || id->idclass == ID_SPECPARAM) && id->detail;
}

const vc_expr* parameter_value(const vc_id* id) { return param_of(id)->value; }

void internal_error(const char* what) { vcmsg(SEV_SOURCE_ERROR, 14, what); }

// Writes an expression recursively. The factor f travels down through parameters and min:typ:max
// values, but operators, selects, concatenations and conditionals pass 1 to their parts. With f =
// 10, an integer 5 is written as 50, while 5 + a is written as (5 + a).
class ExprWriter {
 public:
  explicit ExprWriter(std::FILE* fp) : fp_(fp) {}

  void write(const vc_expr* e, std::int64_t f) {
    if (!e) return;
    switch (e->kind) {
      case EX_IDENT: {
        const vc_id* id = e->id();
        if (!id) return;
        if (is_parameter(id)) {
          // depth_ counts the parameters being followed at this moment, not all those seen, so
          // many parameters side by side do not add up. At the limit nothing is written for the
          // value.
          if (depth_ >= kMaxParameterDepth) return;
          ++depth_;
          // The factor goes along: a parameter worth 5 is written as 50 when f is 10.
          write(parameter_value(id), f);
          --depth_;
        } else {
          std::fputs(id->name, fp_);
        }
        return;
      }
      case EX_BITSELECT: {
        const auto* bs = static_cast<const vc_bitselect*>(e->a.p);
        if (!bs || !bs->id) return;
        std::fprintf(fp_, "%s[", bs->id->name);
        // An index is a position, not a time, so it is written with factor 1.
        write(bs->index, 1);
        std::fputs("]", fp_);
        return;
      }
      case EX_PARTSELECT: {
        const auto* ps = static_cast<const vc_partselect*>(e->a.p);
        if (!ps || !ps->id) return;
        std::fprintf(fp_, "%s[", ps->id->name);
        write(ps->left, 1);
        std::fputs(":", fp_);
        write(ps->right, 1);
        std::fputs("]", fp_);
        return;
      }
      case EX_CONCAT: {
        std::fputs(" { ", fp_);
        const xreflist* l = e->list();
        bool first = true;
        // The list is circular and its head carries no element, so the walk starts after the head
        // and stops on reaching it again. A null list leaves just the braces.
        for (const xreflist* c = l ? l->next : nullptr; c && c != l; c = c->next) {
          if (!first) std::fputs(" , ", fp_);
          first = false;
          write(static_cast<const vc_expr*>(c->value), 1);
        }
        std::fputs(" }", fp_);
        return;
      }
      // Each of the three values is scaled by itself: 1:2:3 with f = 10 gives 10:20:30.
      case EX_MINTYPMAX:
        write(e->op1(), f);
        std::fputs(":", fp_);
        write(e->op2(), f);
        std::fputs(":", fp_);
        write(e->op3(), f);
        return;
      case EX_BASEDNUM:
      case EX_STRING:
        if (e->text()) std::fputs(e->text(), fp_);
        return;
      case EX_INTEGER:
        // 64-bit product: a scaled delay is written as the number it is.
        std::fprintf(fp_, "%" PRId64, static_cast<std::int64_t>(e->a.i) * f);
        return;
      // Reals keep three decimals after scaling: 1.5 with f = 10 is written as 15.000.
      case EX_REAL: std::fprintf(fp_, "%.3f", e->a.r * static_cast<double>(f)); return;
      case EX_FUNCALL: {
        const auto* t = static_cast<const vc_saved_token*>(e->a.p);
        if (t && t->text) std::fputs(t->text, fp_);
        return;
      }
      case EX_COND:
        write(e->op1(), 1);
        std::fputs("?", fp_);
        write(e->op2(), 1);
        std::fputs(":", fp_);
        write(e->op3(), 1);
        return;
      default: break;
    }
    // These range tests rely on the operator kinds being contiguous. The operand is put in
    // parentheses, so the minus of a is written as -(a).
    if (e->kind >= EX_UPLUS && e->kind <= EX_RXNOR) {
      std::fprintf(fp_, "%s(", find_expr_symbol(e->kind));
      write(e->op1(), 1);
      std::fputs(")", fp_);
      return;
    }
    // The outer parentheses keep the grouping of the expression tree, so no operator precedence
    // has to be worked out.
    if (e->kind >= EX_ADD && e->kind <= EX_SHR) {
      std::fputs("(", fp_);
      write(e->op1(), 1);
      std::fprintf(fp_, " %s ", find_expr_symbol(e->kind));
      write(e->op2(), 1);
      std::fputs(")", fp_);
      return;
    }
    // Reached by kinds that no case and neither range covers.
    internal_error("SDF writer: Unsupported delay class found");
  }

 private:
  std::FILE* fp_;
  int depth_ = 0;
};

// One delay value of print_delval.
void print_value(std::FILE* fp, const vc_expr* e, std::int64_t f) {
  // Nothing is written for a missing value; print_delval still puts its parentheses around the
  // gap.
  if (!e) return;
  ExprWriter w(fp);
  // A single number stands for minimum, typical and maximum alike, so it is written three times: 5
  // with f = 10 becomes 50:50:50.
  auto three = [&] {
    w.write(e, f);
    std::fputs(":", fp);
    w.write(e, f);
    std::fputs(":", fp);
    w.write(e, f);
  };
  if (e->kind == EX_INTEGER || e->kind == EX_REAL) {
    three();
  } else if (e->kind == EX_IDENT && e->id()) {
    const vc_id* id = e->id();
    if (is_parameter(id)) {
      const vc_expr* v = parameter_value(id);
      // A parameter holding min:typ:max already writes three values; repeating it would give nine.
      if (v && v->kind == EX_MINTYPMAX) {
        w.write(e, f);
      } else {
        three();
      }
    } else {
      std::fputs(id->name, fp);
    }
  } else {
    w.write(e, f);
  }
}

// The IOPATH entry of one source and one destination.
void print_iopath(std::FILE* fp, const vc_expr* condition, std::int32_t edge, const vc_PT* source,
                  const vc_PT* destination, const vc_pathdelval* delays, std::int64_t f) {
  // A condition wraps the whole IOPATH entry in a COND entry, which the last line of the function
  // closes under the same test. The condition is no delay and is written with factor 1.
  if (condition) {
    std::fprintf(fp, "%s(COND  ", "          ");
    print_expr(fp, condition, 1);
    std::fputs("\n", fp);
  }
  std::fprintf(fp, "%s(IOPATH  ", "          ");
  // Edge 0 is posedge and 1 is negedge; the -1 passed for paths without an edge matches neither.
  // The edge encloses just the source, so its parenthesis closes before the destination is
  // written.
  if (edge == 0) std::fputs(" (posedge ", fp);
  if (edge == 1) std::fputs(" (negedge ", fp);
  print_pathID(fp, source);
  if (edge == 0 || edge == 1) std::fputs(") ", fp);
  print_pathID(fp, destination);
  print_delval(fp, delays, f);
  std::fputs(")\n", fp);
  if (condition) std::fprintf(fp, "%s)\n", "          ");
}

void print_decl(std::FILE* fp, const vc_path* path, const vc_expr* condition, std::int32_t edge,
                const vc_pathdelval* delays, std::int64_t f) {
  if (!path || !path->ends) return;
  // The path kind says what the two end pointers are: single terminals for 0, lists of terminals
  // for 1. It has to be tested before either cast.
  if (path->kind == 0) {
    print_iopath(fp, condition, edge, static_cast<const vc_PT*>(path->ends->source),
                 static_cast<const vc_PT*>(path->ends->destination), delays, f);
    return;
  }
  if (path->kind != 1) {
    internal_error("SDF writer found invalid path type in path");
    return;
  }
  const auto* sources = static_cast<const xreflist*>(path->ends->source);
  const auto* destinations = static_cast<const xreflist*>(path->ends->destination);
  if (!sources || !destinations) return;
  // Each source is paired with each destination, so 2 sources and 3 destinations give 6 entries,
  // all with the same delays.
  for (const xreflist* s = sources->next; s != sources; s = s->next) {
    for (const xreflist* d = destinations->next; d != destinations; d = d->next) {
      print_iopath(fp, condition, edge, static_cast<const vc_PT*>(s->value),
                   static_cast<const vc_PT*>(d->value), delays, f);
    }
  }
}

// A specify block can exist without any path declaration. This test keeps put_sdf from writing an
// empty cell for such a module.
bool has_paths(const vc_specblock* sb) {
  return sb && ((sb->paths && !list_isempty(sb->paths)) ||
                (sb->ls_paths && !list_isempty(sb->ls_paths)) ||
                (sb->es_paths && !list_isempty(sb->es_paths)));
}

// The name of the delay file of top level `model`: the -sdf_file name
// unless an earlier top level of the run wrote it; then the name with the
// model's name before its extension.
std::string file_name_for(const char* model, const char* requested) {
  // The default name does not consult the earlier files, since it is already built from the model.
  if (!requested) return std::string(model) + ".sdf";
  const std::string name = requested;
  const auto earlier = written_files().find(name);
  if (earlier == written_files().end()) return name;
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = name.rfind('.');
  // A dot counts as the start of an extension only after the first character of the last path
  // component. For model b, out/top.sdf becomes out/top_b.sdf, while dir.d/top has no extension
  // and becomes dir.d/top_b.
  if (dot == std::string::npos || dot <= base) dot = name.size();
  const std::string other = name.substr(0, dot) + "_" + model + name.substr(dot);
  vcmsg(SEV_WARNING, 10, name, earlier->second, model, other);
  return other;
}

}  // namespace

const char* find_expr_symbol(std::int32_t kind) {
  if (kind >= EX_UPLUS && kind <= EX_RXNOR) return kUnary[kind - EX_UPLUS];
  if (kind >= EX_ADD && kind <= EX_SHR) return kBinary[kind - EX_ADD];
  return " ";
}

std::string make_sdf_escape_name(const char* name) {
  std::string out;
  if (!name) return out;
  for (const char* p = name; *p; ++p) {
    // std::isalnum is undefined for negative values other than EOF, which a plain char may hold,
    // hence the unsigned copy.
    const auto c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '[' && c != ']') out += '\\';
    out += static_cast<char>(c);
    // Tested after the character has been added, so a backslash is never separated from what it
    // escapes. That is how the result can reach 2049 characters.
    if (out.size() >= kEscapeLimit) break;
  }
  return out;
}

void print_expr(std::FILE* fp, const vc_expr* e, std::int64_t multiplier) {
  ExprWriter(fp).write(e, multiplier);
}

void print_pathID(std::FILE* fp, const vc_PT* pt) {
  // A missing terminal writes nothing, not even the trailing blank.
  if (!pt || !pt->value) return;
  switch (pt->kind) {
    case 0:
      std::fprintf(fp, "%s ", make_sdf_escape_name(static_cast<const vc_id*>(pt->value)->name).c_str());
      return;
    case 1: {
      const auto* bs = static_cast<const vc_bitselect*>(pt->value);
      // Only the name is escaped. The brackets of the select are written separately, and the index
      // goes through print_expr with factor 1.
      std::fputs(make_sdf_escape_name(bs->id ? bs->id->name : "").c_str(), fp);
      std::fputs("[", fp);
      print_expr(fp, bs->index, 1);
      std::fputs("] ", fp);
      return;
    }
    case 2: {
      const auto* ps = static_cast<const vc_partselect*>(pt->value);
      std::fputs(make_sdf_escape_name(ps->id ? ps->id->name : "").c_str(), fp);
      std::fputs("[", fp);
      print_expr(fp, ps->left, 1);
      std::fputs(":", fp);
      print_expr(fp, ps->right, 1);
      std::fputs("] ", fp);
      return;
    }
    default: internal_error("SDF writer found invalid path terminal type"); return;
  }
}

void print_delval(std::FILE* fp, const vc_pathdelval* d, std::int64_t f) {
  if (!d) return;
  // The transitions in their written order, as cells [from][to] over 0, 1,
  // x, z.
  static constexpr int kCells[12][2] = {{0, 1}, {1, 0}, {0, 3}, {3, 1}, {1, 3}, {3, 0},
                                        {0, 2}, {2, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 2}};
  // count is capped at the 12 transitions of kCells. With count 2, delay[0][1] and delay[1][0] are
  // written, the rise and the fall; a third value comes from delay[0][3].
  const int n = d->count > 12 ? 12 : d->count;
  for (int i = 0; i < n; ++i) {
    std::fputs(" (", fp);
    print_value(fp, d->delay[kCells[i][0]][kCells[i][1]], f);
    std::fputs(") ", fp);
  }
}

// kind tells which record type the list elements are cast to, so it must match the list passed.
// The three types share print_decl; the missing parts are filled with a null condition and edge
// -1.
void print_pathdelay(std::FILE* fp, xreflist* paths, int kind, std::int64_t f) {
  if (!paths) return;
  for (xreflist* c = paths->next; c != paths; c = c->next) {
    switch (kind) {
      case 1: {
        const auto* p = static_cast<const vc_pathdecl*>(c->value);
        if (p) print_decl(fp, p->path, nullptr, -1, p->delays, f);
        break;
      }
      case 2: {
        const auto* p = static_cast<const vc_ls_pathdecl*>(c->value);
        if (p) print_decl(fp, p->path, p->condition, -1, p->delays, f);
        break;
      }
      case 3: {
        const auto* p = static_cast<const vc_es_pathdecl*>(c->value);
        if (p) print_decl(fp, p->path, p->condition, p->edge, p->delays, f);
        break;
      }
      default: return;
    }
  }
}

void put_sdf(vc_id* module, const char* requested) {
  ckthead* ckt = module_of(module)->circuit;
  // Without a circuit there are no instances to describe, and no file is opened.
  if (!ckt) return;
  xreflist* insts = ckt->module_instances;
  // 1. Nothing to write without a specify block; the file's time unit is
  // the smallest unit of the design.
  bool any = false;
  // Starts from the unit of the top module and takes the minimum over the modules of all
  // instances, with or without a specify block. No module's unit is therefore below it, and the
  // ratios computed for the cells are at least 1.
  double unit = get_module_timescale(module);
  for (xreflist* c = insts->next; c != insts; c = c->next) {
    vc_id* m = xpmodinst_module(static_cast<xpModInst*>(c->value));
    if (!m) continue;
    if (module_of(m)->specblock) any = true;
    unit = std::min(unit, get_module_timescale(m));
  }
  // Returns before the name is chosen, so a design without specify blocks neither creates a file
  // nor claims a name.
  if (!any) return;

  // 2.
  const std::string name = file_name_for(module->name, requested);
  vc_outfile* out = vc_open_output(name);
  // Recorded after file_name_for has run; done earlier, this top level would find its own entry
  // and take the name for used.
  written_files()[name] = module->name;
  std::FILE* fp = out->fp;

  // 3. The header.
  std::string date = xpt_ctime(xpt_time());
  while (!date.empty() && date.back() == '\n') date.pop_back();
  std::fputs(" (DELAYFILE\n", fp);
  std::fprintf(fp, "    (DESIGN\t \"%s\")\n", module->name);
  std::fprintf(fp, "    (DATE\t \"%s\")\n", date.c_str());
  std::fputs("    (VENDOR\t \"Zoltwerk\")\n", fp);
  std::fputs("    (PROGRAM\t \"vlcc\")\n", fp);
  std::fprintf(fp, "    (VERSION\t \"%d\")\n", 4);
  // The dot is also one of the characters make_sdf_escape_name leaves alone, so the separators of
  // an instance path stay readable as dividers.
  std::fputs("    (DIVIDER\t .)\n", fp);
  std::fputs("    (VOLTAGE\t )\n", fp);
  std::fputs("    (PROCESS\t \"unk\")\n", fp);
  std::fputs("    (TEMPERATURE\t )\n", fp);
  if (unit >= 1.0) {
    std::fprintf(fp, "    (TIMESCALE\t %" PRId64 " ps)\n", static_cast<std::int64_t>(unit));
  } else {
    // Below one picosecond the unit is written in femtoseconds: a truncated
    // "0 ps" would scale every delay of the file to nothing.
    const std::int64_t fs = std::max<std::int64_t>(1, std::llround(unit * 1000.0));
    // The value is rounded, not truncated, and is at least 1: a unit of 0.1 ps is written as 100
    // fs.
    std::fprintf(fp, "    (TIMESCALE\t %" PRId64 " fs)\n", fs);
  }

  // 4. One cell per instance of a module with path delays.
  for (xreflist* c = insts->next; c != insts; c = c->next) {
    auto* m = static_cast<xpModInst*>(c->value);
    vc_id* mid = xpmodinst_module(m);
    if (!mid) continue;
    const vc_specblock* sb = module_of(mid)->specblock;
    if (!has_paths(sb)) continue;
    // The module's multiplier; the division is rounded up by a hair so that
    // a quotient such as 100 / 0.1 does not truncate to one less.
    const double ratio = get_module_timescale(mid) / unit;
    // Converts delays from the module's unit to the file's. With a module unit of 1000 ps and a
    // file unit of 10 ps, f is 100 and a delay of 5 is written as 500.
    const auto f = static_cast<std::int64_t>(std::floor(ratio * (1.0 + 1e-12)));
    std::fprintf(fp, "    (CELL  (CELLTYPE  \"%s\")\n", mid->name);
    // An instance without a parent is the top one; it has no path to name and is written as an
    // asterisk.
    if (m->parent) {
      std::fprintf(fp, "       (INSTANCE %s)\n", make_sdf_escape_name(xpmodinst_name(m)).c_str());
    } else {
      std::fputs("       (INSTANCE *)\n", fp);
    }
    std::fputs("       (DELAY\n", fp);
    std::fprintf(fp, "%s(ABSOLUTE\n", "        ");
    // The kinds 1, 2 and 3 must stay with these lists, because print_pathdelay casts the elements
    // by kind.
    print_pathdelay(fp, sb->paths, 1, f);
    print_pathdelay(fp, sb->ls_paths, 2, f);
    print_pathdelay(fp, sb->es_paths, 3, f);
    std::fprintf(fp, "%s)\n", "        ");
    std::fputs("       )\n", fp);
    std::fputs("    )\n", fp);
  }

  // 5.
  std::fputs(" )\n", fp);
  // The stream keeps its error indicator once a write has failed, so this one test covers the
  // fprintf and fputs calls above. It has to come before the file is closed.
  vc_output_check(out, !std::ferror(fp));
  vc_close_output(out);
}

}  // namespace vc
