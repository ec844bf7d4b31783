// Reading a compiled circuit and its names into a CircuitTree, filing the
// elements into blocks, the net entry lists, lookups and names.
#include "kyptcl/ckt_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kyptcl/problem.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xudpaccess.h"

namespace {

// The open-block stack of the circuit being read: index 0 is the top block
// (depth 1). It grows with the hierarchy.
std::vector<BlockNode*> openBlocks;

// Both bounds are inclusive. readElements uses this to decide when to load the primitive library,
// gateTypeName to send a code to the primitive tables.
bool isUdp(int32_t type) { return type >= 4097 && type <= 6144; }

// Closes the innermost open block: its parent takes its deep end.
void popBlock(bool keepLarger) {
  // Needs at least two open blocks, since the parent is read from the stack after the pop. Both
  // callers test for size above 1.
  BlockNode* popped = openBlocks.back();
  openBlocks.pop_back();
  BlockNode* parent = openBlocks.back();
  // While filing, the parent takes the closed block's deepEnd as it is; at the end of the input it
  // is only raised. The parent's own `end` stays put: with end 3 and a sub-block covering 4..6,
  // the parent gets deepEnd 6 and keeps end 3.
  if (!keepLarger || popped->deepEnd > parent->deepEnd) parent->deepEnd = popped->deepEnd;
}

// `open` is `path` itself or a leading part of it ending at a component
// boundary.
bool isPathPrefix(const std::string& open, const std::string& path) {
  if (open.size() > path.size() || path.compare(0, open.size(), open) != 0) return false;
  // The next character must be a dot, so "a.b" leads to "a.b.c" but not to "a.bc".
  return open.size() == path.size() || path[open.size()] == '.';
}

struct FileCloser {
  FILE* fp;
  ~FileCloser() {
    if (fp) std::fclose(fp);
  }
};

// Parses a decimal integer at *p (after blanks); advances *p.
bool parseInt(const char** p, long long* out) {
  const char* s = *p;
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  // No digits, or a value outside long long, fails and leaves *p and *out as they were.
  if (end == s || errno == ERANGE) return false;
  *out = v;
  *p = end;
  return true;
}

// The next blank-separated token at *p, or false when none.
bool parseToken(const char** p, std::string* out) {
  const char* s = *p;
  while (*s == ' ' || *s == '\t' || *s == '\r') ++s;
  // A carriage return ends a token as a blank does, so a name from a CRLF file does not carry one.
  const char* e = s;
  while (*e && *e != ' ' && *e != '\t' && *e != '\r') ++e;
  if (e == s) return false;
  out->assign(s, e);
  *p = e;
  return true;
}

// Expects netCount net lines followed by gateCount element lines. A net's number is its line
// position, while an element line carries its own number, so elements may come in another order.
// On failure the names stored so far stay in the tree, which the caller then discards.
bool readNames(CircuitTree* tree, const std::string& nnm, FILE* fp) {
  std::string line;
  int lineNo = 0;
  for (int32_t net = 1; net <= tree->netCount; ++net) {
    ++lineNo;
    if (!readLine(fp, line)) {
      setProblem("name file %s ends at line %d before the names of all %d nets", nnm.c_str(), lineNo,
                 tree->netCount);
      return false;
    }
    const char* p = line.c_str();
    long long v;
    std::string name;
    // Four integers must stand before the net name. Their values are parsed only to check and step
    // over them.
    if (!parseInt(&p, &v) || !parseInt(&p, &v) || !parseInt(&p, &v) || !parseInt(&p, &v) ||
        !parseToken(&p, &name)) {
      setProblem("name file %s: line %d is not a net line", nnm.c_str(), lineNo);
      return false;
    }
    tree->nets[net].name = std::move(name);
    tree->nets[net].hasName = true;
  }
  for (int32_t k = 1; k <= tree->gateCount; ++k) {
    ++lineNo;
    if (!readLine(fp, line)) {
      setProblem("name file %s ends at line %d before the names of all %d elements", nnm.c_str(), lineNo,
                 tree->gateCount);
      return false;
    }
    const char* p = line.c_str();
    long long n;
    std::string name;
    if (!parseInt(&p, &n) || !parseToken(&p, &name)) {
      setProblem("name file %s: line %d is not an element line", nnm.c_str(), lineNo);
      return false;
    }
    // Tested while still a long long, before the narrowing below and before the number becomes an
    // index into tree->gates.
    if (n < 1 || n > tree->gateCount) {
      setProblem("name file %s: line %d names element %lld outside 1..%d", nnm.c_str(), lineNo, n,
                 tree->gateCount);
      return false;
    }
    // The order of these calls shapes the block tree, because filing depends on which blocks are
    // open. An element named twice keeps the later name.
    cktTreeStoreGate(tree, name, static_cast<int32_t>(n));
  }
  return true;
}

// Walks the variable-length element records by seeking to the start of each. It computes its own
// first offset, so it doesn't depend on where readPorts left the stream.
bool readElements(CircuitTree* tree, FILE* fp, const kyp_ckt_header& hdr, off_t fileSize,
                  const std::string& model) {
  // The port table follows the header with 8 bytes per port; the first element record comes after
  // it.
  off_t offset = KYP_CKT_HEADER_SIZE + 8 * static_cast<off_t>(hdr.outputs + hdr.inputs);
  // The library load is attempted once per circuit, at the first user-defined type, whether or not
  // it succeeds.
  bool udpTried = false;
  std::vector<int32_t> words;
  for (int32_t k = 1; k <= tree->gateCount; ++k) {
    if (fseeko(fp, offset, SEEK_SET) != 0) {
      setProblem("problem lseek'ing in circuit file");
      return false;
    }
    kyp_ckt_element el;
    // A record must hold 12 bytes plus 8 per pin, so 3 pins need at least 36, and must end within
    // the file. The minimum also guarantees that the offset moves forward on each pass.
    if (xptfGetCktElement(fp, &el) != 0 || el.pins < 0 || el.size < 12 + 8 * static_cast<int64_t>(el.pins) ||
        offset + el.size > fileSize) {
      setProblem("circuit file corrupted - too short");
      return false;
    }
    GateInfo& g = tree->gates[k];
    g.type = el.type;
    words.resize(2 * static_cast<size_t>(el.pins));
    if (xptfGetWordArray(fp, words.data(), 2 * el.pins) != 0) {
      setProblem("circuit file corrupted - too short");
      return false;
    }
    g.nets.resize(static_cast<size_t>(el.pins));
    // Each pin takes two words and the second is its net: pins 0, 1 and 2 come from words 1, 3 and
    // 5. The numbers are not range-checked here; analyseNets does that.
    for (int32_t i = 0; i < el.pins; ++i) g.nets[static_cast<size_t>(i)] = words[2 * static_cast<size_t>(i) + 1];
    if (isUdp(el.type) && !udpTried) {
      udpTried = true;
      udpLoad(model.c_str(), &tree->udpLib);
    }
    // Steps by the recorded size, so extra bytes after the pin words are skipped.
    offset += el.size;
  }
  return true;
}

// Does no seek of its own, so it must run straight after the header is read.
bool readPorts(CircuitTree* tree, FILE* fp, const kyp_ckt_header& hdr) {
  const int total = hdr.outputs + hdr.inputs;
  // The first outputCount ports are the outputs; analyseNets relies on this split.
  tree->outputCount = hdr.outputs;
  tree->ports.reserve(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    kyp_ckt_port port;
    if (xptfGetCktPorts(fp, &port, 1) != 1) {
      setProblem("circuit file truncated");
      return false;
    }
    // Net 0 passes. analyseNets indexes its tables with these numbers unchecked, so this test is
    // what keeps them in range.
    if (port.net < 0 || port.net > tree->netCount) {
      setProblem("Ckt file corrupted. Please recompile (references net %d, net count is %d)\n", port.net,
                 tree->netCount);
      return false;
    }
    if (port.port < 1 || port.port > total) {
      setProblem("Ckt file corrupted. Please recompile (references top-level pin %d, pin count is %d)\n",
                 port.port, total);
      return false;
    }
    tree->ports.push_back(port);
  }
  return true;
}

void collectPaths(CircuitTree* tree, BlockNode* b) {
  // The walk hands out const pointers, but the blocks belong to a tree that is itself mutable
  // here, so the cast is legitimate. For equal paths emplace keeps the block met first in
  // preorder.
  cktTreeWalk(b, [tree](const BlockNode* n, int) { tree->byPath.emplace(n->path, const_cast<BlockNode*>(n)); });
}

}  // namespace

CircuitTree::CircuitTree() = default;

CircuitTree::~CircuitTree() { udpDestroyHandle(udpLib); }

// The caller receives the tree's initial share. It also restarts the file-wide open-block stack,
// so only one tree can be filed at a time.
CircuitTree* createCktTree(int32_t elementCount, int32_t netCount) {
  auto* tree = new CircuitTree;
  tree->gateCount = elementCount;
  tree->netCount = netCount;
  // One extra slot lets element and net numbers index the tables directly, with 0 unused as an
  // element number.
  tree->gates.resize(static_cast<size_t>(elementCount) + 1);
  tree->nets.resize(static_cast<size_t>(netCount) + 1);
  tree->top = std::make_unique<BlockNode>();
  // With start 1 and end 0 the top block is an empty range, and element 1 passes the "end + 1"
  // test as its first member.
  tree->top->start = 1;
  tree->byPath.emplace("", tree->top.get());
  openBlocks.assign(1, tree->top.get());
  return tree;
}

// Example: 1 "u1", 2 "a.u2", 3 "a.b.u3", 4 "a.u4". Element 1 gives the top block 1..1, element 2
// makes block "a" at 2, element 3 makes "a.b" at 3. Element 4 closes "a.b", which sets the deepEnd
// of "a" to 3, but 4 does not follow 2, so "a" keeps end 2. The name is stored in every case. The
// number n must already be within 1..gateCount.
void cktTreeStoreGate(CircuitTree* tree, const std::string& name, int32_t n) {
  GateInfo& g = tree->gates[static_cast<size_t>(n)];
  g.name = name;
  g.hasName = true;
  // The last component is the element's own name; what stands before it is the block's path.
  const size_t dot = name.rfind('.');
  BlockNode* top = tree->top.get();
  if (dot == std::string::npos) {
    // A top-level element leaves the open blocks open, so a following element of the same block
    // still finds it on the stack.
    if (n == top->end + 1) {
      top->end = n;
      if (n > top->deepEnd) top->deepEnd = n;
    }
    return;
  }
  const std::string blockPath = name.substr(0, dot);
  while (openBlocks.size() > 1 && !isPathPrefix(openBlocks.back()->path, blockPath)) popBlock(false);
  BlockNode* open = openBlocks.back();
  // After the loop above, the innermost open block is either this element's block or an ancestor
  // of it.
  if (blockPath == open->path) {
    if (n == open->end + 1) {
      open->end = n;
      open->deepEnd = n;
    }
    return;
  }
  // The block exists but was closed earlier. It is not reopened, so the element extends no range.
  if (cktTreeFindNode(tree, blockPath)) return;
  // Create the components after the open path, outermost first.
  size_t pos = open->path.empty() ? 0 : open->path.size() + 1;
  // With "a" open and the path "a.b.c", pos starts at 2 and the loop makes "a.b" and then "a.b.c".
  while (pos < blockPath.size()) {
    size_t next = blockPath.find('.', pos);
    if (next == std::string::npos) next = blockPath.size();
    auto block = std::make_unique<BlockNode>();
    block->path = blockPath.substr(0, next);
    // Every level made here starts at n, including those that only lead to the deepest one.
    block->start = block->end = block->deepEnd = n;
    BlockNode* parent = openBlocks.back();
    block->parent = parent;
    // Taken before the move empties `block`. The node lives on the heap, so this pointer stays
    // valid when the parent's children vector grows.
    BlockNode* raw = block.get();
    parent->children.push_back(std::move(block));
    tree->byPath.emplace(raw->path, raw);
    openBlocks.push_back(raw);
    // Steps over the dot; after the last component this lands past the end and stops the loop.
    pos = next + 1;
  }
}

void tidyUpStack(CircuitTree* /*tree*/) {
  while (openBlocks.size() > 1) popBlock(true);
  // The stack holds plain pointers into the tree and must not outlive the filing.
  openBlocks.clear();
}

// Counts the entries per net, lays the slices out one after another, then fills them. A net driven
// by element 2, read by elements 4 and 7 and tied to one output port gets 1 + 2 + 1 = 4 entries:
// 2, 4, 7, 0. The ports and the elements' pins must be in place first.
bool analyseNets(CircuitTree* tree) {
  const size_t nn = static_cast<size_t>(tree->netCount) + 1;
  std::vector<int32_t> driver(nn, 0), fanouts(nn, 0), outs(nn, 0);
  for (int32_t i = 0; i < tree->outputCount; ++i) ++outs[static_cast<size_t>(tree->ports[static_cast<size_t>(i)].net)];
  for (int32_t k = 1; k <= tree->gateCount; ++k) {
    const GateInfo& g = tree->gates[static_cast<size_t>(k)];
    if (g.nets.empty()) continue;
    const int32_t first = g.nets[0];
    // The driving pin may name net 0, unlike the further pins, which start at 1.
    if (first < 0 || first > tree->netCount) {
      setProblem("Ckt file corrupted. Please recompile (element %d drives net %d, net count is %d)\n", k, first,
                 tree->netCount);
      return false;
    }
    // If several elements drive one net, the one with the highest number remains.
    driver[static_cast<size_t>(first)] = k;
    for (size_t p = 1; p < g.nets.size(); ++p) {
      const int32_t net = g.nets[p];
      if (net < 1 || net > tree->netCount) {
        std::printf("Net %d (pin %d/%d of element %d/%d) out of range 1..%d\n", net, static_cast<int>(p + 1),
                    static_cast<int>(g.nets.size()), k, tree->gateCount, tree->netCount);
        continue;
      }
      ++fanouts[static_cast<size_t>(net)];
    }
  }
  int64_t total = 0;
  for (size_t i = 0; i < nn; ++i) {
    tree->nets[i].first = total;
    // The 1 is the driver's slot, which a net without a driver has too, holding 0.
    total += 1 + fanouts[i] + outs[i];
  }
  tree->netEntries.assign(static_cast<size_t>(total), 0);
  for (size_t i = 0; i < nn; ++i) {
    tree->netEntries[static_cast<size_t>(tree->nets[i].first)] = driver[i];
    // The driver counts as filled, so append starts at the second slot.
    tree->nets[i].count = 1;
  }
  // Uses the count as a fill position. The slices lie side by side without gaps, so every append
  // must have been counted above.
  auto append = [tree](int32_t net, int32_t value) {
    NetEntry& e = tree->nets[static_cast<size_t>(net)];
    tree->netEntries[static_cast<size_t>(e.first + e.count)] = value;
    ++e.count;
  };
  for (int32_t k = 1; k <= tree->gateCount; ++k) {
    const GateInfo& g = tree->gates[static_cast<size_t>(k)];
    // Must accept exactly the pins counted in the first pass, or a slice would run into the next.
    // An element with two input pins on one net appears twice.
    for (size_t p = 1; p < g.nets.size(); ++p)
      if (g.nets[p] >= 1 && g.nets[p] <= tree->netCount) append(g.nets[p], k);
  }
  for (int32_t i = 0; i < tree->outputCount; ++i) append(tree->ports[static_cast<size_t>(i)].net, 0);
  return true;
}

// Both files close on every return. The steps depend on each other: ports and elements come first,
// filing the names builds the blocks, and tidyUpStack must close them before the tree is handed
// out.
CircuitTree* readCircuitHierarchy(const std::string& model) {
  const std::string cktName = model + ".ckt";
  const std::string nnmName = model + ".nnm";
  FileCloser ckt{std::fopen(cktName.c_str(), "rb")};
  if (!ckt.fp) {
    setProblem("Can't read %s: %s\n", cktName.c_str(), std::strerror(errno));
    return nullptr;
  }
  FileCloser nnm{std::fopen(nnmName.c_str(), "r")};
  if (!nnm.fp) {
    setProblem("Can't read %s: %s\n", nnmName.c_str(), std::strerror(errno));
    return nullptr;
  }
  xpt_set_ckt_stamp(fileno(ckt.fp), 0, 1);
  kyp_ckt_header hdr;
  if (xptfGetCktHeader(ckt.fp, &hdr) != 0) {
    setProblem("ckt file %s is corrupted\n", cktName.c_str());
    return nullptr;
  }
  if (hdr.version != KYP_CKT_VERSION) {
    setProblem("wrong ckt version in %s\n", cktName.c_str());
    return nullptr;
  }
  struct stat cst, nst;
  if (fstat(fileno(ckt.fp), &cst) != 0 || fstat(fileno(nnm.fp), &nst) != 0) {
    setProblem("Can't read %s: %s\n", cktName.c_str(), std::strerror(errno));
    return nullptr;
  }
  // Counts the files cannot hold are corrupt: every element record takes at
  // least 12 bytes of the circuit file, every net a line of the name file.
  if (hdr.outputs < 0 || hdr.inputs < 0 || hdr.elements < 0 || hdr.nets < 0 ||
      static_cast<int64_t>(hdr.elements) * 12 > static_cast<int64_t>(cst.st_size) ||
      static_cast<int64_t>(hdr.nets) * 2 > static_cast<int64_t>(nst.st_size)) {
    setProblem("ckt file %s is corrupted\n", cktName.c_str());
    return nullptr;
  }
  const int32_t vhdl = (hdr.flags & KYP_CKT_FLAG_VERILOG) ? 0 : 1;
  xpt_set_xpt_env_ckt(model.c_str(), vhdl, vhdl);
  // Owns the tree until release(), so an early return frees it directly without going through the
  // share count.
  std::unique_ptr<CircuitTree, void (*)(CircuitTree*)> tree(createCktTree(hdr.elements, hdr.nets),
                                                            [](CircuitTree* t) { delete t; });
  tree->envName = model;
  tree->vhdlNames = vhdl;
  if (!readPorts(tree.get(), ckt.fp, hdr) || !readElements(tree.get(), ckt.fp, hdr, cst.st_size, model) ||
      !readNames(tree.get(), nnmName, nnm.fp)) {
    // The open blocks belong to the tree that this return destroys, so the pointers are dropped
    // first.
    openBlocks.clear();
    return nullptr;
  }
  tidyUpStack(tree.get());
  if (!analyseNets(tree.get())) return nullptr;
  return tree.release();
}

BlockNode* cktTreeFindNode(CircuitTree* tree, const std::string& path) {
  if (!tree || !tree->top) return nullptr;
  const auto it = tree->byPath.find(path);
  return it == tree->byPath.end() ? nullptr : it->second;
}

void cktTreeIndexPaths(CircuitTree* tree) {
  // Needed because emplace does not replace an existing key, so pointers to the former blocks
  // would remain.
  tree->byPath.clear();
  if (tree->top) collectPaths(tree, tree->top.get());
}

int findNet(CircuitTree* tree, const std::string& name, int32_t* out) {
  for (int32_t i = 1; i <= tree->netCount; ++i) {
    const NetEntry& e = tree->nets[static_cast<size_t>(i)];
    // Testing hasName keeps an empty search string from matching an unnamed net. When nothing
    // matches, *out is left unchanged.
    if (e.hasName && e.name == name) {
      *out = i;
      return 1;
    }
  }
  return 0;
}

namespace {

// Makes the tree's circuit the environment's current one while it lives;
// a primitive library the naming loads on the way is kept by the tree.
class NamingScope {
 public:
  // Scopes must not nest: the inner one clears the shared library pointer, and the outer one would
  // then store null in its tree.
  explicit NamingScope(CircuitTree* tree) : tree_(tree) {
    kyp_env.ckt_name = tree->envName;
    kyp_env.vhdl_names = tree->vhdlNames;
    kyp_env.vhdl_names_2 = tree->vhdlNames;
    kyp_env.udp_lib = tree->udpLib;
  }
  ~NamingScope() {
    // Takes back the pointer, which the naming may have changed, then clears the shared one so
    // that the tree's destructor alone disposes of the library.
    tree_->udpLib = kyp_env.udp_lib;
    kyp_env.udp_lib = nullptr;
  }
  // A copy would run the destructor twice, and the second run would store a null library in the
  // tree.
  NamingScope(const NamingScope&) = delete;
  NamingScope& operator=(const NamingScope&) = delete;

 private:
  CircuitTree* tree_;
};

}  // namespace

std::string gateTypeName(CircuitTree* tree, int32_t element) {
  const int32_t type = tree->gates[static_cast<size_t>(element)].type;
  if ((type >= 1 && type <= 127) || isUdp(type)) {
    NamingScope scope(tree);
    // The string is built before the scope ends, so the circuit's library is still current during
    // the lookup.
    return xpt_comp_type_name(type);
  }
  if (type >= 128 && type <= 1024) return "behavioral";
  return "unknown";
}

// Passes the type code on without the range test of gateTypeName; `element` must be a valid index.
std::string gatePinName(CircuitTree* tree, int32_t element, int pin) {
  NamingScope scope(tree);
  return xpt_name_of_pin(tree->gates[static_cast<size_t>(element)].type, pin);
}

void circuitTreeShare(CircuitTree* tree) { ++tree->shares; }

void circuitTreeDelete(CircuitTree* tree) {
  // Null is accepted. The count is a plain int, so shares must not be changed from several threads
  // at once.
  if (tree && --tree->shares <= 0) delete tree;
}

BlockNode::~BlockNode() {
  std::vector<std::unique_ptr<BlockNode>> pending = std::move(children);
  while (!pending.empty()) {
    // Each block hands its children to the pending list before it dies, so its own destructor
    // finds none and the call depth stays constant.
    std::unique_ptr<BlockNode> b = std::move(pending.back());
    pending.pop_back();
    for (auto& c : b->children) pending.push_back(std::move(c));
    b->children.clear();
  }
}

void cktTreeWalk(const BlockNode* block, const std::function<void(const BlockNode*, int depth)>& visit) {
  if (!block) return;
  std::vector<std::pair<const BlockNode*, int>> stack{{block, 0}};
  while (!stack.empty()) {
    // Copied rather than referenced, because the pop and the pushes below would invalidate a
    // reference into the vector.
    const auto [b, depth] = stack.back();
    stack.pop_back();
    visit(b, depth);
    // Pushed in reverse so that the first sub-block is popped first, which gives the preorder.
    for (auto c = b->children.rbegin(); c != b->children.rend(); ++c) stack.emplace_back(c->get(), depth + 1);
  }
}

int cktTreeNodeCount(const BlockNode* block) {
  int n = 0;
  cktTreeWalk(block, [&n](const BlockNode*, int) { ++n; });
  return n;
}

void cktTreePrintSubBlocks(const BlockNode* block, FILE* stream) {
  size_t width = 0;
  for (const auto& c : block->children) {
    std::fprintf(stream, "%s  ", c->path.c_str());
    width += c->path.size() + 2;
    // The break comes after the path that passes the limit. Paths of 10 characters count 12 each,
    // so the sixth reaches 72 and ends the line.
    if (width > 71) {
      std::fputs("\n", stream);
      width = 0;
    }
  }
  std::fputs("\n", stream);
}

void cktTreeNodePrint(const BlockNode* block, FILE* stream, int indent) {
  cktTreeWalk(block, [stream, indent](const BlockNode* b, int depth) {
    // An empty string padded to a width yields the indent: at depth 2 from indent 0, 6 blanks.
    std::fprintf(stream, "%*s%s %d->%d...%d\n", indent + 3 * depth, "", b->path.c_str(), b->start, b->end,
                 b->deepEnd);
  });
}

void cktTreePrint(CircuitTree* tree, FILE* stream) {
  std::fputs("Hierarchy:\n", stream);
  if (tree->top) cktTreeNodePrint(tree->top.get(), stream, 0);
}

void cktTreeNodePrint2(const BlockNode* block, FILE* stream, int indent) {
  std::fprintf(stream, "%*s%s \n", indent, "", block->path.c_str());
  cktTreePrintSubBlocks(block, stream);
}

void cktTreePrint2(CircuitTree* tree, FILE* stream) {
  std::fputs("\n\n*** Top Block ***\n", stream);
  if (tree->top) cktTreeNodePrint2(tree->top.get(), stream, 0);
}

bool readLine(FILE* fp, std::string& line) {
  line.clear();
  int c;
  // Tells a last line without a newline from the end of the file: "abc" at the end is returned
  // once, and the next call gives false. A blank line returns true with an empty string.
  bool any = false;
  while ((c = std::getc(fp)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}
