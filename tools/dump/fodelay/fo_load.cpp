// fodelay: reading the circuit and its names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "tools/dump/fodelay/fodelay.h"
#include "tools/dump/prt_circuit.h"

namespace fodelay {

fo_tables fo;

namespace {

[[noreturn]] void corrupt(const char* what) {
  std::printf("fodelay: CKT file did not expand correctly (%s).\n", what);
  std::fflush(stdout);
  std::exit(FO_EXIT_VERSION);
}

long long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

[[noreturn]] void nnm_fail(int line, const char* text, long long a = 0, long long b = 0) {
  std::fprintf(stderr, "fodelay: %s: line %d: ", sysfile(fo.model, "nnm").c_str(), line);
  std::fprintf(stderr, text, a, b);
  std::fputc('\n', stderr);
  std::exit(FO_EXIT_BAD_NAME);
}

// The next line holding fields; false at the end of the file.
bool next_line(FILE* fp, int& line_no, std::string& line) {
  int c;
  for (;;) {
    line.clear();
    bool any = false;
    while ((c = std::getc(fp)) != EOF && c != '\n') {
      line.push_back(static_cast<char>(c));
      any = true;
    }
    if (c == EOF && !any) return false;
    ++line_no;
    if (line.find_first_not_of(" \t\r\f\v") != std::string::npos) return true;
    if (c == EOF) return false;
  }
}

}  // namespace

void input() {
  const std::string name = sysfile(fo.model, "ckt");
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) fo_error(701, "input", geterr(701), name.c_str());
  kyp_ckt_header& h = fo.header;
  h.version = 999;
  if (xptGetCktHeader(fd, &h) != 0) h.version = 999;
  if (h.version != KYP_CKT_VERSION) {
    std::printf("fodelay: CKT file did not expand correctly or is the wrong version (0x%x).\n",
                static_cast<unsigned>(h.version));
    std::fflush(stdout);
    std::exit(FO_EXIT_VERSION);
  }
  if (h.flags & KYP_CKT_FLAG_VERILOG) {
    std::printf("fodelay: load delay is not supported in Verilog circuits.\n");
    std::fflush(stdout);
    std::exit(0);
  }
  // Counts the files cannot hold are refused before anything is allocated.
  const long long size = file_size(name);
  if (h.ports < 0 || h.elements < 0 || h.nets < 0 || h.nets > INT32_MAX - 1000) corrupt("negative counts");
  if (size >= 0 && 28LL + 8LL * h.ports + 12LL * h.elements > size) corrupt("counts larger than the file");
  const long long nnm_size = file_size(sysfile(fo.model, "nnm"));
  if (nnm_size >= 0 && 10LL * h.nets > nnm_size) {
    std::fprintf(stderr, "fodelay: %s: %d net lines cannot fit its %lld bytes\n",
                 sysfile(fo.model, "nnm").c_str(), h.nets, nnm_size);
    std::exit(FO_EXIT_BAD_NAME);
  }
  fo.port_count = h.ports;
  fo.ports_size = 8 * h.ports;
  fo.ports.resize(static_cast<size_t>(h.ports));
  if (h.ports > 0 && xptGetCktPorts(fd, fo.ports.data(), h.ports) != h.ports) corrupt("missing ports");
  // The checks of the printers' and the simulator's loaders: a circuit they
  // refuse is not rewritten.
  if (const std::string why = prt_port_problem(fo.ports, h.nets); !why.empty()) corrupt(why.c_str());
  fo.nbr_comps = h.elements;
  fo.nbr_nets = h.nets;
  fo.MAX_NET_COUNT = h.nets + 1000;
  fo.comps.assign(static_cast<size_t>(fo.nbr_comps) + 1, fo_comp{});
  fo.nets.assign(static_cast<size_t>(fo.MAX_NET_COUNT), fo_net{});
  std::vector<int32_t> buf(20000 / 4);
  long long section = 0;  // bytes of the records read
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    kyp_ckt_element_desc d{};
    xptGetWholeCktElement(fd, &d, buf.data(), 20000);
    section += 12 + 8LL * d.pins + 4LL * d.nparams;
    fo_comp& c = fo.comps[static_cast<size_t>(i)];
    c.number = i;
    c.type = d.type;
    c.pins = d.pins;
    c.pin_at = fo.pins.size();
    c.generics.assign(d.params, d.params + d.nparams);
    for (int32_t k = 0; k < d.pins; ++k) {
      const kyp_ckt_pin p = d.pin[k];
      const int32_t dir = p.dir & ~KYP_CKT_PIN_NOFAULT;
      if (p.net < 0 || p.net > h.nets || dir < 1 || dir > 3) {
        const std::string why = "element " + std::to_string(i) + ": pin " + std::to_string(k + 1) + " on net " +
                                std::to_string(p.net) + " with direction " + std::to_string(p.dir);
        corrupt(why.c_str());
      }
      fo.pins.push_back(p);
      fo_net& n = fo.nets[static_cast<size_t>(p.net)];
      n.number = p.net;
      if (p.dir == 1) {
        n.drivers.push_back(fo_link{i, k});
      } else {
        n.fanouts.push_back(fo_link{i, k});
        ++c.non_outputs;
      }
    }
  }
  if (section != h.elem_size) corrupt("element section size differs from its records");
  ::close(fd);
}

void read_nnm() {
  const std::string name = sysfile(fo.model, "nnm");
  FILE* fp = std::fopen(name.c_str(), "r");
  if (!fp) fo_error(701, "read_nnm", geterr(701), name.c_str());
  std::string line;
  int line_no = 0;
  std::vector<char> seen_net(static_cast<size_t>(fo.nbr_nets) + 1, 0);
  for (int32_t i = 0; i < fo.nbr_nets; ++i) {
    if (!next_line(fp, line_no, line))
      nnm_fail(line_no + 1, "%lld net lines expected, the file ends after %lld", fo.nbr_nets, i);
    long long number = 0;
    int used = 0;
    int d = 0, l = 0, kind = 0;
    if (std::sscanf(line.c_str(), "%lld %d %d %d %n", &number, &d, &l, &kind, &used) < 4 ||
        used >= static_cast<int>(line.size()))
      nnm_fail(line_no, "not a net line");
    if (number < 1 || number > fo.nbr_nets) nnm_fail(line_no, "net number %lld outside 1..%lld", number, fo.nbr_nets);
    if (seen_net[static_cast<size_t>(number)]++) nnm_fail(line_no, "net %lld named twice", number);
    const size_t end = line.find_first_of(" \t\r", static_cast<size_t>(used));
    fo.nets[static_cast<size_t>(number)].name = line.substr(static_cast<size_t>(used), end - static_cast<size_t>(used));
  }
  std::vector<char> seen_comp(static_cast<size_t>(fo.nbr_comps) + 1, 0);
  for (int32_t i = 0; i < fo.nbr_comps; ++i) {
    if (!next_line(fp, line_no, line))
      nnm_fail(line_no + 1, "%lld element lines expected, the file ends after %lld", fo.nbr_comps, i);
    long long number = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%lld %n", &number, &used) < 1 || used >= static_cast<int>(line.size()))
      nnm_fail(line_no, "not an element line");
    if (number < 1 || number > fo.nbr_comps)
      nnm_fail(line_no, "element number %lld outside 1..%lld", number, fo.nbr_comps);
    if (seen_comp[static_cast<size_t>(number)]++) nnm_fail(line_no, "element %lld named twice", number);
    const size_t end = line.find_first_of(" \t\r", static_cast<size_t>(used));
    fo.comps[static_cast<size_t>(number)].name =
        line.substr(static_cast<size_t>(used), end - static_cast<size_t>(used));
  }
  std::fclose(fp);
  update_comp_rec();
}

void update_comp_rec() {
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    const fo_comp& c = fo.comps[static_cast<size_t>(i)];
    if (c.type >= 1 && c.type <= 127) continue;
    if (c.type >= KYP_UDP_FIRST && c.type <= KYP_UDP_LAST) {
      if (!fo.udp_loaded) {
        xpt_udp_load();
        fo.udp_loaded = true;
      }
      continue;
    }
    if (c.type >= KYP_BML_FIRST && c.type <= KYP_BML_LAST)
      std::fprintf(stderr, "Behavior primitives are not supported by this program.\n");
    else
      std::fprintf(stderr, "Undefined primitives (%d, comp %d/%d) are not supported by this program.\n", c.type, i,
                   fo.nbr_comps);
    std::exit(FO_EXIT_UNSUPPORTED);
  }
}

}  // namespace fodelay
