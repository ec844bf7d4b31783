// Reading the circuit and name tables of the fault-list importers.
#include "tools/faults/import_tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_hash.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xptio.h"

// A negative status only reports and returns; any other ends the program. Callers that pass 99
// count on that and go on without a check of their own. std::exit does not run the destructors of
// the callers' locals.
void import_error(int status, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vxpt_err(stderr, XPT_ERROR, 9999, format, ap);
  va_end(ap);
  if (status >= 0) std::exit(status);
}

// Must run before insert, and drops earlier entries. The table never grows, so count has to cover
// all the names to come. With a prime size, any step that is not a multiple of it visits every
// slot.
bool NameTable::init(int32_t count, bool ignore_case) {
  ignore_case_ = ignore_case;
  const int size = xpt_prime_of_at_least(count);
  if (size <= 0) return false;
  slots_.assign(static_cast<size_t>(size), Slot{});
  return true;
}

namespace {

bool names_equal(const std::string& a, const std::string& b, bool ignore_case) {
  // Equal lengths are also what lets the loop below index b by the length of a.
  if (a.size() != b.size()) return false;
  if (!ignore_case) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Duplicates are not looked for: a repeated name lands further along the same probe path, so
// lookup keeps returning the number inserted first.
void NameTable::insert(const std::string& name, int32_t number) {
  const unsigned size = static_cast<unsigned>(slots_.size());
  unsigned step = 1;
  unsigned slot = xpt_hash(name.c_str(), &step, size);
  // Bounded so that a full table ends the loop; a name that finds no free slot is not stored.
  for (unsigned probes = 0; probes < size; ++probes) {
    if (!slots_[slot].used) {
      slots_[slot] = Slot{name, number, true};
      return;
    }
    // With size 7, slot 5 and step 3 the path is 5, 1, 4, 0, 3, 6, 2, which covers every slot
    // once.
    slot = (slot + step) % size;
  }
}

int32_t NameTable::lookup(const std::string& name) const {
  const unsigned size = static_cast<unsigned>(slots_.size());
  // A table that was never initialized answers "not found" instead of dividing by zero.
  if (size == 0) return -1;
  unsigned step = 1;
  unsigned slot = xpt_hash(name.c_str(), &step, size);
  // Follows the same path as insert. Entries are never removed, so an unused slot proves that the
  // name is absent.
  for (unsigned probes = 0; probes < size && slots_[slot].used; ++probes) {
    if (names_equal(slots_[slot].name, name, ignore_case_)) return slots_[slot].number;
    slot = (slot + step) % size;
  }
  return -1;
}

namespace {

// The circuit messages of the two importers.
[[noreturn]] void ckt_fail(const ImportTables& t, int which, int a = 0, int b = 0) {
  // Only this flavor gets the detailed messages of cases 2 to 6; the other breaks out to the
  // general one at the end.
  const bool v = t.flavor == ImportFlavor::kVerifault;
  switch (which) {
    case 0: import_error(99, "Error reading .ckt file.\n"); break;
    case 1:
      // Does not return, so the line below serves the other flavor only.
      if (v) import_error(99, "CKT file did not expand correctly or is the wrong version (%d). Please recompile.\n", a);
      import_error(99, "CKT file did not expand correctly or is the wrong version (%d).\n", a);
      break;
    case 2:
      if (v) import_error(99, "Error reading ckt file (%d primary outputs).\n", a);
      break;
    case 3:
      if (v) import_error(99, "Error reading ckt file (%d primary inputs).\n", a);
      break;
    case 4:
      if (v) import_error(99, "Error reading ckt file. (seek rec %d)\n", a);
      break;
    case 5:
      if (v) import_error(99, "Error reading ckt file (element %d).\n", a);
      break;
    case 6:
      if (v) import_error(99, "Error reading .ckt file (port %d on element %d).\n", a, b);
      break;
  }
  import_error(99, "Error reading ckt file.\n");
  // Keeps the [[noreturn]] promise in this function itself, as import_error can return for a
  // negative status.
  std::exit(99);
}

}  // namespace

// Fills the element, pin and net tables in one pass over the elements. t->flavor must already be
// set, since ckt_fail words its messages by it.
void read_ckt_tables(ImportTables* t, const std::string& model) {
  const std::string ckt_name = model + ".ckt";
  const int fd = ::open(ckt_name.c_str(), O_RDONLY);
  if (fd < 0) import_error(99, "Can not open file %s.\n", ckt_name.c_str());
  xpt_set_ckt_stamp(fd, 0, 0);
  struct stat st {};
  ::fstat(fd, &st);
  const int64_t file_size = st.st_size;
  kyp_ckt_header h{};
  if (xptGetCktHeader(fd, &h) != 0) ckt_fail(*t, 0);
  // Checked before any count from the header is used.
  if (h.version != KYP_CKT_VERSION) ckt_fail(*t, 1, h.version);
  const int vhdl = (h.flags & KYP_CKT_FLAG_VERILOG) ? 0 : 1;
  xpt_set_xpt_env_ckt(model.c_str(), vhdl, vhdl);
  kyp_env.ckt_nets = h.nets;
  kyp_env.ckt_elements = h.elements;  // the hierarchy queries check slots against it
  if (h.inputs <= 0 || h.outputs <= 0) import_error(99, "No primary inputs and/or no primary outputs.\n");
  if (h.elements < 0 || h.nets < 0) ckt_fail(*t, 5, 0);
  // Counts must fit the files: every element takes 12 bytes of the .ckt and
  // every net a line of at least four characters in the .nnm.
  const int64_t first = KYP_CKT_HEADER_SIZE + 8 * (static_cast<int64_t>(h.outputs) + h.inputs);
  // Rejects oversized counts before anything is allocated for them. With 2 outputs and 3 inputs
  // the elements start 40 bytes after the header.
  if (first + 12 * static_cast<int64_t>(h.elements) > file_size) ckt_fail(*t, 4, 1);
  struct stat nst {};
  if (::stat((model + ".nnm").c_str(), &nst) != 0)
    import_error(99, "Can not open file %s.\n", (model + ".nnm").c_str());
  // A .nnm of 40 bytes allows at most 11 nets.
  if (static_cast<int64_t>(h.nets) > nst.st_size / 4 + 1) ckt_fail(*t, 5, 0);

  // The port records are not kept; reading them shows that the file really holds as many as the
  // header says.
  std::vector<kyp_ckt_port> ports(static_cast<size_t>(h.outputs));
  if (xptGetCktPorts(fd, ports.data(), h.outputs) != h.outputs) ckt_fail(*t, 2, h.outputs);
  ports.assign(static_cast<size_t>(h.inputs), kyp_ckt_port{});
  if (xptGetCktPorts(fd, ports.data(), h.inputs) != h.inputs) ckt_fail(*t, 3, h.inputs);

  t->num_elts = h.elements;
  t->num_nets = h.nets;
  // One extra entry in each table, because nets and elements are numbered from 1.
  t->nets.assign(static_cast<size_t>(h.nets) + 1, ImportNet{});
  t->elt_first.assign(static_cast<size_t>(h.elements) + 1, 0);
  t->elt_pins.assign(static_cast<size_t>(h.elements) + 1, 0);
  t->elt_type.assign(static_cast<size_t>(h.elements) + 1, 0);
  int64_t offset = first;
  for (int32_t e = 1; e <= h.elements; ++e) {
    // Seeks for each element because a record may be longer than its pins need, so the last read
    // need not end where the next element starts.
    if (::lseek(fd, offset, SEEK_SET) != offset) ckt_fail(*t, 4, e);
    kyp_ckt_element el{};
    if (xptGetCktElement(fd, &el) != 0) ckt_fail(*t, 5, e);
    // Three pins need at least 36 bytes. The lower bound also keeps offset moving forward, and the
    // file size limits how many pins can be claimed.
    if (el.pins < 0 || el.size % 4 != 0 || el.size < 12 + 8 * static_cast<int64_t>(el.pins) ||
        offset + el.size > file_size)
      ckt_fail(*t, 5, e);
    // All pins share one vector, and this is the index of pin 1. Elements with 2, 3 and 1 pins
    // start at 0, 2 and 5.
    t->elt_first[e] = static_cast<int64_t>(t->pins.size());
    t->elt_pins[e] = el.pins;
    t->elt_type[e] = el.type;
    for (int32_t p = 1; p <= el.pins; ++p) {
      kyp_ckt_pin rec{};
      if (xptGetCktElemPorts(fd, &rec, 1) != 1) ckt_fail(*t, 6, p, e);
      // The net number becomes an index below; 0 is allowed and means unconnected.
      if (rec.net < 0 || rec.net > h.nets) ckt_fail(*t, 6, p, e);
      ImportPin pin;
      pin.net = rec.net;
      pin.dir = rec.dir;
      if (rec.net > 0) {
        ImportNet& n = t->nets[static_cast<size_t>(rec.net)];
        if (p == 1) {
          n.driver = e;
        } else {
          // Puts the pin at the front of the net's reader list, so the old head must be copied
          // before it is overwritten. If elements 4 and then 9 read net 2, the head is 9, its next
          // is 4 and fanout is 2.
          pin.next_elt = n.head_elt;
          pin.next_pin = n.head_pin;
          n.head_elt = e;
          n.head_pin = p;
          ++n.fanout;
        }
      }
      // Unconnected pins are stored too, or the slots after them would no longer line up with the
      // pin numbers.
      t->pins.push_back(pin);
    }
    offset += el.size;
  }
  ::close(fd);
  // Runs parallel to pins, so it is sized only once the last pin is in.
  t->faults.assign(t->pins.size(), ImportFault{});
}

namespace {

// Whitespace-separated fields of the .nnm file, as fscanf reads them.
class Tokens {
 public:
  // Borrows the stream; read_nnm_tables closes it.
  explicit Tokens(std::FILE* fp) : fp_(fp) {}
  bool word(std::string* out) {
    out->clear();
    int c;
    // c is an int so that EOF stays distinct from every byte value.
    while ((c = std::getc(fp_)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
      out->push_back(static_cast<char>(c));
      c = std::getc(fp_);
    }
    return !out->empty();
  }
  // False at the end; *bad set for a field that is not a number.
  bool number(int32_t* v, bool* bad) {
    std::string w;
    if (!word(&w)) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    const long x = std::strtol(w.c_str(), &end, 10);
    // "12x" stops at the x and is bad. The flag is only ever set, so a caller can read several
    // fields and test it once.
    if (*end || errno || x < INT32_MIN || x > INT32_MAX) *bad = true;
    *v = static_cast<int32_t>(x);
    return true;
  }

 private:
  std::FILE* fp_;
};

}  // namespace

// Needs the counts from read_ckt_tables. The file holds one line per net, then one per element,
// read from a single stream in that order.
void read_nnm_tables(ImportTables* t, const std::string& model) {
  const std::string name = model + ".nnm";
  std::FILE* fp = std::fopen(name.c_str(), "r");
  if (!fp) import_error(99, "Can not open file %s.\n", name.c_str());
  const bool ignore_case = t->flavor == ImportFlavor::kFog;
  if (!t->elt_name.init(t->num_elts, ignore_case) || !t->net_name.init(t->num_nets, ignore_case))
    import_error(99, "Can not allocate symbol table.\n");
  Tokens tok(fp);
  bool bad = false;
  std::string text;
  for (int32_t i = 0; i < t->num_nets; ++i) {
    int32_t num = 0, a = 0, b = 0, type = 0;
    // The || chain fixes the reading order of the fields; a and b are read only to step past them.
    if (!tok.number(&num, &bad) || !tok.number(&a, &bad) || !tok.number(&b, &bad) || !tok.number(&type, &bad) ||
        !tok.word(&text))
      import_error(99, "Unexpected EOF reading .nnm file.\n");
    // Tested before the insert, so a stored number can later index the tables. i counts lines,
    // while num comes from the line itself.
    if (bad || num < 1 || num > t->num_nets) import_error(99, "Bad net line %d in .nnm file.\n", i + 1);
    t->net_name.insert(text, num);
    if (type == 8 || type == 9) xpt_add_supply_net(num, type);
  }
  for (int32_t i = 0; i < t->num_elts; ++i) {
    int32_t num = 0;
    if (!tok.number(&num, &bad) || !tok.word(&text)) import_error(99, "Unexpected EOF reading .nnm file.\n");
    if (bad || num < 1 || num > t->num_elts)
      import_error(99, "Bad element line %d in .nnm file.\n", i + 1);
    t->elt_name.insert(text, num);
  }
  std::fclose(fp);
}
