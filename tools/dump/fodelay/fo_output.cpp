// fodelay: writing the rebuilt circuit. The records go through xpt_outfile
// (a temporary file beside the circuit), which replaces <model>.ckt only
// after every write, the flush and the close succeeded.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/dump/fodelay/fodelay.h"
#include "lib/xpt/xpt_outfile.h"
#include "tools/dump/prt_circuit.h"

namespace fodelay {

namespace {

[[noreturn]] void write_failed(const std::string& name, xpt_outfile& out) {
  const int saved = errno ? errno : EIO;
  out.abandon();
  errno = saved;
  const std::string text = "fodelay: Can't write ckt file " + name + "\n";
  std::perror(text.c_str());
  std::exit(FO_EXIT_BAD_NAME);
}

}  // namespace

void output() {
  const std::string name = sysfile(fo.model, "ckt");
  xpt_outfile out;
  if (!out.open(name)) write_failed(name, out);
  FILE* fp = out.fp();
  kyp_ckt_header h = fo.header;
  int64_t section = 0;
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    const fo_comp& c = fo.comps[static_cast<size_t>(i)];
    section += 12 + 8LL * c.pins + 4LL * static_cast<int64_t>(c.generics.size());
  }
  h.elem_size = static_cast<int32_t>(section);
  h.flags = static_cast<int16_t>(h.flags | 0x0010 | 0x4000);
  if (xptfPutCktHeader(fp, &h) != 0) write_failed(name, out);
  if (fo.port_count > 0 && xptfPutCktPorts(fp, fo.ports.data(), fo.port_count) != 0) write_failed(name, out);
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    const fo_comp& c = fo.comps[static_cast<size_t>(i)];
    const kyp_ckt_element e{static_cast<int32_t>(12 + 8 * c.pins + 4 * static_cast<int32_t>(c.generics.size())),
                            c.type, c.pins};
    if (xptfPutElement(fp, &e) != 0) write_failed(name, out);
    for (int32_t k = 0; k < c.pins; ++k)
      if (xptfPutElementPort(fp, &fo.pins[c.pin_at + static_cast<size_t>(k)]) != 0) write_failed(name, out);
    if (!c.generics.empty() &&
        xptfPutWordArray(fp, c.generics.data(), static_cast<int>(c.generics.size())) != 0)
      write_failed(name, out);
  }
  errno = 0;
  if (!out.commit()) write_failed(name, out);
}

}  // namespace fodelay
