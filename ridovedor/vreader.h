// The structural Verilog reader's records and builders.
//
// The grammar (vr_parse.cpp) hands names, selects and connection lists to
// three classes of static state, so one read runs at a time in a process:
//   zVutil   file, line and offset, messages, numbers and texts
//   zVutil2  cells, modules, primitives, gates and instances
//   zVutil3  nets, bundles and every connection of the module being read
// Texts handed around (token texts, composed names) live in an arena that is
// never released, so a text stays valid as long as any record holds it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ridovedor/database.h"
#include "ridovedor/strtable.h"
#include "ridovedor/table.h"

namespace rv {

// The index part of a net reference or declaration; -1 = not given.
struct zVrange {
  int first = -1;
  int second = -1;
  // 1 when either index is missing, else |first - second| + 1 (clamped).
  int width() const;
  long long wide_width() const;
  bool defines_range() const { return first != -1 && second != -1; }
  bool defines_one_bit() const { return first != -1 && second == -1; }
  bool undefined() const { return first == -1 && second == -1; }
  bool equal(const zVrange& o) const {
    return first == o.first && (second == o.second || (second == -1 && o.second == first) ||
                                (o.second == -1 && second == o.first));
  }
  void set_undefined() { first = second = -1; }
  void set_one_bit(int i) { first = i, second = -1; }
  void set_range(int a, int b) { first = a, second = b; }
  // Position of bit i inside a bundle declared with this range, or -1.
  int db_index(int i) const;
};

struct zVname {
  std::int64_t pos = -1;
  const char* text = nullptr;
};

struct zVname_IR : zVname {
  zVrange range;
};

struct zVnameList : zVname {
  zVnameList* next = nullptr;
};

// One entry of a port list, connection list, terminal list, concatenation
// or assignment side.
struct zVconnectList {
  std::int64_t pos = -1;
  StrRef net;
  zVrange range;
  StrRef port;
  zVconnectList* concat = nullptr;
  int dir = 0;
  zVconnectList* next = nullptr;
  bool empty() const { return concat == nullptr && net.empty(); }
};

// A component standing for an instance of a module not defined yet.
class zVundefComp : public zComp {
 public:
  struct VportInfo {
    int width = 0;
    StrRef port;
  };
  zVundefComp() : zComp(nullptr) {}
  ~zVundefComp() { delete[] infos; }
  void make_VportInfos(int n) {
    delete[] infos;
    infos = n > 0 ? new VportInfo[n] : nullptr;
    count = n;
  }
  VportInfo* infos = nullptr;
  int count = 0;
  zModule* holder = nullptr;
  // Where the instance stands, for the messages of its resolution.
  const char* file = "";
  int line = 0;
};

// Built-in gate cells, one per gate name and terminal count.
class zVgate {
 public:
  zVgate() : table_(32) {}
  void exists(const StrRef& name, zCell* cell) { table_.insert(zVgateKey{name, cell->n_ports()}, cell); }
  zCell* get(const StrRef& name, int n) const {
    zCell* c = nullptr;
    return table_.find(zVgateKey{name, n}, c) ? c : nullptr;
  }
  // Makes the gate cell with n ports named after the gate's kind, enters it.
  zCell* create(const StrRef& name, int n);

 private:
  Table<zVgateKey, zCell*> table_;
};

class zVutil {
 public:
  static void start(zDataBase* db);
  static void stop();
  static void new_file(const char* path, std::int64_t size, int library_flag);
  // The text of the file being parsed (null between files), for line_at.
  static void set_text(const std::string* text);
  // The line of the character at offset pos of the file being parsed; the
  // current line when pos is negative or no text is set. Messages about a
  // reference name the line where the reference stands, not the line the
  // scanner has reached.
  static int line_at(std::int64_t pos);
  // An error-level message about the source text at offset pos (-1: the
  // current line): "<file> line <line>: " and the formatted text.
  static void error_at(std::int64_t pos, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static int reading_library() { return library_; }
  static const char* current_file_name() { return file_; }
  static int current_line_no() { return line_; }
  static void newline() { ++line_; }
  static void forget_error_msg() { pending_.clear(); }
  static void flush_error_msg();
  // Defers a syntax-error message: prints the pending one, keeps this one.
  static void yyerror(const char* msg);
  static void err(const char* msg, const char* datum);
  static void err();
  static void warn(const char* msg, const char* datum);
  static void sorry(const char* msg, const char* datum);
  static void sorry2(const char* msg, const char* datum) { sorry(msg, datum); }
  static void info(const char* msg, const char* datum);
  // The value of a Verilog number text (see the reader's README).
  static int get_int(const char* text);
  // A copy of the first len characters, terminated, valid for the run.
  static const char* buffer(const char* text, std::size_t len);

  static std::int64_t charpos_;

 private:
  static const char* file_;
  static int line_;
  static int library_;
  static std::int64_t size_;
  static std::string pending_;
  static const std::string* text_;
  static std::vector<std::int64_t> line_starts_;
};

class zVutil3;

class zVutil2 {
 public:
  static void start(zDataBase* db);
  static void stop();
  static int is_a_known_udp(const char* name);
  static void start_module(const char* name, std::int64_t module_pos, std::int64_t name_pos, int celldefine);
  static void define_ports(zVconnectList* list, std::int64_t end_pos);
  static void add_module_prop(const zVname& name, const zVname& value);
  static void define_inp(zVnameList* names, const zVrange* range) { define_dir(names, range, 1); }
  static void define_out(zVnameList* names, const zVrange* range) { define_dir(names, range, 2); }
  static void define_ino(zVnameList* names, const zVrange* range) { define_dir(names, range, 3); }
  static void define_nets(zVnameList* names, const zVrange* range);
  static void define_supply_net(const char* name, int value);
  static void end_module(std::int64_t end_pos);
  static void start_udp(const char* name);
  static void end_udp();
  static void module_instance_calls(const zVname& cell) { calls(cell, 3); }
  static void udp_instance_calls(const zVname& cell) { calls(cell, 2); }
  static void gate_instance_calls(const zVname& cell) { calls(cell, 1); }
  // Instances: the name (text null for none) and the first entry.
  static void end_module_instance(const zVname& inst, zVconnectList* list) { module_instance(inst, list, false); }
  static void end_module_inst_byn(const zVname& inst, zVconnectList* list) { module_instance(inst, list, true); }
  static void end_prim_instance(const zVname& inst, zVconnectList* list);
  static void delete_list(zVconnectList* list);
  static void delete_list(zVnameList* list);
  static zModule* current_module() { return module_; }

 private:
  static void define_dir(zVnameList* names, const zVrange* range, int dir);
  static void calls(const zVname& cell, int kind);
  static void module_instance(const zVname& inst, zVconnectList* list, bool by_name);
  static zCell* new_cell(const char* name);
  static zComp* make_comp(zComp* c, const zVname& inst, zVconnectList* list, bool by_name);
  static void make_ports(zCell* cell, zVconnectList* e);

  static zDataBase* db_;
  static StrTable<zCell>* names_;
  static zVgate* gates_;
  static Table<StrRef, zVundefComp*>* waiting_;
  static zModule* module_;
  static zCell* udp_;
  static zVconnectList* ports_;
  static StrRef called_;
  static std::int64_t called_pos_;
  static int called_kind_;
  static int bundle_counter_;
  static int instance_counter_;
};

class zVutil3 {
 public:
  static void start_module(zModule* m);
  static void end_module();
  static zNet* net(const StrRef& name);
  static zNetBundle* netbundle(const StrRef& name, const zVrange& range);
  static zVrange get_range(const StrRef& name);
  static void connect_ports(zCell* cell, zVconnectList* list);
  static void connect_pins(zComp* comp, zVconnectList* list);
  static void connect_pins(zVundefComp* comp, zVconnectList* list);
  // A pin move of a resolved waiting instance: the waiting pin leaves the
  // net, the new pin joins it at the end.
  struct Move {
    zNet* net;
    zPin* from;
    zPin* to;
  };
  // Collects the moves of the waiting instance's connections onto the new
  // component (run them with apply_moves, in the order collected).
  static void reconnect_pins(zComp* comp, zVundefComp* waiting, std::vector<Move>& moves);
  // Carries out the moves net by net: each net loses the waiting pins in one
  // pass and gets the new pins at its end, in the order of the moves; the
  // same lists as one move at a time, without rescanning long nets.
  static void apply_moves(const std::vector<Move>& moves);
  static void connect_ass(const zVname_IR& left, const zVname_IR& right);
  static void connect_ass(zVconnectList* left, const zVname_IR& right);
  static void connect_ass(const zVname_IR& left, zVconnectList* right);
  // Both sides concatenations ("assign {a, b} = {c, d};").
  static void connect_ass(zVconnectList* left, zVconnectList* right);
  // The width of a reference as an instance waiting for its module sees it.
  static int ref_width(const zVconnectList* e);

 private:
  static void tie(zVconnectList* e, zCell* cell, zPortBundle* bundle, zPort* port);
  static void connect_ref(const zVconnectList* e, zComp* comp, int& pin);
  static int first_pin_of(zComp* comp, const StrRef& port);
  static void assign_side(zVconnectList* e, zComp* comp, int& pin, bool nested);
  // The number of bits an assignment side names (a concatenation's members
  // added up, a vector without a select counted whole).
  static int side_width(const zVconnectList* e);
  // Makes the assignment component of the left side's width and connects
  // both sides; pos locates the messages.
  static void connect_sides(zVconnectList* left, zVconnectList* right, std::int64_t pos);
  static const char* module_name();

  static zModule* module_;
  static Table<StrRef, zNet*>* nets_;
  static Table<StrRef, zNetBundle*>* bundles_;
  static Table<zNetBundle*, zVrange>* ranges_;
  static zPortBundle* last_bundle_;
  static int next_subport_;
};

// The scanner and grammar: parses one file's text; 0 when the parse
// reached the end, 1 when it gave up.
int zV_parse(const std::string& text);

// Largest bundle the reader builds from a declared range.
constexpr long long kMaxDeclaredWidth = 1 << 20;

}  // namespace rv
