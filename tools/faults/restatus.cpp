// restatus: gives every fault of a fault list whose status is one of a set
// of source statuses a new target status (or removes it: target DELETE).
// The records keep their order, weights and texts. No circuit is read.
#include <cstdio>
#include <string>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_util.h"
#include "tools/faults/flt_records.h"
#include "tools/faults/fltstat.h"
#include "tools/faults/tool_files.h"

namespace {

[[noreturn]] void fail(const std::string& text, int status) {
  std::fprintf(stderr, "****error: %s\n", text.c_str());
  std::exit(status);
}

// The status map: entry s is the status that s becomes (FLT_NO_STATUS:
// the record is removed).
struct StatusMap {
  int to[XPT_FLT_STATUS_COUNT];
};

void init_fltstat_map(StatusMap* map) {
  for (int s = 0; s < XPT_FLT_STATUS_COUNT; ++s) map->to[s] = s;
}

// Sets every source status of the list to the target; false (with the
// unknown name in *bad) for a name that is not a status.
bool build_fltstat_map(StatusMap* map, const xpt_arg_list* sources, int target) {
  for (const xpt_arg_list* s = sources; s; s = s->next) {
    const int code = lookup_fault_status(s->value);
    if (code < 0) return false;
    map->to[code] = target;
  }
  return true;
}

int xlate_fltstat(const StatusMap& map, int status) { return map.to[status]; }

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("RESTATUS", "Fault Management", KYP_RELEASE_STRING,
                   "RESTATUS - changes the status of faults in a fault list file.");
  xpt_arg_list* sources = nullptr;
  char* target = nullptr;
  char* input = nullptr;
  char* output = nullptr;
  int s_given = 0, s_set = 0, t_given = 0, t_set = 0, f_given = 0, f_set = 0, o_given = 0, o_set = 0;
  xpt_init_arg("-s",
               "Specifies one or more fault status types to be changed.\n"
               "               This is required. Valid fault status types are UNDETECTED, DETECTED,\n"
               "               UNDETECTABLE, PROBABLE, ATG_GAVE_UP, HYPERACTIVE, SUSPENDED, ATG_WONT\n"
               "               OSCILLATES, UNEXPECTED, IGNORE, UND, DET, UNBL, PROB, AGU, HYPER, SUSP,\n"
               "               WONT, OSC, UNEX, IGN.\n"
               "               The fault status type names are case insensitive.",
               "Specifies fault status to be changed", XPT_ARG_STRING_LIST, &s_given, &s_set, nullptr, nullptr,
               &sources);
  xpt_init_arg("-t",
               "Specifies one and only one target fault status. This is required.\n"
               "               A target status of DELETE will remove the selected faults from the fault list.",
               "Specifies the target fault status", XPT_ARG_STRING, &t_given, &t_set, &target, nullptr, nullptr);
  xpt_init_arg("-f",
               "Specifies input fault file. Faults in the input file with status\n"
               "               specified by the -s switch will be changed to the status specified\n"
               "               by the -t switch. This is required.",
               "Specifies input fault file", XPT_ARG_STRING, &f_given, &f_set, &input, nullptr, nullptr);
  xpt_init_arg("-o",
               "Specifies output fault file. In the absence of this option,\n"
               "               the input fault file is updated.",
               "Specifies output fault file", XPT_ARG_OPT_STRING, &o_given, &o_set, &output, nullptr, nullptr);
  xpt_get_args(argc, argv);

  if (!s_given || !sources) fail("source fault status not specified", 3);
  if (!t_set || !target) fail("target fault status not specified", 3);
  // DELETE, offered by the help of -t, removes the selected faults.
  int target_code = lookup_fault_status(target);
  if (target_code < 0 && xpt_strcaseeq(target, "DELETE")) target_code = FLT_NO_STATUS;
  if (target_code < 0) fail("illegal target fault status", 3);
  StatusMap map;
  init_fltstat_map(&map);
  if (!build_fltstat_map(&map, sources, target_code)) fail("illegal source fault status", 3);

  if (!f_set || !input) fail("input fault file not specified", 3);
  const std::string input_path = find_input(input, ".flt", "RESTATUS");
  std::FILE* in = input_path.empty() ? nullptr : std::fopen(input_path.c_str(), "r");
  if (!in) fail(std::string("Cannot open input file ") + input, 3);
  const std::string output_name = o_set && output && *output ? output : input;

  xpt_set_ckt_stamp(-1, 0, 0);
  const int declared = xpt_read_flt_header(in, nullptr);
  FltRecords all;
  if (declared < 1 || !read_flt_records(in, declared, &all)) {
    std::fprintf(stderr, "error in file %s at line %d\n", input, xpt_fault_file_line);
    return 4;
  }
  std::fclose(in);

  std::vector<int> kept;
  kept.reserve(all.recs.size());
  for (size_t i = 0; i < all.recs.size(); ++i) {
    xpt_flt_rec& r = all.recs[i];
    const int to = xlate_fltstat(map, r.status);
    if (to == FLT_NO_STATUS) continue;
    r.status = static_cast<uint8_t>(to);
    kept.push_back(static_cast<int>(i));
  }

  // Written beside the target and renamed into place: a failed write leaves
  // the input as it was.
  xpt_outset set;
  std::FILE* out = set.open(output_name);
  if (!out) fail("Cannot open output fault file " + output_name, 3);
  xpt_put_flt_topline(out, argc, argv);
  xpt_put_flt_header(out, count_written(all, &kept));
  if (!write_flt_records(out, all, &kept) || !set.commit())
    fail("Cannot write output fault file " + output_name, 3);
  return 0;
}
