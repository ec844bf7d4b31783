// A compiled circuit as the coverage browser sees it: a tree of blocks (the
// levels of the design hierarchy) over the element numbers, plus the element
// and net tables that the Tcl queries answer from.
//
// Numbering: elements are 1 .. gateCount and nets 1 .. netCount; entry 0 of
// both tables holds nothing. A block covers the contiguous element range
// start .. end (its own elements) and start .. deepEnd (with all blocks
// below it). The top block has the empty path and starts at 1, so that its
// ranges count the elements they cover.
//
// Block filing: elements are filed in .nnm order by their hierarchical
// names; a block is made for every path component (single characters too)
// the first time it is seen, and an element extends its block only when it
// directly follows the block's last element. Elements of a block that was
// left and is met again are filed nowhere.
//
// Lifetime: a tree is shared. The loader holds the first share; every fault
// list loaded against it holds one more (circuitTreeShare); the last
// circuitTreeDelete frees it.
//
// Naming: each tree keeps its own circuit name, VHDL-names flag and
// user-defined primitive library, and makes them the program environment's
// current ones while it names types and pins, so that several loaded
// circuits (and fault-list loads, which reset the environment) never mix
// their names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/xpt/xptio.h"

struct kyp_udp_lib;

// One block of the hierarchy.
struct BlockNode {
  BlockNode() = default;
  BlockNode(const BlockNode&) = delete;
  BlockNode& operator=(const BlockNode&) = delete;
  // Frees the sub-blocks without recursion: a chain a million blocks deep
  // (a module index can describe one) must not exhaust the stack.
  ~BlockNode();

  BlockNode* parent = nullptr;                       // none for the top block
  std::vector<std::unique_ptr<BlockNode>> children;  // sub-blocks in first-seen order
  std::string path;                                  // full hierarchical path; "" for the top
  int32_t start = 0;
  int32_t end = 0;
  int32_t deepEnd = 0;
};

// One element of the circuit.
struct GateInfo {
  int32_t type = 0;            // primitive type code
  bool hasName = false;        // false when the .nnm gave no name
  std::string name;            // hierarchical instance name
  std::vector<int32_t> nets;   // net number of each pin, first (driving) pin first
};

// One net: its name and its entry list, a slice of the tree's shared array.
// Entry 0 is the driving element (0: none); then the element of every
// further (input) pin on the net in element and pin order; then a 0 per
// primary output port on the net.
struct NetEntry {
  bool hasName = false;
  std::string name;
  int64_t first = 0;   // offset of the slice in CircuitTree::netEntries
  int32_t count = 0;   // entries filled
};

struct CircuitTree {
  CircuitTree();
  ~CircuitTree();
  CircuitTree(const CircuitTree&) = delete;
  CircuitTree& operator=(const CircuitTree&) = delete;

  std::unique_ptr<BlockNode> top;
  std::unordered_map<std::string, BlockNode*> byPath;  // every block by its full path
  int shares = 1;
  std::vector<kyp_ckt_port> ports;  // output ports first, then input ports
  int32_t outputCount = 0;
  int32_t gateCount = 0;
  std::vector<GateInfo> gates;      // 0 .. gateCount
  int32_t netCount = 0;
  std::vector<NetEntry> nets;       // 0 .. netCount
  std::vector<int32_t> netEntries;  // the entry lists of all nets

  // What naming needs of this circuit (see the header comment).
  std::string envName;
  int32_t vhdlNames = 0;
  kyp_udp_lib* udpLib = nullptr;
};

// Reads "<model>.ckt" and "<model>.nnm" into a new tree (one share), or
// returns null with problemReport set.
CircuitTree* readCircuitHierarchy(const std::string& model);

// A new tree with zeroed tables for the counts, its top block and one share.
CircuitTree* createCktTree(int32_t elementCount, int32_t netCount);

// Stores element n's name and files it into the block tree. Call for the
// elements in .nnm order between createCktTree and tidyUpStack.
void cktTreeStoreGate(CircuitTree* tree, const std::string& name, int32_t n);

// Closes the blocks still open after the last element.
void tidyUpStack(CircuitTree* tree);

// Builds the net entry lists from the ports and the elements' pins. Returns
// false (problemReport set) when an element's driving pin names a net
// outside 0 .. netCount; further pins outside 1 .. netCount are reported on
// standard output and skipped.
bool analyseNets(CircuitTree* tree);

// The block with that full path ("" is the top block), or null.
BlockNode* cktTreeFindNode(CircuitTree* tree, const std::string& path);

// The first net (searched 1 .. netCount) named `name` into *out: 1, or 0.
int findNet(CircuitTree* tree, const std::string& name, int32_t* out);

// The type name of an element: built-in and user-defined primitives by the
// primitive tables in this circuit's naming style, "behavioral" for
// behaviour models, "unknown" otherwise.
std::string gateTypeName(CircuitTree* tree, int32_t element);

// The name of pin `pin` (from 1) of the element's type.
std::string gatePinName(CircuitTree* tree, int32_t element, int pin);

// Adds a share; releases one share and frees the tree with the last.
void circuitTreeShare(CircuitTree* tree);
void circuitTreeDelete(CircuitTree* tree);

// The number of blocks in the subtree.
int cktTreeNodeCount(const BlockNode* block);

// Calls `visit` for `block` and every block below it, in preorder (a block,
// then its sub-blocks in order), with the depth below `block` (0 for it).
// Iterative, so the depth of the tree is not limited by the stack.
void cktTreeWalk(const BlockNode* block, const std::function<void(const BlockNode*, int depth)>& visit);

// Rebuilds tree->byPath from the block tree (after the tree was replaced).
void cktTreeIndexPaths(CircuitTree* tree);

// ---- Module index files ----

// Writes the block tree as a module index file to an open stream; returns 1.
int cktTreeDump(CircuitTree* tree, FILE* stream);

// Reads the module index file at `path` (at most `count` entries; negative:
// all) and makes its first block the tree's top block: 1, or 0 with
// problemReport set and the tree unchanged.
int cktTreeLoadIndex(CircuitTree* tree, const std::string& path, int count);

// ---- Printers (the console browser's listings) ----

// "Hierarchy:\n" and one line "<path> <start>-><end>...<deepEnd>" per block,
// depth first, three more blanks per level.
void cktTreePrint(CircuitTree* tree, FILE* stream);
void cktTreeNodePrint(const BlockNode* block, FILE* stream, int indent);

// "\n\n*** Top Block ***\n", the top block's path and its sub-block listing.
void cktTreePrint2(CircuitTree* tree, FILE* stream);

// After `indent` blanks, the block's path as "%s \n" and its sub-block
// listing.
void cktTreeNodePrint2(const BlockNode* block, FILE* stream, int indent);

// The sub-block listing: each path and two blanks, a newline when the
// running width passes 71, a final newline.
void cktTreePrintSubBlocks(const BlockNode* block, FILE* stream);

// Reads one line of any length (without its newline) from the circuit's
// text files; false at end of file.
bool readLine(FILE* fp, std::string& line);
