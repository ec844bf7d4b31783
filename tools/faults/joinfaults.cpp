// joinfaults: merges fault lists of one circuit into one, each fault taking
// the status the merge table ranks highest; can leave out faults of given
// statuses. The records are laid into the circuit's per-pin fault table, so
// the output is in circuit order whatever the order of the inputs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "tools/faults/fault_table.h"
#include "tools/faults/fltstat.h"
#include "tools/faults/tool_files.h"

namespace {

// Weight mismatches reported before the warnings stop.
constexpr int k_weight_warnings = 10;
constexpr const char* k_weight_warning = "Joinfaults: warning: fault weight mismatch higher value will be used\n";

struct Merger {
  FaultTable table;
  MergeTable merge{};
  bool keep_lower_wt = false;
  int weight_mismatches = 0;
};

void usage(const char* prog) {
  std::fprintf(stderr, "%s: <model> [-h] [-d <fault status>] [-o <output file>] list_of_files\n", prog);
  std::fputs("\t-h:\tPrint command line synopsis and exit.\n", stderr);
  std::fputs("\t-d:\tCompress <fault status> out of output file. Can be used multiple times.\n", stderr);
  std::fputs("\t-lw:\tKeep lower weight, the default is to keep the higher weight.\n", stderr);
  std::fputs("\t-o:\tWrite merged output to this file; if absent then\n", stderr);
  std::fputs("\t\tthe output file is the first file in list_of_files.\n", stderr);
  std::fputs("\tList_of_files: all fault files in the list are merged.  All\n", stderr);
  std::fputs("\t\tof the files must have been built from the same <model>.ckt file.\n", stderr);
  std::fputs("\n\tNOTE: The first argument must be <model> name.\n\t      No options are permitted after list of files.\n",
             stderr);
}

// Merges one record into its entry.
void merge_record(Merger* m, FaultEntry* f, xpt_flt_rec* rec) {
  const int before = f->status;
  f->status = static_cast<uint8_t>(m->merge[rec->status][before]);
  if (f->weight == 0) {
    f->weight = rec->weight;
  } else if (f->weight != rec->weight) {
    if (m->keep_lower_wt) {
      if (rec->weight < f->weight) f->weight = rec->weight;
    } else {
      if (rec->weight > f->weight) f->weight = rec->weight;
      ++m->weight_mismatches;
      if (m->weight_mismatches < k_weight_warnings) {
        std::fputs(k_weight_warning, stderr);
      } else if (m->weight_mismatches == k_weight_warnings) {
        std::fprintf(stderr, "%s ....... More weight mismatch warnings will not be printed \n", k_weight_warning);
      }
    }
  }
  // The text goes with the record that changed the status.
  if (rec->status != before) {
    FaultTable::set_text(f, rec->text);
  } else {
    sf_free(rec->text);
  }
  rec->text = nullptr;
}

// Merges one fault list; 0, or 1 after an error (the records merged so far stay).
int merge_one_file(Merger* m, std::FILE* in, std::FILE* out, const std::string& name) {
  const bool ok = read_fault_list(&m->table, in, out, name, "Joinfaults", 618,
                                  [m](FaultEntry* f, xpt_flt_rec* rec) { merge_record(m, f, rec); });
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("JOINFAULTS", "Fault List Merger", KYP_RELEASE_STRING,
                   "JOINFAULTS - merges two or more fault list files into a single fault list file.");
  if (!xpt_getenv("KYP_NOBANNER")) std::fprintf(stderr, "KYP/JOINFAULTS -- %s\n", KYP_RELEASE_STRING);

  // The model comes first; a first word beginning with "-" leaves the
  // program's own name in its place.
  std::string model = argv[0];
  int i = 1;
  if (argc > 1 && argv[1][0] != '-') model = argv[i++];
  Merger m;
  bool drop[FLT_MERGE_SIZE] = {};
  bool had_errors = false;
  std::string output;
  bool output_given = false;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* word = argv[i];
    switch (word[1]) {
      case 'd':
        if (i + 1 < argc) {
          const int code = lookup_fault_status(argv[++i]);
          if (code < 0) {
            std::string upper = argv[i];
            xpt_str_toupper(upper.data());
            std::fprintf(stderr, "Unknown fault status: %s\n", upper.c_str());
            had_errors = true;
          } else {
            drop[code] = true;
          }
        }
        break;
      case 'l': m.keep_lower_wt = true; break;
      case 'o':
        if (i + 1 < argc) {
          output = argv[++i];
          output_given = true;
        }
        break;
      case 'h': usage(argv[0]); return 0;
      default:
        std::fprintf(stderr, "Unkown option: %s\n", word);
        usage(argv[0]);
        return 1;
    }
  }
  std::vector<std::string> files(argv + i, argv + argc);
  if (files.empty()) {
    std::fputs("File name required:\n", stderr);
    usage(argv[0]);
    return 1;
  }
  if (!output_given) output = files.front();
  // The file read for each name ("" when there is none to read); an output
  // that is one of them, by name or as the same file, is an update of it.
  std::vector<std::string> paths;
  bool update_mode = false;
  for (const std::string& f : files) {
    paths.push_back(find_input(f, ".flt", "joinfaults"));
    update_mode = update_mode || f == output || xpt_same_file(output, paths.back());
  }

  const std::string ckt_path = find_input(model, ".ckt", "joinfaults");
  if (refuse_output_over_input(output, {ckt_path}, "joinfaults")) return 1;
  const int fd = ckt_path.empty() ? -1 : ::open(ckt_path.c_str(), O_RDONLY);
  std::FILE* ckt = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!ckt) {
    std::fprintf(stderr, "Can not open %s.ckt file \n", model.c_str());
    return 1;
  }
  xpt_set_ckt_stamp(fd, 0, 1);
  int32_t version = 0;
  switch (m.table.load(ckt, xpt_dup_strip_sysfile(model.c_str(), "ckt"), &version)) {
    case FaultTable::Load::kOk: break;
    case FaultTable::Load::kHeaderUnreadable:
      xpt_err(stderr, XPT_ERROR, 36017, "I/O error reading .ckt file.\n");
      return 1;
    case FaultTable::Load::kBadVersion:
      std::fputs("joinfaults: CKT file did not expand correctly or is the wrong version.\n", stderr);
      std::fprintf(stderr, "VER: %d\n", version);
      return 1;
    case FaultTable::Load::kElementUnreadable:
      std::fputs("error reading .ckt file\n", stderr);
      return 1;
  }
  std::fclose(ckt);

  // A separate output is started now, so that the inputs' history lines
  // are copied into it; it replaces its target only once complete.
  xpt_outset set;
  std::FILE* out = nullptr;
  if (!update_mode) {
    out = set.open(output);
    if (!out) {
      std::fprintf(stderr, "Can not open output file %s\n", output.c_str());
      return 1;
    }
    xpt_put_flt_topline(out, argc, argv);
  }
  init_merge_table(m.merge);

  for (size_t k = 0; k < files.size(); ++k) {
    const std::string& name = files[k];
    std::FILE* in = paths[k].empty() ? nullptr : std::fopen(paths[k].c_str(), "r");
    if (!in) {
      std::fprintf(stderr, "Warning: can not open .flt file %s, skipping\n", name.c_str());
      had_errors = true;
      continue;
    }
    if (merge_one_file(&m, in, out, name) != 0) {
      std::fprintf(stderr, "Warning: .flt file %s had errors\n", name.c_str());
      had_errors = true;
    }
    if (std::fclose(in) != 0) {
      std::fprintf(stderr, "Close for %s failed. Aborting.\n", name.c_str());
      return 16;
    }
  }

  for (int32_t e = 1; e <= m.table.num_comps(); ++e)
    for (int32_t p = 1;; ++p) {
      FaultEntry* first = m.table.entry(e, p, 0);
      if (!first) break;
      for (int t = 0; t < 4; ++t) {
        FaultEntry* f = first + t;
        if (drop[f->status]) f->weight = 0;
      }
    }
  return write_fault_output(m.table, &set, out, update_mode, had_errors, output, "JOINFAULTS", argc, argv);
}
