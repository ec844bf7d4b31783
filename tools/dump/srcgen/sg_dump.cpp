// srcgen: the ASCII dump of a loaded .smo/.sms pair ("<design>.dump").
#include "tools/dump/srcgen/srcgen.h"

namespace {

// Writes a loaded pair as readable text, first the .smo data and then the .sms data, each section
// in the order the loader read it. Values come from the structures in memory, not from the files,
// so the pair must have been through smosLoad. Text goes to an sg_output, which collects write
// errors until the commit at the end. Names are printed as the pair holds them at that moment:
// after smos2vhdl, a net loaded as "q__3" shows as "q(3)".
constexpr const char* kRule = "========================================\n";

// The title has to be a complete line with its own newline, since it is printed between two fixed
// lines. It goes through "%s", so a percent sign in it would not be taken as a format.
void banner(sg_output& o, const char* title) {
  o.print("============================================================\n");
  o.print("==                                                        ==\n");
  o.print("%s", title);
  o.print("==                                                        ==\n");
  o.print("============================================================\n\n");
}

void head(sg_output& o, const char* title) {
  o.print("%s", kRule);
  o.print("%s", title);
  o.print("%s", kRule);
}

}  // namespace

void smosDump(smos_pair& h) {
  // The file is complete only after commit() at the end; leaving the function earlier would run
  // the destructor, which abandons it.
  sg_output o(h.design + ".dump");
  const SmoHeader& s = h.smo.header;
  banner(o, "==              ASCII DUMP OF SMO FILE                    ==\n");
  head(o, "==           HEADER SECTION           ==\n");
  // The cast to uint16_t stops sign extension: a flag of -1 prints as 0xffff instead of
  // 0xffffffff.
  o.print("(SHORT) flag:                  0x%x\n", static_cast<unsigned>(static_cast<uint16_t>(s.flag)));
  o.print("(SHORT) out port count:          %d\n", s.out_ports);
  o.print("(SHORT) in port count:           %d\n", s.in_ports);
  o.print("(SHORT) total port count:        %d\n", s.total_ports);
  o.print("(INT)   component count:         %d\n", s.components);
  o.print("(INT)   component section size:  %d\n", s.section_size);
  o.print("(INT)   net count:               %d\n", s.nets);
  o.print("(INT) model count:               %d\n", s.models);
  o.print("(INT) smo/sms version number:    %d\n", s.version);
  o.print("\n");
  head(o, "==             PORT SECTION           ==\n");
  // Pairs appear in record order. The position of a record matters as well as its content, because
  // smosGetNetName finds the port of net n in record n - 1.
  for (const auto& [port, net] : h.smo.ports) o.print("(INT) port number/(INT) net number: %d/%d\n", port, net);
  o.print("\n");
  head(o, "==         COMPONENT SECTION          ==\n");
  for (const smo_component& c : h.smo.components) {
    o.print("========== BEGINNING OF COMPONENT ==========\n");
    o.print("(INT) this component size:   %d\n", c.size);
    o.print("(INT) component type code:   %d\n", c.type);
    o.print("(INT) component pin count:   %d\n", c.pin_count);
    for (const smo_pin& p : c.pins) o.print("  (INT/INT) pin mode/net number: %d/%d\n", p.mode, p.net);
    // These are the counts stored in the record. The number of associations actually held is
    // c.assocs.size(), which can be smaller than the pin count.
    o.print("(INT)/(INT) Name assoc size/Generic count: %d/%d\n", c.assoc_bytes, c.generic_count);
    if (c.assoc_bytes > 0) {
      o.print("=== Name Association section.=== \n");
      // Counts down the bytes of the section in the same way as load_smo. With 12 bytes and two
      // names of size 4, the value goes 12, 6, 0.
      long long remaining = c.assoc_bytes;
      for (size_t k = 0; k < c.assocs.size(); ++k) {
        if (k > 0 && remaining <= 0) break;
        o.print("\tassociation name is %s (size = %d)\n", c.assocs[k].text.c_str(), c.assocs[k].size);
        // The 2 is the length field that precedes each name in the file.
        remaining -= c.assocs[k].size + 2;
      }
    }
    if (c.generic_count != 0) {
      o.print("=== Generic section.===\n");
      // The size is the length stored in the file, so it can exceed the printed text when the name
      // was padded with a NUL.
      for (const smo_name& g : c.generics) o.print("\t(CHAR*) genmap expr = %s (size = %d)\n", g.text.c_str(), g.size);
    }
  }
  o.print("\n");
  o.print("\n\n\n");
  banner(o, "==              ASCII DUMP OF SMS FILE                    ==\n");
  const SmsHeader& m = h.sms.header;
  head(o, "==           HEADER SECTION           ==\n");
  o.print("(SHORT) port count:                       %d\n", m.ports);
  o.print("(INT)   component count:                  %d\n", m.components);
  o.print("(INT)   net count (excluding I/O ports):  %d\n", m.nets);
  o.print("(INT)   model count:                      %d\n", m.models);
  o.print("(INT)   generic count:                    %d\n", m.generics);
  o.print("\n");
  head(o, "==          PORT NAME SECTION         ==\n");
  // Records are listed as they stand in the file, which need not be by ascending port number;
  // smosPortName is the lookup by number.
  for (const sms_port& p : h.sms.ports) {
    o.print("(INT)    port number:    %d\n", p.number);
    o.print("(CHAR *) port name:      %s (size = %d)\n", p.name.text.c_str(), p.name.size);
  }
  o.print("\n");
  head(o, "==       COMPONENT NAME SECTION       ==\n");
  for (const smo_name& c : h.sms.components)
    o.print("(CHAR *) component name:    %s (size = %d)\n", c.text.c_str(), c.size);
  o.print("\n");
  head(o, "==           NET NAME SECTION         ==\n");
  for (const sms_net& n : h.sms.nets) {
    // This is the number stored with the name. Pins don't refer to it: smosGetNetName finds a net
    // by its place in this list, after the ports.
    o.print("(INT)    net number:    %d\n", n.number);
    o.print("(CHAR *) net name:    %s (size = %d)\n", n.name.text.c_str(), n.name.size);
  }
  o.print("\n");
  head(o, "==          MODEL NAME SECTION        ==\n");
  for (const sms_model& md : h.sms.models) {
    o.print("(CHAR *) model name:    %s (size = %d)\n", md.name.text.c_str(), md.name.size);
    // A model without declaration ports prints its name alone, and smos2vhdl likewise writes no
    // component declaration for it.
    if (md.port_count != 0) {
      o.print("Component declaration section\n");
      o.print("\tComponent decl port count = %d\n", md.port_count);
      for (const smo_name& p : md.ports) o.print("\t(CHAR*) Component name %s (size = %d)\n", p.text.c_str(), p.size);
    }
  }
  o.print("\n");
  o.print("=== Generic section ===\n");
  for (const smo_name& g : h.sms.generics) o.print("(CHAR*) generic name is %s (size = %d)\n", g.text.c_str(), g.size);
  // Reports any write error collected by the prints above and ends the process in that case.
  o.commit();
}
