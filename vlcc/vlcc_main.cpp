// The Verilog compiler's main sequence (see vlcc_main.h).
#include "vlcc/vlcc_main.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_connect.h"
#include "vlcc/vc_dict.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_hier.h"
#include "vlcc/vc_lex.h"
#include "vlcc/vc_library.h"
#include "vlcc/vc_options.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_sdf.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tranif.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

constexpr const char* kLogName = "vlcc.log";

// Memory set aside at start-up and given back when memory runs out, so that
// the abort message can still be formatted and written.
void* reserve = nullptr;

void reserve_for_out_of_memory() { reserve = std::malloc(std::size_t{1} << 20); }

// Abort 10 when an allocation fails anywhere. Failing again while the
// message is made ends the program with the bare message.
[[noreturn]] void out_of_memory() {
  static bool busy = false;
  if (busy) {
    static const char kBare[] = "KYP/VLCC ABORT: memory allocation failed\n";
    if (::write(2, kBare, sizeof kBare - 1) < 0) {
      // nothing more can be done
    }
    vc_unlink_output_temporaries();
    ::_exit(10);
  }
  busy = true;
  std::free(reserve);
  reserve = nullptr;
  vcabort(10, nbytes_vcmalloc);
}

// Step 6: reads every source file (kind-0 node) in command-line order.
void parse_sources() {
  for (mdo* node = sourceList; node; node = node->next) {
    if (node->kind != MDO_SOURCE) continue;
    current_ifile = node;
    current_input_file = mdo_path(node);
    vcmsg(SEV_INFORMATION, 0, current_input_file);
    yylineno = 1;
    // A folder, device or FIFO is no source: it reads as nothing or never
    // ends.
    if (!xpt_require_regular(current_input_file)) vcabort(3, current_input_file);
    std::FILE* in = std::fopen(current_input_file.c_str(), "r");
    if (!in) vcabort(3, current_input_file);
    vc_note_input(current_input_file);
    lexinit();
    vc_parse(in);
    if (std::fclose(in) != 0) vcabort(4, current_input_file);
  }
}

// dict_operate callbacks over topleveltab.
int capture_defparams_of(const char*, void* toplevel, void*) {
  capture_defparams(static_cast<vc_toplevel*>(toplevel));
  return 0;
}

// After a top level's files, when continuous assignments were ignored: one
// line counting the top's outputs that they left without a driver (the
// outputs float), and how to write a netlist without such assignments.
void report_ignored_assigns(vc_id* m, const char* name) {
  const int ignored = ignored_cont_assign_count();
  if (ignored == 0) return;
  const ckthead* ckt = module_of(m)->circuit;
  int outputs = 0, undriven = 0;
  for (xreflist* list : {ckt->output_nets, ckt->inout_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      const auto* n = static_cast<const xpnet*>(c->value);
      ++outputs;
      if (xpnet_driver_count(n) == 0 && n->sn && cont_assign_ignored_for(n->sn->owner)) ++undriven;
    }
  }
  vcmsg_emit(SEV_INFORMATION, 0,
             ">>>>>>>>>>>>>>>> " + std::to_string(ignored) + " continuous assignment" + (ignored == 1 ? "" : "s") +
                 " ignored (right side with operators): " + std::to_string(undriven) + " of the " +
                 std::to_string(outputs) + " outputs of `" + name +
                 "' without a driver; a Yosys netlist written with `write_verilog -noexpr' has none\n");
}

// The output step of one top level.
int output_top_level(const char* name, void* value, void*) {
  auto* top = static_cast<vc_toplevel*>(value);
  vc_id* m = top->module;
  reset_error_counts();
  if (!check_top_port_list(m->name, module_of(m)->ports)) {
    vcmsg(SEV_INFORMATION, 10, name);
    vcabort(15);
  }
  // The files are named after the top level: a name that is a path is
  // refused.
  if (std::strchr(name, '/')) vcabort(5, std::string(name) + ".ckt");
  vcmsg(SEV_INFORMATION, 19, name);
  setHasBidirGates(0);
  flatten_design(top);
  insert_resolution_functions(m);
  std::int32_t nets = assignNetNumbers(m);
  if (hasBidirGates()) {
    if (!std::getenv("KYP_ENABLE_TRANIF")) vcabort(18);
    iTranifToGate(m, nets, tranif_fanout_limit);
  }
  check_ckt_limits(m);
  if (get_hard_error_count() > 0) {
    vcmsg(SEV_INFORMATION, 10, name);
    vcabort(15);
  }
  // The files of the top level are written as one set (vc_outfiles.h):
  // renamed into place together once all of them were written.
  write_model_files(m);
  if (!sdf_file_name) {
    put_sdf(m, nullptr);
  } else if (!xpt_strcaseeq(sdf_file_name, "null")) {
    put_sdf(m, sdf_file_name);
  }
  vc_commit_outputs();
  vcmsg(SEV_INFORMATION, 20, name);
  report_ignored_assigns(m, name);
  return 0;
}

}  // namespace

int vlcc_main(int argc, char** argv) {
  // Exhausted memory, wherever it is met, is abort 10.
  reserve_for_out_of_memory();
  sf_set_exhausted_handler([](std::size_t) { out_of_memory(); });
  std::set_new_handler(out_of_memory);
  // 1. Identity, lists and dictionaries, scanner and gate tables.
  xpt_init_xpt_env(VLCC_PROG_ID, VLCC_TITLE, KYP_RELEASE_STRING, VLCC_DESCRIPTION);
  list_init();
  dict_init();
  init_scanner();
  init_gatetab();
  init_kypgatetab();

  // 2. Shared tables, the time unit, directive state, the global scope.
  udptab = makedict();
  moduletab = makedict();
  topleveltab = makedict();
  hierreftab = makedict();
  notfoundtab = makedict();
  timescale = 100.0;
  empty_list = makelist();
  incdirs = makelist();
  libext = makelist();
  init_compdirs();
  init_globalscope();

  // 3. The command line.
  vlcc_scan_options(argc, argv);

  // 4. Banner (standard error only: the log is not open yet).
  vcmsg(SEV_INFORMATION, 13, KYP_RELEASE_STRING, xpt_ctime(xpt_time()));

  // 5. The log, which must not be one of the inputs (opening it would empty
  // a source before it is read).
  if (vc_output_refused(kLogName)) vcabort(5, kLogName);
  log_file = std::fopen(kLogName, "w");
  if (!log_file) vcabort(5, kLogName);

  // 6. Parse the source files.
  parse_sources();

  // 7. Resolve masters from the sources.
  nerror_after_comp = get_hard_error_count();
  resolve_from_sources();

  // 8. Top levels.
  xreflist* worklist = makelist();
  int ntop = choose_top_levels(worklist);
  if (top_selected && ntop == 0) vcabort(11, top_name);
  if (ntop == 0) vcabort(nerror_after_comp > 0 ? 15 : 16);

  // 9. Masters from the libraries, then the instance classes.
  if (!resolve_from_libraries(worklist)) vcabort(13);
  classify_instances(worklist);

  // 10. Hierarchies free of modules parsed with errors. A syntax error that
  // no module or UDP could be charged with (between descriptions, or in a
  // header before the name) may have cost any module, the intended top
  // level included: the run fails as well.
  if (check_top_level_hierarchies() > 0 || vc_outer_syntax_errors > 0) vcabort(12);

  // 11. Instance trees.
  reset_error_counts();
  dict_operate(topleveltab, build_xpModInst_hierarchy, nullptr);

  // 12. Scalarisation and port-fault gates of every module to elaborate.
  for (xreflist* c = worklist->next; c != worklist; c = c->next) {
    auto* id = static_cast<vc_id*>(c->value);
    if (id->idclass != ID_MODULE) continue;
    scalarize_inst_pclist(id);
    build_scalar_net_and_assign_net_number(id);
    if (!no_port_gates_selected && (id->flags & MODFLAG_SUPPRESS_FAULTS) &&
        (id->flags & MODFLAG_ENABLE_PORTFAULTS)) {
      build_iports_fanout_and_insert_pfgates(id);
    }
  }
  nerror_postcompile = get_hard_error_count();
  if (nerror_postcompile != 0) vcabort(14);

  // 13. Per top level: nets of the instance tree, defparams, output files.
  dict_operate(topleveltab, alloc_toplevel_xpModInst_nets, nullptr);
  dict_operate(topleveltab, capture_defparams_of, nullptr);
  dict_operate(topleveltab, output_top_level, nullptr);

  // 14. The log, closed with its writes checked (abort 6 when cut short).
  close_log_file(kLogName);
  return 0;
}

}  // namespace vc
