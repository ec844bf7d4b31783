// The module writer's frame and the per-library statistics.
#include "udp2kyp/udp_verout.h"

#include "lib/vcmsg/vcmsg.h"

namespace udp {

namespace {

// Builds Verilog text and counts instances through one shared state object, so one library and one
// module can be in progress at a time. A library runs from `vInitVerOut` to `vDeinitVerOut`. A
// module is collected between `vBeginModule` and `tEndModule`: head first, then the body's
// instances, then `iAddInpInvBuf`, because the body's requests for inverted or buffered inputs
// decide what that last step writes. The collected text reaches the output file once
// `vSetPendingModule` has kept it and `vEndPrimitive` writes it; with nothing pending, the
// primitive's raw text goes out instead.
struct VerOut {
  std::FILE* pOutFile = nullptr;
  std::FILE* pLogFile = nullptr;
  int bCellDefine = 0;
  int iNmbUdp = 0;
  int iNmbInst = 0;
  NameLink pNotConvNames;
  std::vector<int> piInpFlags;  // per table input: bit 1 inverted used, bit 2 buffered used
  // True from the module head until the input section has been written.
  bool bFlagsLive = false;
  bool bCollect = false;       // lines go to `collected`, instances to `insts`
  std::string collected;
  std::vector<ModInst> insts;
  int iInstAtBegin = 0;
  std::string pending;         // the module that replaces the open primitive
  bool bPending = false;
  // Not reset by `vInitVerOut`, so it keeps adding up across libraries.
  int iNmbNotConvTotal = 0;
};

VerOut w;

// While a module is collected nothing reaches the file; a null output file drops the line
// silently.
void vPutLine(const std::string& line) {
  if (w.bCollect) {
    w.collected += line;
    return;
  }
  if (w.pOutFile) std::fwrite(line.data(), 1, line.size(), w.pOutFile);
}

std::string pcIndent(int level) { return std::string(static_cast<size_t>(2 * level), ' '); }

}  // namespace

std::string pcVerName(const std::string& name) {
  if (!name.empty() && name[0] == '\\') return name + " ";
  return name;
}

void vInitVerOut(std::FILE* out, std::FILE* log, int cellFlag) {
  w.pOutFile = out;
  w.pLogFile = log;
  w.bCellDefine = cellFlag;
  if (w.bCellDefine == 1) vPutLine("`celldefine\n");
  w.iNmbUdp = 0;
  w.iNmbInst = 0;
  w.pNotConvNames.clear();
  w.piInpFlags.clear();
  w.bFlagsLive = false;
  w.bCollect = false;
  w.collected.clear();
  w.insts.clear();
  w.pending.clear();
  w.bPending = false;
}

void vAddUdpVerOut() { ++w.iNmbUdp; }

void vDeinitVerOut() {
  if (w.bCellDefine == 1) vPutLine("`endcelldefine\n");
  if (std::FILE* log = w.pLogFile) {
    const int nConv = w.iNmbUdp - static_cast<int>(w.pNotConvNames.size());
    std::fprintf(log, "Number of UDPs in input library=%d\n", w.iNmbUdp);
    std::fprintf(log, "Number of UDPs successfully converted=%d\n", nConv);
    std::fprintf(log, "Number of UDP instantiations=%d\n", w.iNmbInst);
    if (!w.pNotConvNames.empty()) {
      std::fputs("UDP not converted:\n", log);
      vPrintNameLinkFile(log, w.pNotConvNames);
    }
    // No primitive converted: nothing was expanded, the factor is 0.
    const float factor =
        nConv > 0 ? static_cast<float>(w.iNmbInst) / static_cast<float>(nConv) : 0.0f;
    // With 12 instances and 4 converted primitives the log shows 3.00.
    std::fprintf(log, "Expention factor=%.2f\n", static_cast<double>(factor));
    std::fflush(log);
  }
  w.pNotConvNames.clear();
}

int iGetNmbInst() { return w.iNmbInst; }

// An index outside the flags is ignored; `bits` may be 3 to drop both requests.
void vClearInpFlag(int k, int bits) {
  if (k >= 0 && k < static_cast<int>(w.piInpFlags.size())) w.piInpFlags[static_cast<size_t>(k)] &= ~bits;
}

void vWriteComment(const std::string& text) { vPutLine(text + "\n"); }

void vWriteInst(const std::string& gate, const std::string& base, const std::string& out,
                const std::vector<std::string>& inputs) {
  std::string line = pcIndent(1) + gate + " " + base + "_INST (" + pcVerName(out) + ",";
  for (const std::string& in : inputs) line += pcVerName(in) + ",";
  // Each name left a comma behind it, so the last one turns into the closing parenthesis: and, N1,
  // Q, {a, b} gives "and N1_INST (Q,a,b);".
  line.back() = ')';
  line += ";\n";
  vPutLine(line);
  ++w.iNmbInst;
  if (w.bCollect) w.insts.push_back({gate, out, inputs});
}

// Returns the net name at once, while its inverter is written later from the flag set here. `k`
// must be a valid index of `inputs`; repeated requests still lead to a single gate.
std::string pcInvInp(const NameLink& inputs, int k) {
  if (k >= 0 && k < static_cast<int>(w.piInpFlags.size())) w.piInpFlags[static_cast<size_t>(k)] |= 1;
  return inputs[static_cast<size_t>(k)] + "_INV";
}

std::string pcBufInp(const NameLink& inputs, int k) {
  if (k >= 0 && k < static_cast<int>(w.piInpFlags.size())) w.piInpFlags[static_cast<size_t>(k)] |= 2;
  return inputs[static_cast<size_t>(k)] + "_BUF";
}

void vWriteModuleHead(const UdpInp& u) {
  // The ports stand in the primitive's own order, the notifier included,
  // because cells instantiate primitives by position.
  std::string line = "module " + u.pcName + " (" + pcVerName(u.pcOutName) + ",";
  for (const std::string& p : u.pPortNames) line += pcVerName(p) + ",";
  line.back() = ')';
  line += ";\n";
  vPutLine(line);
  vPutLine(pcIndent(1) + "output " + pcVerName(u.pcOutName) + ";\n");
  if (!u.pPortNames.empty()) {
    std::string in = pcIndent(1) + "input ";
    for (const std::string& p : u.pPortNames) in += pcVerName(p) + ",";
    in.back() = ';';
    vPutLine(in + "\n");
  }
  if (u.eInitVal != ERR) {
    const char* v = u.eInitVal == L ? "1'b0" : u.eInitVal == X ? "1'bx" : "1'b1";
    vPutLine(pcIndent(1) + "initial " + pcVerName(u.pcOutName) + " = " + v + ";\n");
  }
  // Sized by the table inputs, not by the ports, since `k` in the flag functions counts table
  // inputs.
  w.piInpFlags.assign(u.pInpNames.size(), 0);
  w.bFlagsLive = true;
}

int iAddInpInvBuf(const NameLink& inputs, int level) {
  int n = 0;
  vWriteComment("//Input invertors and buffers");
  if (w.bFlagsLive) {
    for (size_t k = 0; k < inputs.size() && k < w.piInpFlags.size(); ++k) {
      const std::string& in = inputs[k];
      // The two flags are tested separately: flags 1, 0, 3 for three inputs write three gates, two
      // of them for the last input.
      if (w.piInpFlags[k] & 1) {
        std::string line = pcIndent(level) + "not " + in + "_INV_INST (" + pcVerName(in + "_INV") +
                           "," + pcVerName(in) + ");\n";
        vPutLine(line);
        ++w.iNmbInst;
        ++n;
        // Recorded like any other instance, so that the list stays equal to the gates counted
        // since `vBeginModule`.
        if (w.bCollect) w.insts.push_back({"not", in + "_INV", {in}});
      }
      if (w.piInpFlags[k] & 2) {
        std::string line = pcIndent(level) + "buf " + in + "_BUF_INST (" + pcVerName(in + "_BUF") +
                           "," + pcVerName(in) + ");\n";
        vPutLine(line);
        ++w.iNmbInst;
        ++n;
        if (w.bCollect) w.insts.push_back({"buf", in + "_BUF", {in}});
      }
    }
  }
  w.piInpFlags.clear();
  w.bFlagsLive = false;
  vPutLine("endmodule\n");
  return n;
}

void vAddUnknownUdp(const UdpInp& u, const std::string& reason) {
  w.pNotConvNames.push_back(u.pcName);
  ++w.iNmbNotConvTotal;
  // Dropping the pending module makes `vEndPrimitive` fall back to the primitive's own text.
  w.bPending = false;
  w.pending.clear();
  vc::vcmsg_emit(vc::SEV_WARNING, 0,
                 "KYP/VLCC WARNING: primitive `" + u.pcName + "' not converted: " + reason + "\n");
}

void vBeginModule() {
  w.bCollect = true;
  w.collected.clear();
  w.insts.clear();
  w.iInstAtBegin = w.iNmbInst;
}

ModuleText tEndModule() {
  ModuleText m{std::move(w.collected), std::move(w.insts)};
  w.bCollect = false;
  w.collected.clear();
  w.insts.clear();
  // Takes the module's gates back out of the count: from 40, a module of 6 gives 46 and returns to
  // 40 here; `vSetPendingModule` adds the 6 again if it is kept.
  w.iNmbInst = w.iInstAtBegin;
  return m;
}

void vSetPendingModule(ModuleText m) {
  w.iNmbInst += static_cast<int>(m.insts.size());
  w.pending = std::move(m.text);
  w.bPending = true;
}

void vEndPrimitive(const std::string& raw) {
  // Collection must have ended by now, or the text would land in `collected` instead of the file.
  vPutLine(w.bPending ? w.pending : raw);
  w.pending.clear();
  w.bPending = false;
}

int iGetNmbNotConverted() { return w.iNmbNotConvTotal; }

}  // namespace udp
