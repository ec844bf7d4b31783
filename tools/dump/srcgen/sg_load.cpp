// srcgen: loading the .smo/.sms pair.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_util.h"
#include "tools/dump/srcgen/srcgen.h"

// Reads "<design>.smo" and "<design>.sms" into one smos_pair and checks them against each other.
// smosLoad reads both files whole, load_smo and load_sms walk them with a reader's cursor, and
// check_pair then compares counts, port numbers, type codes and net numbers. A file that can't be
// read, or data that fails a check, ends the process with a message, so a caller that gets a pair
// back can index its lists by the checked numbers without testing them again.
command_line_switch sg_switches;
// Stays null until smosLoad has finished its checks, so it does not expose a half-loaded pair.
smos_pair* smos_handle = nullptr;

namespace {

// A whole file with a read cursor.
struct reader {
  std::string name;
  std::string data;
  size_t pos = 0;

  // Can't wrap below zero, because each step that moves pos first compares its length with left().
  // Code that advances pos must keep to this.
  size_t left() const { return data.size() - pos; }

  [[noreturn]] void short_read() const {
    std::fprintf(stderr, "fread: %s: unexpected end of file\n", name.c_str());
    std::exit(SG_EXIT_SYSTEM);
  }

  [[noreturn]] void corrupt(const std::string& what) const {
    std::fprintf(stderr, "srcgen: %s: %s\n", name.c_str(), what.c_str());
    std::exit(SG_EXIT_SYSTEM);
  }

  // get_number: a signed big-endian number of 2 or 4 bytes.
  int32_t get_number(int width) {
    // Tested before the first byte is taken, so a short file ends here and not in the middle of a
    // number.
    if (left() < static_cast<size_t>(width)) short_read();
    uint32_t v = 0;
    // The high byte comes first: 0x01 0x02 gives 0x0102, which is 258. The unsigned char cast
    // keeps a byte of 0x80 or more from setting the upper bits.
    for (int k = 0; k < width; ++k) v = (v << 8) | static_cast<unsigned char>(data[pos++]);
    // Narrowing to 16 bits restores the sign: 0xFF 0xFE gives 0xFFFE, which becomes -2. Without it
    // the result would be 65534.
    if (width == 2) return static_cast<int16_t>(v);
    return static_cast<int32_t>(v);
  }

  // A count that must not be negative.
  int32_t get_count(int width, const char* what) {
    const int32_t v = get_number(width);
    if (v < 0) corrupt(std::string("negative ") + what + " " + std::to_string(v));
    return v;
  }

  // get_string: `length` bytes, cut at the first NUL (the pad of an odd name).
  std::string get_string(int32_t length) {
    if (left() < static_cast<size_t>(length)) short_read();
    std::string s = data.substr(pos, static_cast<size_t>(length));
    // The cursor moves over the full stored length, including the bytes that the cut below drops,
    // so the next field is read from its proper place.
    pos += static_cast<size_t>(length);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }

  smo_name counted() {
    smo_name n;
    // size keeps the stored length even when text ends up shorter. load_smo needs that value to
    // count the bytes of the association section.
    n.size = static_cast<int16_t>(get_count(2, "name length"));
    n.text = get_string(n.size);
    return n;
  }

  // The counted name of a port, an instance, a net or a model: a single
  // word. An empty one (a name field that begins with its pad), or one with
  // a blank or a control character, would print a source that declares or
  // connects nothing by that name.
  smo_name word(const char* what) {
    smo_name n = counted();
    if (n.text.empty()) corrupt(std::string("empty ") + what);
    if (!xpt_is_name_word(n.text.data(), n.text.size()))
      corrupt(std::string(what) + " '" + n.text + "' with a blank or control character");
    return n;
  }

  // Refuses a count of records of at least `each` bytes that the rest of
  // the file cannot hold.
  void fits(long long count, long long each, const char* what) const {
    // The product is formed in long long, so a count near the 32-bit limit can't overflow it.
    // Testing before the records are read also keeps a false count from causing a huge allocation.
    if (count * each > static_cast<long long>(left()))
      corrupt(std::to_string(count) + " " + what + " cannot fit the " + std::to_string(left()) + " bytes left");
  }
};

// Reads the whole file; false when it cannot be opened or is no regular
// file (a device such as /dev/zero would be read without end).
bool slurp(const std::string& path, std::string& out) {
  if (xpt_not_regular(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

void load_smo(reader& r, smo_data& smo) {
  SmoHeader& h = smo.header;
  h.flag = static_cast<int16_t>(r.get_number(2));
  h.out_ports = static_cast<int16_t>(r.get_count(2, "output port count"));
  h.in_ports = static_cast<int16_t>(r.get_count(2, "input port count"));
  h.total_ports = static_cast<int16_t>(r.get_count(2, "port count"));
  h.components = r.get_count(4, "component count");
  h.section_size = r.get_count(4, "component section size");
  h.nets = r.get_count(4, "net count");
  h.models = r.get_count(4, "model count");
  h.version = r.get_number(4);
  // A port record is two 4-byte numbers, hence 8 bytes.
  r.fits(h.total_ports, 8, "port records");
  for (int32_t k = 0; k < h.total_ports; ++k) {
    const int32_t port = r.get_number(4);
    const int32_t net = r.get_number(4);
    smo.ports.emplace_back(port, net);
  }
  // 20 bytes is the smallest component: size, type, pin count, association bytes and generic
  // count, 4 bytes each.
  r.fits(h.components, 20, "components");
  smo.components.reserve(static_cast<size_t>(h.components));
  for (int32_t i = 0; i < h.components; ++i) {
    // Marks where the record begins, because its size field counts from itself.
    const size_t start = r.pos;
    smo_component c;
    c.size = r.get_number(4);
    c.type = r.get_number(4);
    c.pin_count = r.get_count(4, "pin count");
    r.fits(c.pin_count, 8, "pins");
    for (int32_t k = 0; k < c.pin_count; ++k) {
      smo_pin p;
      p.mode = r.get_number(4);
      p.net = r.get_number(4);
      c.pins.push_back(p);
    }
    c.assoc_bytes = r.get_count(4, "name-association byte count");
    c.generic_count = r.get_count(4, "generic count");
    if (c.assoc_bytes != 0) {
      long long remaining = c.assoc_bytes;
      // Stops when each pin has a name or when the byte count is used up, whichever comes first.
      // assocs can thus be shorter than pins but not longer, and smosGetNetName tests for that.
      while (static_cast<int32_t>(c.assocs.size()) < c.pin_count && remaining > 0) {
        c.assocs.push_back(r.counted());
        remaining -= c.assocs.back().size + 2;
      }
    }
    r.fits(c.generic_count, 2, "generic map expressions");
    for (int32_t k = 0; k < c.generic_count; ++k) c.generics.push_back(r.counted());
    // With 2 pins, no associations and no generics this is 20 + 16 = 36. A size of 40 then leaves
    // 4 filler bytes to skip, while a size of 35 is refused.
    const size_t consumed = r.pos - start;
    if (c.size < 0 || static_cast<size_t>(c.size) < consumed)
      r.corrupt("component " + std::to_string(i + 1) + ": record size " + std::to_string(c.size) + " below the " +
                std::to_string(consumed) + " bytes it holds");
    const size_t filler = static_cast<size_t>(c.size) - consumed;
    if (filler > r.left()) r.short_read();
    r.pos += filler;
    smo.components.push_back(std::move(c));
  }
}

void load_sms(reader& r, sms_data& sms) {
  SmsHeader& h = sms.header;
  h.ports = static_cast<int16_t>(r.get_count(2, "port count"));
  h.components = r.get_count(4, "component count");
  h.nets = r.get_count(4, "net count");
  h.models = r.get_count(4, "model count");
  h.generics = r.get_count(4, "generic count");
  // 6 bytes are the least a named number takes: 4 for the number and 2 for the name length.
  r.fits(h.ports, 6, "port names");
  sms.ports.resize(static_cast<size_t>(h.ports));
  for (int32_t k = 0; k < h.ports; ++k) {
    sms_port& p = sms.ports[static_cast<size_t>(k)];
    p.number = r.get_number(4);
    p.name = r.word("port name");
    if (p.number < 1 || p.number > h.ports)
      r.corrupt("port number " + std::to_string(p.number) + " outside 1.." + std::to_string(h.ports));
  }
  // Builds the index from port number to record that smosPortName uses. position in slot n - 1
  // tells where port n is, not where the slot's own record is. Numbers 3, 1, 2 give positions 1,
  // 2, 0, so port 1 is found in record 1. It needs a second pass because a number may point to a
  // record further on.
  for (int32_t k = 0; k < h.ports; ++k) {
    sms_port& target = sms.ports[static_cast<size_t>(sms.ports[static_cast<size_t>(k)].number - 1)];
    // A position that is already set means a repeated number. As the numbers are also within
    // 1..ports, the absence of repeats proves that each slot gets filled.
    if (target.position >= 0)
      r.corrupt("port number " + std::to_string(sms.ports[static_cast<size_t>(k)].number) + " given twice");
    target.position = k;
  }
  r.fits(h.components, 2, "component names");
  for (int32_t k = 0; k < h.components; ++k) sms.components.push_back(r.word("instance name"));
  r.fits(h.nets, 6, "net names");
  for (int32_t k = 0; k < h.nets; ++k) {
    sms_net n;
    n.number = r.get_number(4);
    n.name = r.word("net name");
    sms.nets.push_back(std::move(n));
  }
  // The least a model takes is 2 bytes of name length and 4 of port count.
  r.fits(h.models, 6, "models");
  for (int32_t k = 0; k < h.models; ++k) {
    sms_model m;
    m.name = r.word("model name");
    m.port_count = r.get_count(4, "component-declaration port count");
    r.fits(m.port_count, 2, "component-declaration ports");
    for (int32_t p = 0; p < m.port_count; ++p) m.ports.push_back(r.word("component-declaration port name"));
    sms.models.push_back(std::move(m));
  }
  r.fits(h.generics, 2, "generic names");
  for (int32_t k = 0; k < h.generics; ++k) sms.generics.push_back(r.counted());
}

// What the writers rely on across the two files.
void check_pair(const reader& smo_r, const reader& sms_r, smos_pair& p) {
  const SmoHeader& h = p.smo.header;
  const int32_t ports = p.sms.header.ports;
  if (h.total_ports != ports)
    smo_r.corrupt(std::to_string(h.total_ports) + " ports, the names file has " + std::to_string(ports));
  // Ports beyond the outputs and inputs are written as inout, so the two counts together must
  // leave zero or more.
  if (h.out_ports + h.in_ports > h.total_ports) smo_r.corrupt("output and input port counts above the port count");
  if (p.smo.header.components != p.sms.header.components)
    sms_r.corrupt(std::to_string(p.sms.header.components) + " component names for " +
                  std::to_string(p.smo.header.components) + " components");
  // smosPortName indexes with these numbers without a test of its own.
  for (const auto& [port, net] : p.smo.ports)
    if (port < 1 || port > ports)
      smo_r.corrupt("port record with port number " + std::to_string(port) + " outside 1.." + std::to_string(ports));
  // Nets 1..ports are those of the ports and the named nets follow: 4 ports and 10 named nets
  // allow pins on 1..14. The sum is long long because the net count may be close to the 32-bit
  // limit.
  const long long last_net = static_cast<long long>(ports) + p.sms.header.nets;
  const int32_t models = p.sms.header.models;
  for (size_t i = 0; i < p.smo.components.size(); ++i) {
    const smo_component& c = p.smo.components[i];
    const std::string which = "component " + std::to_string(i + 1) + ": ";
    if (c.type <= 0) smo_r.corrupt(which + "type code " + std::to_string(c.type));
    if (c.type > 6144) smo_r.corrupt(which + "type code " + std::to_string(c.type));
    // Two ranges of type codes select a model, one counted from 128 and the other from 1025. With
    // 3 models, 128..130 and 1025..1027 pass, while 131 and 1028 are refused.
    if ((c.type >= 128 && c.type <= 1024 && c.type - 128 >= models) ||
        (c.type >= 1025 && c.type <= 4096 && c.type - 1025 >= models))
      smo_r.corrupt(which + "type code " + std::to_string(c.type) + " names a model past the " +
                    std::to_string(models) + " of the names file");
    for (size_t k = 0; k < c.pins.size(); ++k)
      if (c.pins[k].net < 1 || c.pins[k].net > last_net)
        smo_r.corrupt(which + "pin " + std::to_string(k + 1) + " on net " + std::to_string(c.pins[k].net) +
                      " outside 1.." + std::to_string(last_net));
  }
}

}  // namespace

smos_pair* smosLoad(const std::string& design) {
  auto* p = new smos_pair;  // kept for the process, as the writers' handle
  p->design = design;
  reader smo_r, sms_r;
  smo_r.name = design + ".smo";
  sms_r.name = design + ".sms";
  // Both files are read before either is parsed, so a missing .sms is reported ahead of an error
  // inside the .smo. A file that can't be opened exits with SG_EXIT_USAGE, bad content with
  // SG_EXIT_SYSTEM.
  if (!slurp(smo_r.name, smo_r.data)) {
    std::fprintf(stderr, "\n***** Can not open smo file: %s\n", smo_r.name.c_str());
    std::exit(SG_EXIT_USAGE);
  }
  if (!slurp(sms_r.name, sms_r.data)) {
    std::fprintf(stderr, "\n***** Can not open sms file: %s\n", sms_r.name.c_str());
    std::exit(SG_EXIT_USAGE);
  }
  load_smo(smo_r, p->smo);
  load_sms(sms_r, p->sms);
  check_pair(smo_r, sms_r, *p);
  smos_handle = p;
  return p;
}
