// Bidirectional switches. The compiled circuit knows only elements whose pin
// 0 is their output, so every tranif0, tranif1, rtranif0, rtranif1 and rtran
// of a flattened top level (a plain tran was merged away by flattening) is
// turned into unidirectional switch elements of the same primitive, output
// on terminal 0, input on terminal 1, control on terminal 2.
//
// iTranifToGate runs once per top level after net numbering:
// it keeps one `TranifRec` per switch, classifies both switched terminals by
// their nets, cuts nets that carry too many switch terminals (the fanout
// limit), and resolves every switch whose signal can flow one way only by a
// search for signal sources through the switch network (vc_tranif.cpp).
// The switches that stay bidirectional are converted through orientation
// trees (vc_orient.cpp): every net where the switch network meets the rest
// of the circuit becomes a root, split so that the outside drivers and the
// network's value are joined by a wire gate, and each use of a switch in a
// root's tree becomes one unidirectional element ("TRAN_GATE_<n>" copies
// after the first). A design whose switch network cannot be converted ends
// the run with abort 17.
//
// Every switch terminal is taken on the net at the end of its alias chain
// (a net merged away by flattening stands for the net it was merged into).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct xpnet;
struct xpInst;
struct xpNC;
struct xpModInst;
struct ckthead;
struct TranifRec;

// Pin types of a switch terminal.
enum : std::int32_t {
  ExtInpPin = 1,    // input port net, or an internal net with drivers and no loads
  ExtOutPin = 2,    // output port net, or an internal net with loads and no drivers
  ExtInoutPin = 3,  // inout port net, or an internal net with drivers and loads
  ExtSupPin = 4,    // supply net, or a net with too many switch terminals
  IntInoutPin = 5,  // internal net without drivers and loads
  IntInpPin = 6,    // dead end across a switch from an undriven output; input of a resolved switch
  IntOutPin = 7,    // output of a resolved switch
};

// One switched terminal (0 or 1) of a switch.
struct TranifPin {
  std::int32_t PinType;
  xpnet* pPinNet;
  std::int8_t bInp;  // the terminal is the switch's input
  std::int8_t bOut;  // the terminal is the switch's output
  std::int32_t iNetNmb;
  TranifRec* pNextConnTranif;  // next terminal on the ring of this net
  std::int32_t iNextPin;       // its terminal index
  std::int32_t iNmbExtDrvrs;   // driver list length of the net when the record was made
  std::int32_t iNmbExtFanouts;
  std::int32_t iNmbIntDrvrs;   // resolved switches whose output is on the net
  std::int32_t iNmbIntFanouts;  // resolved switches whose input is on the net
};

// One switch of the top level.
struct TranifRec {
  xpInst* pInst;
  std::int32_t iNmbInsts;  // unidirectional elements made from it so far
  std::int32_t iNmb;       // sequence number from 0
  TranifPin ioPin[2];
  std::int8_t bBidir;  // 1 while bidirectional
  std::int8_t bRepl;   // terminal that became the output at the first use
  TranifRec* pNext;
};

// One net that carries switch terminals.
struct VisitNet {
  std::int32_t iNetNmb;
  xpnet* pNet;        // input net last used for this net as a tree node's far side
  std::int32_t iCnt;  // registrations; later the on-path mark and the crowding count
  VisitNet* pNext;
};

// A root net split into its parts.
struct SplitBidirNet {
  std::int32_t iNetNmb;
  xpnet* pOutNet;  // read by the former loads
  xpnet* pExtNet;  // carries the drivers from outside the switch network
  xpnet* pIntNet;  // driven by the switch network
};

// One use of a switch in an orientation tree.
struct OrientNode {
  TranifRec* pTranifRec;
  std::int32_t iInpPin;  // terminal on the far side (the use's input)
  std::int32_t iOutPin;  // terminal on the root side (the use's output)
  OrientNode* pChild;
  OrientNode* pSibling;
};

// A root of the switch network.
struct ExtBidirInpNet {
  std::int32_t iNetNmb;
  SplitBidirNet* pSplitBidirNet;
  OrientNode* pTree;
  ExtBidirInpNet* pNext;
};

// ---- Stage state and helpers (vc_tranif.cpp) --------------------------------
// (The test for a bidirectional switch, bIsItBidirGate, is declared with the
// gate tables in vc_gates.h.)

// The first switch record of the top level being converted (list order).
TranifRec* tranif_list_head();
// The circuit being converted.
ckthead* tranif_circuit();

// The record that the ring link of terminal *pin of `rec` names; *pin
// becomes that record's terminal index.
TranifRec* pGetNextConnTranifRec(TranifRec* rec, std::int32_t* pin);
// Calls fn(record, terminal index) for every terminal on the ring of
// terminal `pin` of `rec` that belongs to another switch, in ring order
// after the given one.
template <class F>
void for_other_terminals(TranifRec* rec, std::int32_t pin, F fn) {
  std::int32_t i = pin;
  TranifRec* r = pGetNextConnTranifRec(rec, &i);
  while (r && !(r == rec && i == pin)) {
    if (r != rec) fn(r, i);
    r = pGetNextConnTranifRec(r, &i);
  }
}

// Visit records: a new net gets count 1 (returns 1); a listed one counts
// up unless the pin type is ExtSupPin; returns the count.
std::int32_t iAddVisitNet(std::int32_t net_number, std::int32_t pin_type);
VisitNet* pGetVisitNetByNetNmb(std::int32_t net_number);
std::int32_t iIncrmVisitNetCnt(std::int32_t net_number);
// The first record after `after` (from the head when null) whose count is
// at least `limit`, or null.
VisitNet* pGetOverlimitNet(VisitNet* after, std::int32_t limit);
// Every record's count to 0 and remembered net to none.
void vCleanupVisitNetArr();
// Releases every visit record.
void vDeinitVisitNetArr();
// On-path marks of a net (the visit record's count).
bool net_marked(std::int32_t net_number);
void mark_net(std::int32_t net_number, bool on);

// Clears the pin flags of terminal `pin` of element e, connects it to
// `net` when one is given, and appends {e, pin} to the driver list (is
// driver 1) or the load list of the terminal's net.
void pAddNetToInst(std::int32_t pin, xpnet* net, xpInst* e, int is_driver);
// Exchanges terminals 0 and 1 of the switch (element pins and records);
// every ring keeps exactly the terminals on its net.
void vReplIoTranifPins(TranifRec* rec);
// A new net with these values, appended to `nets` and to the owner's added
// nets (no delay, initial state, bit net or alias).
xpnet* pAddTranifNet(std::uint8_t net_type, const char* name, std::uint8_t charge,
                     xpNC* drivers, xpNC* loads, xpModInst* owner, xreflist* nets);
std::int32_t iGetNmbDrvrs(const xpnet* net);
std::int32_t iGetNmbFanouts(const xpnet* net);
// The stage's allocations: zero-filled; a failure is abort 10 like every
// other exhausted allocation; a request of size 0 prints "Tranif module: Size
// of allocated momory < 0" and exits with status 1.
void* pTranifMalloc(std::size_t size);
void vTranifFree(void* block);

// ---- Orientation trees (vc_orient.cpp) ----------------------------------------

// Finds the roots of the bidirectional switches of `list`, splits their
// nets and builds their trees; the first root, or null when no net
// qualifies.
ExtBidirInpNet* pBidirTranifsToOrientTree(TranifRec* list, vc_id* module);
// Converts the trees into unidirectional elements and exchanges terminals
// so that every converted switch has its output on terminal 0; returns the
// number of copies made in the run so far.
std::int32_t iOrientTreeToUnidirInsts(vc_id* module, ExtBidirInpNet* roots);
// The node of `rec` in the tree whose level starts with `level` (all
// levels), or null.
OrientNode* find_tree_node(OrientNode* level, const TranifRec* rec);

// Run-wide counters of the conversion, never reset between top levels:
// copies made ("TRAN_GATE_<n>" is the n-th) and the suffix of the next
// "<name>_<n>" net.
extern std::int32_t vc_tranif_copy_count;
extern std::int32_t vc_tranif_net_suffix;

// Converts the bidirectional switches of the flattened top level into
// unidirectional switch elements; returns the copies made in the run so
// far. Ends the run with abort 17 when the switch network cannot be
// converted.
std::int32_t iTranifToGate(vc_id* module, std::int32_t net_count, std::int32_t fanout_limit);

}  // namespace vc
