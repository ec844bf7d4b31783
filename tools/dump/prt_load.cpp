// Loading a compiled circuit and its names into the printers' tables.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "tools/dump/prt_circuit.h"

// Turns a model's ckt and nnm files into the shared tables in prt. init() opens both files,
// input() checks the circuit and links its pins to nets, and read_nnm() then adds the names; the
// order matters because each step uses what the one before stored. Element records stay in
// prt.components, while comps and the pin links hold pointers into it, so neither that vector nor
// comps may be resized after linking. The two functions that look for problems return a text,
// empty when they find none, and input() ends the program with it.
prt_circuit prt;

namespace {

}  // namespace

// Writes to standard output, whereas nnm_fail uses standard error. It must not return: input()
// goes straight on to use the value it has just rejected.
void prt_ckt_fail(const char* fmt, ...) {
  std::fputs("dumpXXX:CKT file did not expand correctly (", stdout);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt, ap);
  va_end(ap);
  std::fputs(")\n", stdout);
  std::fflush(stdout);
  std::exit(PRT_EXIT_CIRCUIT);
}

namespace {

[[noreturn]] void nnm_fail(int line, const char* fmt, ...) {
  std::fprintf(stderr, "%s: %s: line %d: ", prt.prog.c_str(),
               sysfile(prt.modelname, "nnm").c_str(), line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(PRT_EXIT_USAGE);
}

// Reads one line of any length; false at end of file.
bool get_line(FILE* fp, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(fp)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts as a line; with nothing read since the last
  // newline, this is the end of the file.
  return !line.empty();
}

// Splits a line into blank-separated fields.
void split(const std::string& line, std::vector<std::string_view>& out) {
  // The views point into `line` and hold only until the caller reads the next line into it.
  // Anything to be kept must be copied first, as printable() does.
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    // Trailing blanks leave j equal to i, and no empty field is added for them.
    if (j > i) out.emplace_back(line.data() + i, j - i);
    i = j;
  }
}

// A decimal field as scanf's %d reads it; false when it is not a number.
bool to_int(std::string_view s, long long& v) {
  if (s.empty()) return false;
  // strtoll needs a terminating null, which a view into the middle of a line does not have.
  std::string t(s);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  v = std::strtoll(t.c_str(), &end, 10);
  // The whole field must be used up: "12" passes, while "12x" stops at the x and fails.
  return end != t.c_str() && *end == '\0' && errno == 0;
}

// The next significant line of the names file, split; false at its end.
bool next_fields(FILE* fp, int& line_no, std::string& line, std::vector<std::string_view>& f) {
  while (get_line(fp, line)) {
    // Blank lines are counted too, so that the number in a message matches the line in the file.
    ++line_no;
    split(line, f);
    if (!f.empty()) return true;
  }
  return false;
}

// printf into a string.
std::string text_of(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text_of(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[256];
  // Text beyond 255 characters is cut off; the messages built here are short.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

// The name as the printers store it.
std::string printable(std::string_view raw) {
  std::string name(raw);
  // The form is chosen when a name is stored, not when it is printed, so both settings must be in
  // place before read_nnm() runs. With vhdl_names 0 the name goes through xpt_make_escaped_name;
  // otherwise cln_nm changes it, unless do_original_names keeps it as read.
  if (kyp_env.vhdl_names == 0) {
    name = xpt_make_escaped_name(name.c_str(), 1, 1, 1);
  } else if (prt.do_original_names == 0) {
    cln_nm(name);
  }
  return name;
}

}  // namespace

std::string prt_port_problem(const std::vector<kyp_ckt_port>& ports, int32_t nets) {
  const int32_t count = static_cast<int32_t>(ports.size());
  // One extra slot lets port numbers 1..count index directly; slot 0 stays unused.
  std::vector<char> seen(ports.size() + 1, 0);
  for (int32_t k = 0; k < count; ++k) {
    const kyp_ckt_port& p = ports[static_cast<size_t>(k)];
    if (p.port < 1 || p.port > count)
      return text_of("port record %d: port number %d outside 1..%d", k + 1, p.port, count);
    // Net 0 is accepted: it has its own entry in prt.nets, which read_nnm() names from "$".
    if (p.net < 0 || p.net > nets) return text_of("port record %d: net %d outside 0..%d", k + 1, p.net, nets);
    // A repeated number is not reported here but through the gap it leaves: ports 1, 1, 3 leave
    // slot 2 clear, and the loop below names port 2.
    seen[static_cast<size_t>(p.port)] = 1;
  }
  // Two records with one port number leave another number without one.
  for (int32_t k = 1; k <= count; ++k)
    if (!seen[static_cast<size_t>(k)]) return text_of("port %d has no port record", k);
  return "";
}

std::string prt_element_problem(const std::vector<int32_t>& words, int32_t elements, int32_t nets) {
  const size_t total = words.size();
  size_t pos = 0;
  for (int32_t i = 1; i <= elements; ++i) {
    // The three leading words must lie inside the section before r[0] and r[2] are read. pos never
    // passes total, so the subtraction further down cannot wrap.
    if (pos + 3 > total) return text_of("element %d lies past the element section", i);
    const int32_t* r = words.data() + pos;
    const int32_t size = r[0];
    const int32_t pins = r[2];
    // Size is in bytes: 12 for the three leading words and 8 for each pin. A record of 28 bytes
    // has room for (28 - 12) / 8 = 2 pins and takes 7 words. Dividing the size, rather than
    // multiplying the pin count, keeps a huge count from overflowing.
    if (size < 12 || size % 4 != 0 || pins < 0 || pins > (size - 12) / 8 ||
        static_cast<size_t>(size / 4) > total - pos)
      return text_of("element %d: record size %d with %d pins", i, size, pins);
    for (int32_t k = 0; k < pins; ++k) {
      // The no-fault bit shares the word with the direction and has to be masked off before the
      // range test, as input() does when it links the pin.
      const int32_t dir = r[3 + 2 * k] & ~KYP_CKT_PIN_NOFAULT;
      const int32_t net = r[3 + 2 * k + 1];
      if (net < 0 || net > nets) return text_of("element %d: pin %d on net %d outside 0..%d", i, k + 1, net, nets);
      if (dir < 1 || dir > 3) return text_of("element %d: pin %d with direction %d", i, k + 1, dir);
    }
    // Advances by the record's size, not by its pins, because a record may hold further words
    // after them.
    pos += static_cast<size_t>(size / 4);
  }
  return "";
}

std::string sysfile(const std::string& name, const char* ext) {
  std::string f = name + "." + ext;
  // The limit covers the whole name, with the dot and the extension.
  if (f.size() > PRT_MAX_FILENAME) {
    std::fprintf(stderr, "%s: file name too long: %s\n", prt.prog.c_str(), f.c_str());
    std::exit(PRT_EXIT_USAGE);
  }
  return f;
}

void init(const char* prog, const char* model) {
  prt.prog = prog;
  prt.modelname = model;
  const std::string ckt = sysfile(prt.modelname, "ckt");
  prt.ckt = ::open(ckt.c_str(), O_RDONLY);
  if (prt.ckt < 0) {
    std::fprintf(stderr, "%s: %s does not exist\n", prog, ckt.c_str());
    std::exit(PRT_EXIT_USAGE);
  }
  const std::string nnm = sysfile(prt.modelname, "nnm");
  // The names are read to their end: a device such as /dev/zero would not end.
  if (std::string why; xpt_not_regular(nnm, &why)) {
    std::fprintf(stderr, "%s: %s %s\n", prog, nnm.c_str(), why.c_str());
    std::exit(PRT_EXIT_USAGE);
  }
  // input() uses this handle only to compare the file's size with the net count; read_nnm() closes
  // it and opens the file afresh.
  prt.nnm_file = std::fopen(nnm.c_str(), "r");
  if (!prt.nnm_file) {
    std::fprintf(stderr, "%s: %s does not exist\n", prog, nnm.c_str());
    std::exit(PRT_EXIT_USAGE);
  }
  // Must be set before prt_prepare_output(), which gives this stream its buffer.
  prt.vhdl_file = stdout;
}

bool prt_is_wired_gate(int32_t t) {
  return t == 33 || t == 34 || t == 35 || t == 37 || t == 40 || t == 41;
}

bool prt_has_params(int32_t t) { return (t >= 1 && t <= 127) || (t >= 4097 && t <= 6144); }

bool prt_gate_group(int32_t t) {
  switch (t) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case INV:
    case XOR_GATE: case XNOR_GATE: case DLATCH: case DFF1: case RAM: case MPRAM: case CRAM:
    case CMPRAM:
      return true;
    default:
      // Types 4097 to 6144 have no case of their own and count as gates; prt_has_params uses the
      // same range.
      return t >= 4097 && t <= 6144;
  }
}

bool prt_bufif_group(int32_t t) { return t == BUFIF0 || t == BUFIF1 || t == NOTIF0 || t == NOTIF1; }

bool prt_switch_group(int32_t t) {
  return t == NMOS || t == PMOS || t == RNMOS || t == RPMOS || t == CMOS || t == RCMOS;
}

bool prt_wired_group(int32_t t) {
  return t == WIRED_AND || t == WIRED_OR || t == WIRED_BUS || t == WIRED_REG || t == WIRED_TRI0 ||
         t == WIRED_TRI1 || t == DEL;
}

void input(int fd) {
  prt.header.version = 999;
  // A failed read may have left part of a header behind, so the version is set to 999 again and
  // the check below reports it as 0x3e7.
  if (xptGetCktHeader(fd, &prt.header) != 0) prt.header.version = 999;
  prt.version = prt.header.version;
  if (prt.version != KYP_CKT_VERSION) {
    std::printf("dumpXXX:CKT file did not expand correctly or is the wrong version.(0x%x)\n",
                static_cast<unsigned>(prt.version));
    std::fflush(stdout);
    std::exit(PRT_EXIT_CIRCUIT);
  }
  const kyp_ckt_header& h = prt.header;
  prt.technology = static_cast<int16_t>(h.flags & 3);
  if (h.flags & KYP_CKT_FLAG_VERILOG) {
    prt.vhdl_ckt_file_flag = 0;
    xpt_udp_load();
  } else {
    prt.vhdl_ckt_file_flag = 1;
  }
  // Comes before the counts are cast to size_t, where a negative one would turn into a huge size.
  if (h.ports < 0 || h.elements < 0 || h.elem_size < 0 || h.nets < 0)
    prt_ckt_fail("negative counts");
  if (h.elem_size % 4 != 0) prt_ckt_fail("element section size %d is not a multiple of 4", h.elem_size);
  // Every record takes at least 12 bytes, so a section of 36 bytes holds at most 3 elements. This
  // bound also keeps elements + 1 from overflowing.
  if (h.elements > h.elem_size / 12)
    prt_ckt_fail("%d elements cannot fit a section of %d bytes", h.elements, h.elem_size);
  // The tables below need nets + 1 entries, which would overflow for this one value.
  if (h.nets == INT32_MAX) prt_ckt_fail("net count %d", h.nets);

  prt.port_count = h.ports;
  prt.ports_size = 8 * h.ports;
  if (prt.port_count != 0) {
    prt.ports.resize(static_cast<size_t>(prt.port_count));
    if (xptGetCktPorts(fd, prt.ports.data(), prt.port_count) != prt.port_count) {
      std::printf("dumpXXX:CKT file did not expand correctly (missing ports)\n");
      std::fflush(stdout);
      std::exit(PRT_EXIT_CIRCUIT);
    }
  }
  if (const std::string why = prt_port_problem(prt.ports, h.nets); !why.empty()) prt_ckt_fail("%s", why.c_str());
  // The counts must fit the files before anything is allocated for them.
  struct stat st {};
  // With 2 ports, a file of 100 bytes leaves 100 - 28 - 16 = 56 for the elements. Only a regular
  // file has a size to compare; for other input the read below finds the shortage.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<long long>(h.elem_size) > static_cast<long long>(st.st_size) - 28 - 8LL * h.ports)
    prt_ckt_fail("short element section");
  struct stat nst {};
  // The shortest net line, such as "1 0 0 0 a" with its newline, takes 10 bytes, so 3 nets need at
  // least 30. The product is formed in long long, as a large count would overflow an int.
  if (prt.nnm_file && ::fstat(fileno(prt.nnm_file), &nst) == 0 && S_ISREG(nst.st_mode) &&
      10LL * h.nets > static_cast<long long>(nst.st_size)) {
    std::fprintf(stderr, "%s: %s: %d net lines cannot fit its %lld bytes\n", prt.prog.c_str(),
                 sysfile(prt.modelname, "nnm").c_str(), h.nets, static_cast<long long>(nst.st_size));
    std::exit(PRT_EXIT_USAGE);
  }
  const size_t words = static_cast<size_t>(h.elem_size) / 4;
  if (words != 0) {
    prt.components.resize(words);
    if (xptGetWordArray(fd, prt.components.data(), static_cast<int>(words)) != 0)
      prt_ckt_fail("short element section");
  }
  prt.nbr_comps = h.elements;
  prt.nbr_nets = h.nets;
  prt.MAX_NET_COUNT = h.nets + 1;
  // Elements are numbered from 1, so entry 0 stays empty. The table gets its full size now because
  // the pin links keep addresses of its entries.
  prt.comps.assign(static_cast<size_t>(prt.nbr_comps) + 1, comp_rec{});
  prt.nets.assign(static_cast<size_t>(prt.nbr_nets) + 1, net_rec{});

  // Check every record before linking any.
  if (const std::string why = prt_element_problem(prt.components, prt.nbr_comps, prt.nbr_nets); !why.empty())
    prt_ckt_fail("%s", why.c_str());
  size_t pos = 0;
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    comp_rec& c = prt.comps[static_cast<size_t>(i)];
    c.number = i;
    // Finding the next record relies on the sizes checked just above; an unchecked size could
    // carry pos outside the section.
    c.rec = prt.components.data() + pos;
    pos += static_cast<size_t>(c.size() / 4);
  }
  // Link the pins.
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    comp_rec& c = prt.comps[static_cast<size_t>(i)];
    int16_t inputs = 0;
    for (int32_t k = 0; k < c.pins(); ++k) {
      int32_t* pin = c.pin(k);
      net_rec& n = prt.nets[static_cast<size_t>(pin[1])];
      n.number = pin[1];
      // Direction 1 makes the pin a driver of its net. Directions 2 and 3 both go to the load list
      // and count as inputs of the element.
      if ((pin[0] & ~KYP_CKT_PIN_NOFAULT) == 1) {
        n.driver_list.push_back(pin_link{pin, &c});
        ++n.drivers;
      } else {
        n.load_list.push_back(pin_link{pin, &c});
        ++n.loads;
        ++inputs;
      }
    }
    c.unready = inputs;
    c.inputs = inputs;
  }
}

// Needs the counts and tables from input(). The file holds the net lines first, then the element
// lines; inside each block the order is free, because the number on the line picks the entry. As
// numbers outside 1..n and repeated ones are refused, n accepted lines name each of the n entries
// exactly once.
void read_nnm() {
  if (prt.nnm_file) std::fclose(prt.nnm_file);
  prt.nnm_file = std::fopen(sysfile(prt.modelname, "nnm").c_str(), "r");
  if (!prt.nnm_file) std::exit(PRT_EXIT_USAGE);
  FILE* fp = prt.nnm_file;
  // Net 0 has no line in the file, since numbers there start at 1, so it gets its name here.
  prt.nets[0].name = printable("$");
  prt.nets[0].named = true;
  std::string line;
  std::vector<std::string_view> f;
  int line_no = 0;
  for (int32_t i = 0; i < prt.nbr_nets; ++i) {
    if (!next_fields(fp, line_no, line, f))
      nnm_fail(line_no + 1, "%d net lines expected, the file ends after %d", prt.nbr_nets, i);
    long long number = 0, d = 0, l = 0, kind = 0;
    // Fields two and three must be numbers, but only the net number, kind and name are stored.
    if (f.size() < 5 || !to_int(f[0], number) || !to_int(f[1], d) || !to_int(f[2], l) ||
        !to_int(f[3], kind))
      nnm_fail(line_no, "not a net line");
    if (number < 1 || number > prt.nbr_nets)
      nnm_fail(line_no, "net number %lld outside 1..%d", number, prt.nbr_nets);
    if (kind < 0 || kind > 9) nnm_fail(line_no, "net kind %lld outside 0..9", kind);
    // The length is measured on the name as read, before printable() converts it.
    if (f[4].size() > PRT_MAX_NAME)
      nnm_fail(line_no, "name of %zu characters (at most %zu)", f[4].size(), PRT_MAX_NAME);
    net_rec& n = prt.nets[static_cast<size_t>(number)];
    if (n.named) nnm_fail(line_no, "net %lld named twice", number);
    n.kind = static_cast<int16_t>(kind);
    n.name = printable(f[4]);
    n.named = true;
  }
  for (int32_t i = 0; i < prt.nbr_comps; ++i) {
    if (!next_fields(fp, line_no, line, f))
      nnm_fail(line_no + 1, "%d element lines expected, the file ends after %d", prt.nbr_comps, i);
    long long number = 0;
    // Two fields are enough for an element line; further ones are ignored.
    if (f.size() < 2 || !to_int(f[0], number)) nnm_fail(line_no, "not an element line");
    if (number < 1 || number > prt.nbr_comps)
      nnm_fail(line_no, "element number %lld outside 1..%d", number, prt.nbr_comps);
    if (f[1].size() > PRT_MAX_NAME)
      nnm_fail(line_no, "name of %zu characters (at most %zu)", f[1].size(), PRT_MAX_NAME);
    comp_rec& c = prt.comps[static_cast<size_t>(number)];
    if (c.named) nnm_fail(line_no, "element %lld named twice", number);
    c.name = printable(f[1]);
    c.named = true;
  }
  std::fclose(fp);
  // Cleared so that another call of read_nnm() does not close this stream a second time.
  prt.nnm_file = nullptr;
}

// Call after read_nnm(), since the message shows the element's name. A count equal to
// PRT_MAX_PARAMS still passes.
void prt_check_param_counts() {
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    const comp_rec& c = prt.comps[static_cast<size_t>(i)];
    if (c.nparams() > PRT_MAX_PARAMS)
      prt_ckt_fail("element %d %s has %d parameter words, at most %d", i, c.name.c_str(), c.nparams(),
                   PRT_MAX_PARAMS);
  }
}
