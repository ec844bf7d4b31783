// The module index file: the block tree as text, one line per block in
// breadth-first order ("preorder modules 1.0 <count>", then
// "<line> <parent line> <sub-blocks> <start> <end> <deep end> <path>").
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/problem.h"

int cktTreeDump(CircuitTree* tree, FILE* stream) {
  std::fprintf(stream, "preorder modules 1.0 %d\n", cktTreeNodeCount(tree->top.get()));
  struct Pending {
    const BlockNode* block;
    int parentLine;
  };
  std::deque<Pending> queue;
  if (tree->top) queue.push_back({tree->top.get(), -1});
  int line = 0;
  while (!queue.empty()) {
    const Pending p = queue.front();
    queue.pop_front();
    std::fprintf(stream, "%d %d %d %d %d %d %s\n", line, p.parentLine, static_cast<int>(p.block->children.size()),
                 p.block->start, p.block->end, p.block->deepEnd, p.block->path.c_str());
    for (const auto& c : p.block->children) queue.push_back({c.get(), line});
    ++line;
  }
  return 1;
}

namespace {

// Reads up to six decimal numbers and the path token of an index line;
// returns the number of fields read (as a scanf would count them).
int parseIndexLine(const std::string& line, long long nums[6], std::string* path) {
  const char* p = line.c_str();
  int fields = 0;
  for (; fields < 6; ++fields) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fields;
    nums[fields] = v;
    p = end;
  }
  while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
  const char* e = p;
  while (*e && *e != ' ' && *e != '\t' && *e != '\r') ++e;
  path->assign(p, e);
  return e == p ? 6 : 7;
}

}  // namespace

int cktTreeLoadIndex(CircuitTree* tree, const std::string& path, int count) {
  FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) {
    setProblem("Can't read %s: %s", path.c_str(), std::strerror(errno));
    return 0;
  }
  struct Closer {
    FILE* fp;
    ~Closer() { std::fclose(fp); }
  } closer{fp};
  std::string line;
  int declared = -1;
  char tail = 0;
  if (!readLine(fp, line) || std::sscanf(line.c_str(), "preorder modules 1.0 %d%c", &declared, &tail) < 1 ||
      declared < 1) {
    setProblem("file %s is not a Module index or is corrupted", path.c_str());
    return 0;
  }
  const int wanted = (count < 0 || count > declared) ? declared : count;
  // Blocks by line number; the first is the new top, the rest hang below it.
  std::vector<BlockNode*> byLine;
  std::unique_ptr<BlockNode> newTop;
  std::vector<std::unique_ptr<BlockNode>> orphans;
  for (int read = 0; read < wanted; ++read) {
    if (!readLine(fp, line)) {
      setProblem("Premature end of module index %s at line %d (expected %d more entries)", path.c_str(), read + 2,
                 wanted - read);
      return 0;
    }
    long long nums[6];
    std::string blockPath;
    if (parseIndexLine(line, nums, &blockPath) < 6) {
      setProblem("Misread of module index %s at line %d:\n%s", path.c_str(), read + 2, line.c_str());
      return 0;
    }
    const long long parent = nums[1];
    if (parent >= static_cast<long long>(byLine.size())) {
      setProblem("Module index %s at line %d: parent %lld is no earlier entry", path.c_str(), read + 2, parent);
      return 0;
    }
    auto block = std::make_unique<BlockNode>();
    block->path = blockPath;
    block->start = static_cast<int32_t>(nums[3]);
    block->end = static_cast<int32_t>(nums[4]);
    block->deepEnd = static_cast<int32_t>(nums[5]);
    BlockNode* raw = block.get();
    if (parent >= 0) {
      raw->parent = byLine[static_cast<size_t>(parent)];
      raw->parent->children.push_back(std::move(block));
    } else if (!newTop) {
      newTop = std::move(block);
    } else {
      orphans.push_back(std::move(block));  // a second root: not part of the tree
    }
    byLine.push_back(raw);
  }
  if (!newTop) {
    // The first line named a parent: refused above, so this cannot happen;
    // kept as a guard for an index without a root.
    setProblem("file %s is not a Module index or is corrupted", path.c_str());
    return 0;
  }
  tree->top = std::move(newTop);
  cktTreeIndexPaths(tree);
  return 1;
}
