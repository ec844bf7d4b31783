// The hierarchy name file reader (see xpt_nam.h).
#include "lib/xpt/xpt_nam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"

// Loads the hierarchy file into this one structure and releases it again. Models are read before
// components, because a component's arrays are sized by the port, slot and node counts of its
// model. When all slots are known, the hierarchy is checked for cycles and excessive sharing, and
// only then are instance paths built from the root down. Models and paths also become symbols
// whose value is their number. Bad data ends the process through corrupt(), so a partial load is
// never undone. The nam_loaded flag guards both the lazy load and the release.
xpt_nam_data_rec xpt_nam_data = {};

namespace {

// Exit status of a corrupt or truncated file.
constexpr int kCorrupt = 2;

// The instance paths of one load may not exceed this many bytes together: a
// real hierarchy stays far below it, while a crafted file of deep chains
// would otherwise need memory quadratic in its depth.
constexpr int64_t kMaxPathBytes = int64_t{1} << 31;

// Bytes left between the descriptor's position and the end of the file, or
// -1 when that cannot be known (a pipe). Used to refuse counts that the rest
// of the file cannot hold before anything is allocated for them.
int64_t bytes_left(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // This position is meaningful only while the readers take their bytes straight from the
  // descriptor and hold none back in a buffer.
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0) return -1;
  return st.st_size > pos ? st.st_size - pos : 0;
}

bool exceeds_rest(int fd, int64_t needed) {
  int64_t left = bytes_left(fd);
  // An unknown size refuses nothing; a short input then shows up when one of the later reads
  // fails.
  return left >= 0 && needed > left;
}

char* copy_text(const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(sf_malloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

template <class T>
T* zeroed_array(int64_t entries) {
  // The zero fill is left to sf_malloc. Later code depends on it, since a path or model name that
  // was not set is recognised by its null pointer.
  return static_cast<T*>(sf_malloc(static_cast<size_t>(entries) * sizeof(T)));
}

// A name of the file read into memory that the structure owns (sf_free).
char* owned_name(char* from_reader) {
  // The reader's block is released with std::free but the structure with sf_free, so the text has
  // to change allocators here.
  char* copy = copy_text(from_reader);
  std::free(from_reader);
  return copy;
}

// Enters a kind-27 or kind-28 symbol at the head of its bucket.
void enter_symbol(const char* name, int kind, int64_t value) {
  auto* s = static_cast<sim_symbol*>(sf_malloc(sizeof(sim_symbol)));
  // The symbol holds its own copy, so xpt_free_nam_hash can free it independently of the model
  // name or path it came from.
  s->name = copy_text(name);
  s->kind = static_cast<uint8_t>(kind);
  s->value = sim_symbol_value(value);
  s->pin = 0;
  s->spare = -1;
  sim_symtab_link_head(s);
}

// Dump mode: a list of words, six to a line.
class DumpList {
 public:
  DumpList(bool on, const char* heading, int count) : on_(on), count_(count) {
    if (on_ && count_ != 0) std::printf("%s\n\t", heading);
  }
  void item(const char* text) {
    if (!on_) return;
    std::printf("%s ", text);
    after_item();
  }
  void item(int value) {
    if (!on_) return;
    std::printf("%d ", value);
    after_item();
  }
  void close() {
    if (on_) std::printf("\n");
  }

 private:
  void after_item() {
    ++done_;
    // No break follows the last item: 12 items give one break, after the sixth, and close() ends
    // the second line.
    if (done_ % 6 == 0 && done_ != count_) std::printf("\n\t");
  }
  bool on_;
  int count_;
  int done_ = 0;
};

[[noreturn]] void corrupt() { xpt_exit(kCorrupt); }

// Reads `count` counted names into entries 1..count of a new array. A name
// that cannot be read ends the process with the model's corruption message.
char** read_names(int fd, const char* model, const char* what, int count, bool dump,
                  const char* heading, bool closing_in_dump) {
  // Entry 0 stays unused so that numbers counted from 1 index the array directly; a count of 0
  // still gives an array of one entry.
  char** names = zeroed_array<char*>(int64_t{count} + 1);
  DumpList list(dump, heading, count);
  for (int i = 1; i <= count; ++i) {
    char* name = nullptr;
    if (xptGetName(fd, &name) != 0) {
      std::fflush(stdout);
      std::fprintf(stderr, ".nam file model %s is corrupted at %s #%d/%d\n", model, what, i, count);
      corrupt();
    }
    names[i] = owned_name(name);
    list.item(names[i]);
  }
  if (closing_in_dump) list.close();
  return names;
}

void nam_read_model(int fd, xpt_nam_model* model, int m, bool dump) {
  if (dump) std::printf("***********************Model %d ****************************\n", m);
  char* name = nullptr;
  kyp_nam_model rec{};
  if (xptGetName(fd, &name) != 0 || xptGetNamModel(fd, &rec) != 0) {
    std::free(name);
    xpt_err(stdout, XPT_ERROR, 0, "premature end to nam file in mode %d\n", m);
    corrupt();
  }
  model->name = owned_name(name);
  model->flag = rec.flags;
  model->port_count = rec.ports;
  model->comp_count = rec.comps;
  model->node_count = rec.nets;
  if (dump) {
    std::printf("Model name = %s\n", model->name);
    std::printf("   model_flag = %0x\n", static_cast<unsigned>(model->flag));
    std::printf("   Port count = %d\n", model->port_count);
    std::printf("   Comp count = %d\n", model->comp_count);
    std::printf("   Net count  = %d\n", model->node_count);
  }
  // Every name takes at least its 2-byte length.
  if (rec.ports < 0 || rec.comps < 0 || rec.nets < 0 ||
      exceeds_rest(fd, 2 * (int64_t{rec.ports} + rec.comps + rec.nets))) {
    // Reached, for example, when 3 ports, 2 slots and 5 nodes are announced but fewer than 20
    // bytes remain. The sum is formed in 64 bits, so large counts cannot wrap around and pass the
    // test.
    xpt_err(stdout, XPT_ERROR, 0,
            "nam file model %s has invalid counts (ports %d, components %d, nodes %d)\n",
            model->name, rec.ports, rec.comps, rec.nets);
    corrupt();
  }
  enter_symbol(model->name, SIM_SYM_NAM_MODEL, m);
  model->port_names = read_names(fd, model->name, "port", model->port_count, dump,
                                 "   List of Ports", true);
  model->comp_names = read_names(fd, model->name, "component", model->comp_count, dump,
                                 "   List of Components", true);
  model->node_names = read_names(fd, model->name, "net", model->node_count, dump,
                                 "   List of Nodes", true);
}

void check_net(int net, int bound) {
  // Both ends are allowed, so bound is the highest net number itself and not a count.
  if (net < 0 || net > bound) {
    xpt_err(stdout, XPT_ERROR, 50110,
            "nam file references net #%d which is outside allowable range 0..%d.  Circuit "
            "corrupted; please recompile.\n",
            net, bound);
    corrupt();
  }
}

void nam_read_comp(int fd, xpt_nam_comp* comp, int c, bool dump) {
  // The limits come from the flat circuit in kyp_env, so its net and element counts must be set
  // before the file is read. With ckt_nets still 0, a net above 0 would end the process.
  const int bound = kyp_env.ckt_nets;
  const int elements = kyp_env.ckt_elements;
  const int comps = xpt_nam_data.comp_count;
  if (dump) std::printf("*************************Component %d ****************************\n", c);
  int32_t m = 0;
  if (xptGetInt(fd, &m) != 0) {
    xpt_err(stdout, XPT_ERROR, 50108, "failed to read modelnumber in comp %d of nam file\n", c);
    corrupt();
  }
  if (dump) std::printf("Model Number = %d\n", m);
  // This has to pass before the model is used, because its counts size the arrays below. Number 0
  // is refused too, as it would select the zero-filled record.
  if (m < 1 || m > xpt_nam_data.model_count) {
    xpt_err(stdout, XPT_ERROR, 50108,
            "comp %d of nam file references model %d which is outside allowable range 1..%d\n", c,
            m, xpt_nam_data.model_count);
    corrupt();
  }
  comp->model = m;
  const xpt_nam_model& model = xpt_nam_data.models[m];
  const int P = model.port_count, K = model.comp_count, N = model.node_count;

  // Pins are indexed from 0, while slots and node nets are read in from index 1. Pin i therefore
  // belongs to port_names[i + 1].
  comp->pins = zeroed_array<NamCompPin>(P);
  if (P > 0 && xptGetNamPins(fd, comp->pins, P) != 0) {
    xpt_err(stdout, XPT_ERROR, 50108,
            "failed to read %d pins required by smodel %d for comp %d of nam file\n", P, m, c);
    corrupt();
  }
  for (int i = 0; i < P; ++i) check_net(comp->pins[i].net, bound);
  if (P != 0) {
    DumpList list(dump, "   Port Net  Numbers", P);
    for (int i = 0; i < P; ++i) list.item(comp->pins[i].net);
    list.close();
  }

  comp->slots = zeroed_array<int32_t>(int64_t{K} + 1);
  if (K > 0 && xptGetWordArray(fd, comp->slots + 1, K) != 0) {
    xpt_err(stdout, XPT_ERROR, 50108,
            "failed to read %d slots required by smodel %d for comp %d of nam file\n", K, m, c);
    corrupt();
  }
  comp->node_nets = zeroed_array<int32_t>(int64_t{N} + 1);
  if (N > 0 && xptGetWordArray(fd, comp->node_nets + 1, N) != 0) {
    xpt_err(stdout, XPT_ERROR, 50108,
            "failed to read %d node nets required by smodel %d for comp %d of nam file\n", N, m,
            c);
    corrupt();
  }
  if (K != 0) {
    DumpList list(dump, "   Comp Numbers", K);
    for (int i = 1; i <= K; ++i) list.item(comp->slots[i]);
    list.close();
  }
  if (N != 0) {
    DumpList list(dump, "   Node Numbers", N);
    for (int i = 1; i <= N; ++i) list.item(comp->node_nets[i]);
    list.close();
  }
  for (int i = 1; i <= K; ++i) {
    int v = comp->slots[i];
    // The lower limit guarantees that -v is a valid component number, and the later walks index
    // with it without another test. With 10 components and 50 elements, values from -10 to 50
    // pass.
    if (v < -comps || v > elements) {
      xpt_err(stdout, XPT_ERROR, 50110,
              "nam file comp %d slot %d holds %d which is outside allowable range %d..%d.  Circuit "
              "corrupted; please recompile.\n",
              c, i, v, -comps, elements);
      corrupt();
    }
  }
  for (int i = 1; i <= N; ++i) check_net(comp->node_nets[i], bound);
}

// Refuses slots that make a component its own descendant, and hierarchies
// whose walk below some component would visit far more slots than the file
// holds (components shared by many slots, nested): both would make the
// path building and the gate lists endless or explosive.
void nam_check_hierarchy() {
  const int C = xpt_nam_data.comp_count;
  const xpt_nam_comp* comps = xpt_nam_data.comps;
  const xpt_nam_model* models = xpt_nam_data.models;
  int64_t total_slots = 0;
  for (int c = 1; c <= C; ++c) total_slots += models[comps[c].model].comp_count;
  // A file with 1000 slots in all allows 2 * 1000 + 65536 = 67536 visits below one component, so
  // moderate sharing passes even in a small file.
  const int64_t limit = 2 * total_slots + 65536;

  enum : char { kNew, kOpen, kDone };
  // kOpen marks the components on the path now being walked, kDone those whose total in work is
  // final. The walk keeps its own stack, so a deep chain uses heap memory and not the call stack.
  std::vector<char> state(static_cast<size_t>(C) + 1, kNew);
  std::vector<int64_t> work(static_cast<size_t>(C) + 1, 0);  // slots visited below and at c
  struct Frame {
    int comp;
    int next_slot;
  };
  std::vector<Frame> stack;
  for (int start = 1; start <= C; ++start) {
    if (state[start] != kNew) continue;
    state[start] = kOpen;
    stack.push_back({start, 1});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const int K = models[comps[f.comp].model].comp_count;
      if (f.next_slot > K) {
        // The children are all kDone by now, so their totals can be added. A child named by two
        // slots counts twice, just as the path walk visits it twice: 3 slots, two of them naming a
        // child with 5 visits, give 3 + 5 + 5 = 13.
        int64_t w = K;
        for (int i = 1; i <= K; ++i)
          if (int v = comps[f.comp].slots[i]; v < 0) w += work[-v];
        if (w > limit) {
          xpt_err(stdout, XPT_ERROR, 50108,
                  "nam file hierarchy below comp %d visits %lld slots, more than the file can "
                  "hold.  Circuit corrupted; please recompile.\n",
                  f.comp, static_cast<long long>(w));
          corrupt();
        }
        work[f.comp] = w;
        state[f.comp] = kDone;
        stack.pop_back();
        continue;
      }
      // The slot number moves on before the push below, because push_back may move the frames and
      // leave f dangling. Nothing may use f after that push.
      int v = comps[f.comp].slots[f.next_slot++];
      if (v >= 0) continue;
      int child = -v;
      // An open child lies on the path from start to this component, so following it would close a
      // cycle. A finished child is not entered again, which keeps the check linear in the number
      // of slots.
      if (state[child] == kOpen) {
        xpt_err(stdout, XPT_ERROR, 50108,
                "nam file comp %d contains itself through its slots.  Circuit corrupted; please "
                "recompile.\n",
                child);
        corrupt();
      }
      if (state[child] == kNew) {
        state[child] = kOpen;
        stack.push_back({child, 1});
      }
    }
  }
}

// Assigns instance paths depth first in slot order from the root, entering
// a kind-28 symbol for each, and the model name of every component reached.
void nam_build_paths(int root) {
  const xpt_nam_comp* comps = xpt_nam_data.comps;
  const xpt_nam_model* models = xpt_nam_data.models;
  int64_t path_bytes = 0;
  struct Frame {
    int comp;
    int next_slot;
  };
  std::vector<Frame> stack{{root, 1}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const xpt_nam_model& model = models[comps[f.comp].model];
    if (f.next_slot > model.comp_count) {
      stack.pop_back();
      continue;
    }
    int i = f.next_slot++;
    int v = comps[f.comp].slots[i];
    if (v >= 0) continue;
    int child = -v;
    // The root has no stored path, so the names of its own slots stand alone: slot u1 of the root
    // gives u1, and slot u2 below that gives u1.u2.
    const char* parent_path = f.comp == root ? nullptr : xpt_nam_data.comp_paths[f.comp];
    std::string path = parent_path ? std::string(parent_path) + "." + model.comp_names[i]
                                   : std::string(model.comp_names[i]);
    // The size is added, with its terminating zero, before the copies are made. A component
    // reached through several slots adds to it for each path, since its whole subtree is walked
    // again each time.
    path_bytes += static_cast<int64_t>(path.size()) + 1;
    if (path_bytes > kMaxPathBytes) {
      xpt_err(stdout, XPT_ERROR, 50108,
              "nam file instance paths exceed %lld bytes.  Circuit corrupted; please "
              "recompile.\n",
              static_cast<long long>(kMaxPathBytes));
      corrupt();
    }
    // A component reached again keeps only the newest path in this array. The symbols of its
    // earlier paths stay in the table and still lead to the same component number.
    sf_free(xpt_nam_data.comp_paths[child]);
    xpt_nam_data.comp_paths[child] = copy_text(path.c_str());
    enter_symbol(path.c_str(), SIM_SYM_NAM_COMP, child);
    sf_free(xpt_nam_data.comp_model_names[child]);
    const char* child_model = models[comps[child].model].name;
    xpt_nam_data.comp_model_names[child] = child_model ? copy_text(child_model) : nullptr;
    stack.push_back({child, 1});
  }
}

void nam_build_hierarchy() {
  const int C = xpt_nam_data.comp_count;
  xpt_nam_data.comp_model_names = zeroed_array<char*>(int64_t{C} + 1);
  xpt_nam_data.comp_paths = zeroed_array<char*>(int64_t{C} + 1);
  int root = 0;
  // The highest-numbered component of model 1 becomes the root. When there is none, root stays 0,
  // and the zero-filled entries 0 of comps and models lead to the placeholder name and to no paths
  // at all.
  for (int c = C; c >= 1; --c) {
    if (xpt_nam_data.comps[c].model == 1) {
      root = c;
      break;
    }
  }
  const char* name = xpt_nam_data.models[xpt_nam_data.comps[root].model].name;
  xpt_nam_data.comp_model_names[root] = copy_text(name ? name : XPT_NAM_NO_KNOWN_NAME);
  nam_build_paths(root);
}

void free_names(char** names, int count) {
  if (names == nullptr) return;
  for (int i = 1; i <= count; ++i) sf_free(names[i]);
  sf_free(names);
}

// Closes a descriptor when the load is done.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void read_nam(int fd, int dump) {
  // xpt_free_nam_data does nothing without this flag, so it has to be set here for callers that
  // use read_nam directly and not only in the lazy load.
  kyp_env.nam_loaded = 1;
  kyp_nam_header header{};
  if (xptGetNamHeader(fd, &header) != 0) {
    xpt_err(stdout, XPT_ERROR, 0, "premature end to nam file in header\n");
    corrupt();
  }
  if (dump) std::printf("Model count = %d\n", header.models);
  // Every model takes at least 18 bytes (name length and record), every
  // component 4 (its model number).
  if (header.models < 0 || header.comps < 0 ||
      exceeds_rest(fd, 18 * int64_t{header.models} + 4 * int64_t{header.comps})) {
    // For example, 2 models and 3 components need at least 18 * 2 + 4 * 3 = 48 bytes after the
    // header; the test runs before the arrays are allocated.
    xpt_err(stdout, XPT_ERROR, 0,
            "nam file header holds invalid counts (%d models, %d components)\n", header.models,
            header.comps);
    corrupt();
  }
  xpt_nam_data.version = header.version;
  xpt_nam_data.model_count = header.models;
  xpt_nam_data.comp_count = header.comps;
  xpt_nam_data.models = zeroed_array<xpt_nam_model>(int64_t{header.models} + 1);
  if (dump) std::printf("Comp count  = %d\n", header.comps);
  xpt_nam_data.comps = zeroed_array<xpt_nam_comp>(int64_t{header.comps} + 1);

  for (int m = 1; m <= header.models; ++m) nam_read_model(fd, &xpt_nam_data.models[m], m, dump);
  for (int c = 1; c <= header.comps; ++c) nam_read_comp(fd, &xpt_nam_data.comps[c], c, dump);
  // The path walk has no cycle test of its own and goes through shared components repeatedly, so
  // this check must come first.
  nam_check_hierarchy();
  nam_build_hierarchy();
}

void xpt_load_nam_data() {
  if (kyp_env.nam_loaded) return;
  std::string file = kyp_sysfile(kyp_env.ckt_name.c_str(), "nam");
  // Without a circuit name there is no file to look for.
  int fd = kyp_env.ckt_name.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    xpt_err(stdout, XPT_ERROR, 501004, "I/O error on nam file for model %s.\n", file.c_str());
    return;
  }
  FdCloser closer{fd};
  read_nam(fd, 0);
}

int get_nam_file_version_number() {
  xpt_load_nam_data();
  return xpt_nam_data.version;
}

void xpt_free_nam_hash() {
  for (int b = 0; b < SIM_HASH_BUCKETS; ++b) {
    sim_symbol** link = &hashtab[b];
    while (sim_symbol* s = *link) {
      if (s->kind == SIM_SYM_NAM_MODEL || s->kind == SIM_SYM_NAM_COMP) {
        // After this call *link has to hold the successor, because the loop reads it again without
        // moving on. Only a symbol that is kept advances link.
        sim_symtab_unlink(link);
        sf_free(s->name);
        sf_free(s);
      } else {
        link = &s->next;
      }
    }
  }
}

void xpt_free_nam_data() {
  if (!kyp_env.nam_loaded) return;
  xpt_free_nam_hash();
  xpt_nam_data_rec& d = xpt_nam_data;
  if (d.comps != nullptr) {
    for (int c = 1; c <= d.comp_count; ++c) {
      sf_free(d.comps[c].pins);
      sf_free(d.comps[c].slots);
      sf_free(d.comps[c].node_nets);
    }
  }
  if (d.models != nullptr) {
    for (int m = 1; m <= d.model_count; ++m) {
      xpt_nam_model& model = d.models[m];
      sf_free(model.name);
      // The stored counts tell how many names to free, so they must not be changed after the load.
      free_names(model.port_names, model.port_count);
      free_names(model.comp_names, model.comp_count);
      free_names(model.node_names, model.node_count);
    }
  }
  sf_free(d.comps);
  sf_free(d.models);
  for (char** names : {d.comp_paths, d.comp_model_names}) {
    if (names == nullptr) continue;
    // This loop starts at 0 because, without a root, entry 0 of comp_model_names holds the
    // placeholder name.
    for (int c = 0; c <= d.comp_count; ++c) sf_free(names[c]);
    sf_free(names);
  }
  // The reset drops the freed pointers and sets the counts to 0, so the range tests in the queries
  // refuse model and component numbers until the next load.
  d = xpt_nam_data_rec{};
  kyp_env.nam_loaded = 0;
}
