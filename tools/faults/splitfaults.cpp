// splitfaults: divides one fault list into several (-m, -n, -p) or draws a
// random sample from it (-%). Records are copied unchanged; only their
// grouping into files changes. The random draws use the base library's
// generator, so a seed gives the same files on every platform.
#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_util.h"
#include "tools/faults/flt_records.h"
#include "tools/faults/tool_files.h"

namespace {

const char* g_prog = "splitfaults";

void usage() {
  const char* p = g_prog;
  std::fprintf(stderr, "%s -h\n", p);
  std::fprintf(stderr, "%s -%% <frac> <seed> <infile> <outfile>\n", p);
  std::fprintf(stderr, "%s -p <divisor> <seed> <infile> [<outfile base>]\n", p);
  std::fprintf(stderr, "%s -m <max> <infile> [<outfile base>]\n", p);
  std::fprintf(stderr, "%s -n <divisor> <infile> [<outfile base>]\n", p);
  std::fputs("\t(all options are mutually exclusive)\n", stderr);
  std::fputs("\n", stderr);
  std::fputs("-h\tprint help and exit\n", stderr);
  std::fputs("-%\trandom sample of <frac>%, using <seed>\n", stderr);
  std::fputs("-p\tcreates <divisor> files of randomly selected faults, note\n", stderr);
  std::fputs("\tthat random selection may create files of unequal sizes\n", stderr);
  std::fputs("-m\tcreates files of no more than <max> faults\n", stderr);
  std::fputs("-n\tcreates <divisor> files of approximately equal size\n", stderr);
  std::fputs("\n", stderr);
  std::fputs("Notes:\t-m, -n, and -p construct files names of the form:\n", stderr);
  std::fputs("\t<outfile base>.<n>.flt, where <n>=0,1,2...\n", stderr);
  std::fputs("\t<infile> is used for <outfile base> by default\n", stderr);
}

[[noreturn]] void arg_error(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  usage();
  std::exit(1);
}

// The value of the leading digits of `text` (the atoi rule); false when the
// text does not begin with a digit or the number does not fit an int.
bool leading_number(const char* text, int* out) {
  if (*text < '0' || *text > '9') return false;
  long long v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    if (v > INT_MAX) return false;
  }
  *out = static_cast<int>(v);
  return true;
}

int number_arg(const char* arg, const char* which) {
  int v = 0;
  if (!leading_number(arg, &v))
    arg_error(std::string("ERROR: ") + g_prog + " numeric " + which + " argument, but found '" + arg + "'.\n");
  return v;
}

[[noreturn]] void io_error(const char* what, const std::string& name, int status) {
  std::fprintf(stderr, "Error %s fault file %s at line %d\n", what, name.c_str(), xpt_fault_file_line);
  std::exit(status);
}

// Writes one output into the set: top line, optional partition comment,
// header with the records actually written, the records. Nothing reaches a
// target until the whole set is committed; an output naming the input ends
// the run before the set is (its temporary files are then removed).
void write_output(xpt_outset* set, const std::string& name, const std::string& input, bool partition,
                  const FltRecords& all, const std::vector<int>& idx, int argc, char** argv) {
  if (refuse_output_over_input(name, {input}, g_prog)) std::exit(1);
  std::FILE* fp = set->open(name);
  if (!fp) {
    if (partition) {
      std::fprintf(stderr, "Error opening output file %s\n", name.c_str());
    } else {
      std::fprintf(stderr, "ERROR: cannot open output file %s\n", name.c_str());
    }
    std::exit(1);
  }
  xpt_put_flt_topline(fp, argc, argv);
  if (partition) xpt_put_flt_comment(fp, ("$ (Partition: " + name + ")").c_str());
  xpt_put_flt_header(fp, count_written(all, &idx));
  if (!write_flt_records(fp, all, &idx) || !set->close(fp)) io_error("writing", name, 2);
}

// Adds to the set the removal of the parts "<base>.<n>.flt", n >= `made`,
// that an earlier division into more parts left: they would stand beside
// the new parts as if they were results of this one. Only regular files
// with the number written as this program writes it are removed, and never
// the input.
void remove_stale_parts(xpt_outset* set, const std::string& base, long made, const std::string& input) {
  const std::size_t slash = base.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  const std::string stem = base.substr(dir.size()) + ".";
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 4, 4, ".flt") != 0)
      continue;
    const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits.size() > 1 && digits[0] == '0') || std::stoll(digits) < made)
      continue;
    const std::string path = dir + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || xpt_same_file(path, input)) continue;
    set->remove(path);
  }
  ::closedir(d);
}

// Renames the whole set into place: every part new, or (after a failure)
// every part as it was.
void commit_outputs(xpt_outset* set) {
  std::string failed;
  if (!set->commit(&failed)) io_error("writing", failed, 2);
}

}  // namespace

int main(int argc, char** argv) {
  g_prog = argv[0];
  xpt_init_xpt_env("SPLITFAULTS", "Fault File Partitioner", KYP_RELEASE_STRING,
                   "SPLITFAULTS - partition a fault list file into one or more fault list files.");
  std::fprintf(stderr, "KYP/SPLITFAULTS -- %s\n", KYP_RELEASE_STRING);
  if (argc < 2 || std::strlen(argv[1]) < 2) {
    std::fputs("Usage:\n", stderr);
    usage();
    return 0;
  }
  const char mode = argv[1][1];
  const int nargs = argc - 2;
  auto count_error = [&](const char* need) {
    arg_error(std::string("ERROR: ") + g_prog + " " + argv[1] + " requires " + need + " arguments\n");
  };
  int number = 0, seed = 0;
  const char* infile = nullptr;
  const char* outarg = nullptr;
  switch (mode) {
    case 'h': usage(); return 0;
    case '%':
      if (nargs != 4) count_error("4");
      seed = number_arg(argv[3], "third");
      number = number_arg(argv[2], "second");
      if (number < 1 || number > 100) arg_error("ERROR: percentage must be from 1 to 100\n");
      infile = argv[4];
      outarg = argv[5];
      break;
    case 'p':
      if (nargs != 3 && nargs != 4) count_error("3 or 4");
      seed = number_arg(argv[3], "third");
      number = number_arg(argv[2], "second");
      if (number < 1) arg_error("ERROR: partition parameter must be positive and non-zero\n");
      infile = argv[4];
      outarg = nargs == 4 ? argv[5] : nullptr;
      break;
    case 'm':
    case 'n':
      if (nargs != 2 && nargs != 3) count_error("2 or 3");
      number = number_arg(argv[2], "second");
      if (number < 1) arg_error("ERROR: partition parameter must be positive and non-zero\n");
      infile = argv[3];
      outarg = nargs == 3 ? argv[4] : nullptr;
      break;
    default: arg_error("ERROR: illegal option\n");
  }

  std::string base = outarg ? outarg : infile;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".flt") == 0) base.resize(base.size() - 4);

  xpt_set_ckt_stamp(-1, 0, 0);
  const std::string inpath = find_input(infile, ".flt", g_prog);
  std::FILE* in = inpath.empty() ? nullptr : std::fopen(inpath.c_str(), "r");
  if (!in) {
    std::fprintf(stderr, "ERROR: can not open .flt file %s\n", infile);
    return 1;
  }
  const int declared = xpt_read_flt_header(in, nullptr);
  if (declared < 0) io_error("reading", infile, 2);
  if (declared == 0) {
    std::fputs("ERROR: no faults in input file\n", stderr);
    return 20;
  }
  FltRecords all;
  if (!read_flt_records(in, declared, &all)) io_error("reading", infile, 2);
  std::fclose(in);
  const int count = declared;

  if ((mode == 'p' || mode == 'n') && count < number) {
    std::fputs("ERROR: partition size greater than number of faults in the input file\n", stderr);
    return 1;
  }

  if (mode == '%') {
    const int threshold = static_cast<int>(number * 256.0 / 100.0);
    int target = static_cast<int>(static_cast<double>(count) * number / 100.0);
    if (target < 1) target = 1;
    xpt_srand(seed);
    std::vector<char> chosen(static_cast<size_t>(count), 0);
    int taken = 0;
    while (taken < target) {
      for (int i = 0; i < count && taken < target; ++i) {
        const int draw = xpt_rand() & 0xff;
        if (draw < threshold && !chosen[static_cast<size_t>(i)]) {
          chosen[static_cast<size_t>(i)] = 1;
          ++taken;
        }
      }
    }
    std::vector<int> idx;
    idx.reserve(static_cast<size_t>(target));
    for (int i = 0; i < count; ++i)
      if (chosen[static_cast<size_t>(i)]) idx.push_back(i);
    xpt_outset set;
    write_output(&set, base + ".flt", inpath, false, all, idx, argc, argv);
    commit_outputs(&set);
    return 0;
  }

  auto part_name = [&](long n) { return base + "." + std::to_string(n) + ".flt"; };
  xpt_outset set;
  if (mode == 'p') {
    // One draw per record, then the records are grouped by partition in
    // one counting pass (input order kept inside each partition).
    xpt_srand(seed);
    std::vector<uint32_t> part(static_cast<size_t>(count));
    std::vector<int> first(static_cast<size_t>(number) + 1, 0);
    for (int i = 0; i < count; ++i) {
      part[static_cast<size_t>(i)] = static_cast<uint32_t>(xpt_rand() % number);
      ++first[part[static_cast<size_t>(i)] + 1];
    }
    for (int p = 0; p < number; ++p) first[static_cast<size_t>(p) + 1] += first[static_cast<size_t>(p)];
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(fill[part[static_cast<size_t>(i)]]++)] = i;
    for (int p = 0; p < number; ++p) {
      std::vector<int> idx(order.begin() + first[static_cast<size_t>(p)],
                           order.begin() + first[static_cast<size_t>(p) + 1]);
      write_output(&set, part_name(p), inpath, true, all, idx, argc, argv);
    }
    remove_stale_parts(&set, base, number, inpath);
    commit_outputs(&set);
    return 0;
  }

  // -m and -n: consecutive runs of `size` records.
  const long size = mode == 'm' ? number : (static_cast<long>(count) + number - 1) / number;
  long next = 0, made = 0;
  for (; next < count; ++made) {
    const long end = std::min<long>(count, next + size);
    std::vector<int> idx;
    idx.reserve(static_cast<size_t>(end - next));
    for (long i = next; i < end; ++i) idx.push_back(static_cast<int>(i));
    write_output(&set, part_name(made), inpath, true, all, idx, argc, argv);
    next = end;
  }
  remove_stale_parts(&set, base, made, inpath);
  commit_outputs(&set);
  return 0;
}
