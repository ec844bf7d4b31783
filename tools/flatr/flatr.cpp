// flatr: turns the intermediate files of a top entity and of every entity it
// uses into one flat compiled circuit. This file holds the command line, the
// run order, the log and the banner; the stages live in the flatr library.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "tools/flatr/flz_expand.h"
#include "tools/flatr/flz_netnames.h"
#include "tools/flatr/flz_outfiles.h"
#include "tools/flatr/flz_outputs.h"
#include "tools/flatr/flz_wired.h"
#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_log.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_options.h"
#include "tools/flatr/flz_rlibs.h"
#include "tools/flatr/flz_state.h"

namespace {

int run(int argc, char** argv);

}  // namespace

// A design too large for the memory ends with the allocation fatal.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    flzError(-725, 0);
  } catch (const std::length_error&) {
    flzError(-725, 0);
  }
  return 1;
}

namespace {

int run(int argc, char** argv) {
  // Steps 1 and 2: environment, run records.
  xpt_init_xpt_env("FLATR", "Expand a Circuit", KYP_RELEASE_STRING,
                   "FLATR - creates a flattened KYP circuit from intermediate files.");
  flz_state* options = nullptr;
  flz_counts* counts = nullptr;
  flzInit(&options, &counts);

  // Step 3: options in command-line order.
  bool lib_given = false;
  flzScanOptions(argc, argv, options, &lib_given);

  // Steps 4 and 5.
  flzErrorCntManager(options->report_limit_mode, 0);
  if (optind >= argc) flzError(-1000);
  modelname = argv[optind];

  // Steps 6 to 8: log, banner, resource libraries.
  flz_log_open("flatr.log");
  const std::time_t now = std::time(nullptr);
  std::printf("KYP/%s\tCompiler %s %s %s", "FLATR", KYP_RELEASE_STRING, modelname.c_str(), std::ctime(&now));
  if (!lib_given) build_resource_libs(std::getenv("KYP_LIB_PATH"));

  // Step 9: load and expand the hierarchy.
  flz_smodel* top = flzLoad(modelname, counts, options);
  std::fputs("\n>>>>>>>>>> Expanding hierarchical modules ...\n", stderr);
  expand(top, counts, options);
  // Every input has been read: the log and the outputs must be none of them.
  {
    std::vector<std::string> outputs;
    for (const char* ext : {"ckt", "nnm", "nam", "fff"}) outputs.push_back(xpt_flatr_sysfile(modelname.c_str(), ext));
    flz_log_start(outputs);
  }

  // Steps 10 and 11: technology in the flags, flat tables.
  top->header.flags = static_cast<int16_t>((top->header.flags & ~3) | options->technology);
  flzFlattenTop(top, counts, options);

  // Step 12: flat totals; every output is written under a temporary name
  // and renamed into place with the others at the end.
  top->header.comps = counts->flat_elems;
  top->header.nets = counts->flat_nets;
  const std::string nnm_path = xpt_flatr_sysfile(modelname.c_str(), "nnm");
  FILE* nnm = std::fopen(flz_out_temp(nnm_path).c_str(), "w");
  if (!nnm) flzError(-724, nnm_path);

  // Steps 13 and 14: net names, wired nets, supply merging.
  if (options->split) {
    flzBuildGlobNetNames(nnm, -counts->comp_counter, top);
    dot_logic(counts, options, top);
    flzBuildGlobNetNames(nnm, -counts->comp_counter, top);
  }
  const std::vector<int> net_map = flzCollapseSources(top, counts);
  flzCheckCompType_ActiveStrength();

  // Steps 15 to 17: outputs.
  flzDumpNnm(nnm, top, counts);
  const bool flushed = std::fflush(nnm) == 0 && !std::ferror(nnm);
  if ((std::fclose(nnm) != 0) | !flushed) flzError(-709, nnm_path);
  if (options->flat_map) flzDumpFlatMap(top);
  if (options->hier_map) flzDumpTopMap(top);
  if (rejection_err == 0) flzDumpCkt(top);
  flzReMapCollapsedNets(counts, net_map);
  flzCreateNamFile(counts);
  if (!flz_out_commit()) flzError(-724, nnm_path);

  // Step 18: summary.
  flzError(-1300, counts->wired_gates);
  if (!flz_log_close()) flzError(-709, "flatr.log");
  // Rejected elements: no circuit was written, and an older one must not
  // stay beside the new name files.
  if (rejection_err != 0) {
    std::remove(xpt_flatr_sysfile(modelname.c_str(), "ckt").c_str());
    return FLZ_EXIT_REJECTED;
  }
  return 0;
}

}  // namespace
