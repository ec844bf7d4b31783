// CommandFile: the scan chains to build (name, scan-mode pin, DATA_IN,
// DATA_OUT, CLOCK and CONTROL pins with polarities), the chain elements in
// chain order (partial scan) and the repairs flip-flops need, as the
// testability advisor writes them:
//   -- comment (only at the very start of a line)
//   SCN_CHAIN <name> <type> [<pol>] <scan-mode pin> {DATA_IN|DATA_OUT|CLOCK|CONTROL [<pol>] <pin>}
//   SCN_CHAIN_EL <chain> [<pol>] <instance path>
//   REPAIR <EL|ECKTGT|ECLRTGT|ESETTGT|ESRCCK|ESRCCLR|ESRCSET|WSRCTSE> <instance path>
// A backslash right before the line end continues the line; lines and
// tokens are read whole, whatever their length.
#pragma once

#include <string>

#include "ridovedor/ptrlist.h"
#include "ridovedor/strref.h"

namespace rv {

class StrTableImpl;

struct ScanPin {
  StrRef name;
  int polarity = 1;
};

class ChainElement;

class ScanChain {
 public:
  explicit ScanChain(const StrRef& n) : name(n) {}
  // Same name and copies of the five pins; no elements, no number.
  ScanChain(const ScanChain& other);
  ScanChain& operator=(const ScanChain&) = delete;
  ~ScanChain();
  // Set a pin (owned). A different pin replaces the old one with the
  // warning "chain %s: overriding <kind> pin %s with %s"; null removes the
  // scan-mode, clock or control pin and is ignored for DATA_IN and DATA_OUT.
  void scan_enable(ScanPin* p) { set(scan_enable_, p, "scan_enable", true); }
  void data_in(ScanPin* p) { set(data_in_, p, "data_in", false); }
  void data_out(ScanPin* p) { set(data_out_, p, "data_out", false); }
  void clock(ScanPin* p) { set(clock_, p, "clock", true); }
  void control(ScanPin* p) { set(control_, p, "control", true); }
  const ScanPin* scan_enable() const { return scan_enable_; }
  const ScanPin* data_in() const { return data_in_; }
  const ScanPin* data_out() const { return data_out_; }
  const ScanPin* clock() const { return clock_; }
  const ScanPin* control() const { return control_; }
  // Sorts the elements by name (byte order); positions stay.
  void sort_elements();

  StrRef name;
  int number = 0;
  PtrList<ChainElement> elements;

 private:
  void set(ScanPin*& slot, ScanPin* p, const char* kind, bool removable);
  ScanPin* scan_enable_ = nullptr;
  ScanPin* data_in_ = nullptr;
  ScanPin* data_out_ = nullptr;
  ScanPin* clock_ = nullptr;
  ScanPin* control_ = nullptr;
};

class Element {
 public:
  explicit Element(const StrRef& n) : name(n) {}
  virtual ~Element() = default;
  virtual int is_chain_element() const = 0;
  StrRef name;  // instance path from the top module, "." between names
  int repair = 0;
  int line = 0;  // the command file's line that named it; 0 for none
};

class RepairElement : public Element {
 public:
  using Element::Element;
  int is_chain_element() const override { return 0; }
};

class ChainElement : public Element {
 public:
  using Element::Element;
  int is_chain_element() const override { return 1; }
  StrRef rule;
  int polarity = 1;
  int chain = 0;
  int position = 0;
};

class CommandFile {
 public:
  // Repair bits.
  enum { ECKTGT = 2, ESETTGT = 4, ECLRTGT = 8, EL = 16, ESRCCK = 32, ESRCSET = 64, ESRCCLR = 128, WSRCTSE = 256 };
  CommandFile() : chains(4), elements(32) {}
  ~CommandFile();
  CommandFile(const CommandFile&) = delete;
  CommandFile& operator=(const CommandFile&) = delete;

  // Reads and checks the command file for a full-scan (1) or partial-scan
  // (0) run, sorting each chain's elements when `sort` is set. 1 on
  // success; 0 after the first error ("Can't read command file %s" when it
  // cannot be opened).
  int read(const char* path, int full_scan, int sort);
  // The first chain of that name, or null.
  ScanChain* find_chain(const char* name) const;
  static int repair_combination_ok(int bits);
  // The path read, for messages about its elements.
  const char* path() const { return path_.c_str(); }

  PtrList<ScanChain> chains;
  PtrList<Element> elements;

 private:
  StrRef get_token();
  void unget_token() { pending_ = last_; }
  int get_polarity(int quiet);
  // 1 when a clause was read; 0 at a token that is none (pushed back) or
  // after a failing clause (failed_ set).
  int read_scanchain_pins(ScanChain& c);
  void scan_enable_polarity(int p);
  void clock_polarity(int p);
  void control_polarity(int p);
  bool chain_line(int full_scan);
  bool element_line(int full_scan);
  bool repair_line(StrTableImpl& repairs);
  void clear();

  std::string path_;       // the file read
  std::string text_;       // the current (joined) line
  std::size_t pos_ = 0;    // read position in it
  bool reading_ = false;
  StrRef pending_, last_;
  int line_ = 1;
  bool failed_ = false;
  int scan_mode_pol_ = -1, clock_pol_ = -1, control_pol_ = -1;
};

}  // namespace rv
