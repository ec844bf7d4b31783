// The class writers of udp2kyp and the gate-network builders they share.
//
// Every function of a table (a combinational output; the data, set, clear,
// hold, enable and control inputs of flip-flops and latches) becomes a
// two-level network of the suite's gates written into the module being
// built. Gate choice for realised value r and dominant input value d:
//   r = 1: second level "or",  first level "and" (d = 1) or "nor" (d = 0)
//   r = 0: second level "and", first level "nand" (d = 1) or "or" (d = 0)
// With r = 1 the net is 1 exactly where a row matches; with r = 0 it is 0
// exactly where a row matches. Instance bases are prefix_r_d (letters H/L)
// and prefix_r_dk for the row gates.
//
// Every builder returns the name of the net that carries the function: its
// net N, an input (plain, in_INV or in_BUF), or a constant "1'b0"/"1'b1";
// an empty name means "nothing applies". No returned net is left undriven.
#pragma once

#include <string>

#include "udp2kyp/udp_classes.h"
#include "udp2kyp/udp_model.h"

namespace udp {

// Writers, one module each; false when the class record cannot be built
// (nothing written: the caller writes the primitive as not converted).
bool bAddKypComb(UdpInp& u, int combBuf, int accur);
bool bAddKypOneDff(UdpInp& u, int nClc, int accur, int cellFlag);
bool bAddKypTwoDff(UdpInp& u, int accur, int cellFlag);
bool bAddKypDlatch(UdpInp& u, int accur, int cellFlag);

// Two-level network for the rows whose output is v, on net N. With
// `bufReq` a single one-literal row is written as a buffer onto N; without,
// the literal itself (with the row's polarity) is returned. `counter` counts
// the gates written.
std::string pcAddTermsNet(const TermLink& rows, const NameLink& inputs, const std::string& net,
                          UdpSymb v, const std::string& prefix, int& counter, bool bufReq);
// Control network over the rows with output v (all rows for A), realising
// value r, on net N. x0/x1: extra first-level inputs for rows with output
// 0/1; e1/e2: extra second-level inputs. With `mustDrive` a single-row
// network always drives N. Empty when no row applies.
std::string pcAddCtrlNet(const TermLink& rows, const NameLink& inputs, const std::string& net,
                         UdpSymb v, UdpSymb r, const std::string& prefix, const std::string& x0,
                         const std::string& x1, const std::string& e1, const std::string& e2,
                         int accur, bool mustDrive = false);
// k buffers S_BUF0 .. S_BUF(k-1) after S; returns the last net (S for k = 0).
std::string pcAddBufChain(const std::string& start, int k);
// The function of rows in which only one input has 0 or 1 symbols.
std::string pcGetOneInpFunc(const TermLink& rows, const NameLink& inputs);
// Data input network of two or more inputs on net N.
std::string pcAddDataLogic(const TermLink& rows, const NameLink& inputs, const std::string& net,
                           int accur);
// Active-low set and clear from the set and hold rows (both "1'b1" when
// inactive).
void vAddSetClrLogic(const TermLink& setRows, const TermLink& holdRows, const NameLink& inputs,
                     std::string& set, std::string& clear, int accur);
// gate name_gate (name_gate; control, hold); returns the new net.
std::string pcAddAndStage(const std::string& control, const std::string& hold,
                          const std::string& gate, const std::string& name);

}  // namespace udp
