// The structural Verilog reader's grammar: a recursive-descent parser that
// accepts the reader's language and calls the builders (zVutil2, zVutil3) in
// source order. Constructs outside structural Verilog are skipped, mostly
// with a "sorry" message; a syntax error is deferred (zVutil::yyerror) and
// the parse resumes at the nearest recovery point: the ";" of a module item,
// the end keyword of a definition, the "]" of a select, the ")" of a port
// list. After a syntax error the next ones are not reported until three
// tokens have been accepted. Between definitions, or at the end of the file
// inside one, the parse gives up.
#include <cstring>
#include <deque>
#include <string>

#include "ridovedor/vr_lex.h"
#include "ridovedor/vreader.h"

namespace rv {
namespace {

// The cell-definition flag lives for the whole process.
int celldefine_flag = 0;

constexpr int kMaxDepth = 300;

struct GiveUp {};

// t_ is the token not yet accepted, and ahead_ holds one more after peek(). Errors travel as two
// exceptions: ItemError goes to the nearest recovery point, with handlers on the way freeing their
// lists, while GiveUp passes those handlers and ends in parse().
class Parser {
 public:
  explicit Parser(const std::string& text) : lx_(text) { t_ = lx_.next(); }

  // Returns 1 when the parse gave up, else 0. A syntax error that was recovered from does not
  // change the result.
  int parse() {
    try {
      while (t_.kind != Tk::Eof) {
        if (t_.kw("module") || t_.kw("macromodule"))
          module_def();
        else if (t_.kw("primitive"))
          primitive_def();
        else if (t_.kind == Tk::CellDefine)
          celldefine_flag = 1, shift();
        else if (t_.kind == Tk::EndCellDefine)
          celldefine_flag = 0, shift();
        else if (t_.kind == Tk::StartIgnore)
          ignore_region();
        else
          give_up();
      }
    } catch (const GiveUp&) {
      return 1;
    }
    return 0;
  }

 private:
  // ---- token handling ----
  const Token& peek() {
    // Looks one token past t_ without accepting anything, for places where the first token does
    // not tell two forms apart. The reference is good until the next fetch().
    if (ahead_.empty()) ahead_.push_back(lx_.next());
    return ahead_.front();
  }
  // Moves on without counting the token as accepted, so dropped text does not shorten the quiet
  // time after an error. shift() is for tokens that the grammar wants.
  void fetch() {
    if (!ahead_.empty()) {
      t_ = ahead_.front();
      ahead_.pop_front();
    } else {
      t_ = lx_.next();
    }
  }
  // Accepts the current token.
  void shift() {
    if (errflag_ > 0) --errflag_;
    fetch();
  }
  void syntax_error() {
    if (errflag_ == 0) zVutil::yyerror("syntax error");
    // Set again even when nothing was printed: an error two accepted tokens after another one is
    // silent and starts the count of three anew.
    errflag_ = 3;
  }
  [[noreturn]] void give_up() {
    syntax_error();
    throw GiveUp{};
  }
  void eof_check() {
    // The scanner repeats Tk::Eof at the end, so a loop that drops tokens must test for it or it
    // would not stop.
    if (t_.kind == Tk::Eof) give_up();
  }
  // Drops tokens up to and including the first c (at the end of the file: gives up).
  void skip_past_char(char c) {
    // Stops at the first such character, without regard to nesting. If that is the current token,
    // it alone is dropped.
    while (!t_.is(c)) {
      eof_check();
      fetch();
    }
    fetch();
  }
  // Drops tokens up to and including the keyword.
  void skip_past_kw(const char* k) {
    while (!t_.kw(k)) {
      eof_check();
      fetch();
    }
    fetch();
  }
  void expect(char c) {
    if (!t_.is(c)) throw ItemError{};
    shift();
  }
  struct ItemError {};
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) {
        zVutil::yyerror("yacc stack overflow");
        throw GiveUp{};
      }
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // ---- values ----
  zVname identifier() {
    // ident() also covers gate and primitive names, so these pass as names of nets, ports and
    // instances. The text can be kept as a pointer because it outlives the token.
    if (!t_.ident()) throw ItemError{};
    zVname n{t_.pos, t_.text};
    shift();
    return n;
  }
  zVname hier_name() {
    zVname n = identifier();
    while (t_.is('.')) {
      shift();
      zVname right = identifier();
      std::size_t a = std::strlen(n.text), b = std::strlen(right.text);
      // When the two parts together pass 999 characters, the right one is left out with a message
      // and the loop goes on with the name so far.
      if (a + b > 999) {
        zVutil::sorry("large string", nullptr);
        continue;
      }
      std::string joined = std::string(n.text) + "." + right.text;
      n.text = zVutil::buffer(joined.data(), joined.size());
    }
    return n;
  }
  // A number is kept as its spelling, not as a value. That is how 1'b1 in a pin list reaches
  // zVutil3::net, which compares the text.
  zVname constant() {
    if (t_.ident()) return hier_name();
    if (t_.kind == Tk::String || t_.number()) {
      zVname n{t_.pos, t_.text};
      shift();
      return n;
    }
    throw ItemError{};
  }
  int number() {
    if (!t_.number()) throw ItemError{};
    int v = zVutil::get_int(t_.text);
    shift();
    return v;
  }
  // "[" number "]" or "[" number ":" number "]" after a name; anything else
  // up to "]" gives no range and reports the syntax error.
  void select(zVrange& r) {
    shift();  // "["
    if (t_.number()) {
      int a = number();
      if (t_.is(']')) {
        shift();
        r.set_one_bit(a);
        return;
      }
      if (t_.is(':')) {
        shift();
        if (t_.number()) {
          int b = number();
          if (t_.is(']')) {
            shift();
            r.set_range(a, b);
            return;
          }
        }
      }
    }
    // The forms that did not fit all end here. No exception is thrown, so the item goes on, and
    // the name counts as written without a select.
    syntax_error();
    skip_past_char(']');
    r.set_undefined();
  }
  zVname_IR net_reference() {
    zVname_IR ref;
    static_cast<zVname&>(ref) = constant();
    if (t_.is('[')) select(ref.range);
    return ref;
  }
  // Like net_reference but without numbers; assign_item deals with those before it comes here.
  zVname_IR plain_reference() {
    zVname_IR ref;
    if (t_.ident()) {
      static_cast<zVname&>(ref) = hier_name();
    } else if (t_.kind == Tk::String) {
      ref.pos = t_.pos, ref.text = t_.text;
      shift();
    } else {
      throw ItemError{};
    }
    if (t_.is('[')) select(ref.range);
    return ref;
  }
  static zVconnectList* entry_of(const zVname_IR& r) {
    auto* e = new zVconnectList;
    e->pos = r.pos;
    e->net = r.text;
    e->range = r.range;
    return e;
  }
  // Entries made by `entry()`, separated by ",", up to and past `close`.
  // On a syntax error the entries read so far are freed and the error
  // passes on.
  template <typename Entry>
  zVconnectList* entry_list(char close, Entry entry) {
    // Reads at least one entry, so the result is not null, and the instance rules use first->pos
    // on the strength of that. An entry is linked before the next token is tested; linked later,
    // it would be lost on an error at that token.
    zVconnectList* first = nullptr;
    zVconnectList** tail = &first;
    try {
      for (;;) {
        zVconnectList* e = entry();
        *tail = e;
        tail = &e->next;
        if (t_.is(',')) {
          shift();
          continue;
        }
        expect(close);
        break;
      }
    } catch (const ItemError&) {
      zVutil2::delete_list(first);
      throw;
    }
    return first;
  }
  zVconnectList* concatenation() {
    Depth d(*this);
    shift();  // "{"
    return entry_list('}', [this] { return entry_of(net_reference()); });
  }
  zVconnectList* concat_entry() {
    // The members are read before e is allocated, so an error in them leaves nothing to free here.
    zVconnectList* members = concatenation();
    auto* e = new zVconnectList;
    e->concat = members;
    e->pos = members ? members->pos : -1;
    return e;
  }
  // "[" number "]" is n-1 down to 0; anything else up to "]" is one bit.
  void declared_range(zVrange& r) {
    shift();  // "["
    if (t_.number()) {
      int a = number();
      if (t_.is(']')) {
        shift();
        // A single number is a size here: wire [8] w gives 7 down to 0, whereas in select() w[8]
        // is the one bit 8.
        r.set_range(a - 1, 0);
        return;
      }
      if (t_.is(':')) {
        shift();
        if (t_.number()) {
          int b = number();
          if (t_.is(']')) {
            shift();
            r.set_range(a, b);
            return;
          }
        }
      }
    }
    syntax_error();
    skip_past_char(']');
    r.set_range(0, 0);
  }
  zVnameList* name_list() {
    zVnameList* first = nullptr;
    zVnameList** tail = &first;
    try {
      for (;;) {
        zVname n = identifier();
        *tail = new zVnameList;
        static_cast<zVname&>(**tail) = n;
        tail = &(*tail)->next;
        // The token after the last name is not accepted; the caller has to test it.
        if (!t_.is(',')) break;
        shift();
      }
    } catch (const ItemError&) {
      zVutil2::delete_list(first);
      throw;
    }
    return first;
  }
  // Takes one value, a triple a:b:c or a product a*b, and keeps none of it.
  void delay_value() {
    constant();
    if (t_.is(':')) {
      shift();
      constant();
      expect(':');
      constant();
    } else if (t_.is('*')) {
      shift();
      constant();
    }
  }
  // Accepts #5, #name or a list in parentheses of one to three delay values.
  void delay() {
    shift();  // "#"
    if (t_.number()) {
      shift();
      return;
    }
    if (t_.ident()) {
      hier_name();
      return;
    }
    expect('(');
    delay_value();
    for (int i = 0; i < 2 && t_.is(','); ++i) {
      shift();
      delay_value();
    }
    expect(')');
  }
  static bool strength_kw(const Token& t) {
    static const char* const k[] = {"supply0", "strong0", "pull0", "weak0", "highz0",
                                    "supply1", "strong1", "pull1", "weak1", "highz1"};
    for (const char* s : k)
      if (t.kw(s)) return true;
    return false;
  }
  void drive_strength() {
    shift();  // "("
    if (!strength_kw(t_)) throw ItemError{};
    // The two strengths must be of opposite kinds, told by their last digit: (strong0, weak1)
    // passes, while (strong0, pull0) is a syntax error.
    bool zero = std::strchr(t_.text, '0') != nullptr;
    shift();
    expect(',');
    if (!strength_kw(t_) || (std::strchr(t_.text, '0') != nullptr) == zero) throw ItemError{};
    shift();
    expect(')');
    zVutil::sorry2("drive-strength", nullptr);
  }

  // ---- definitions ----
  void module_def() {
    // Copied because shift() overwrites t_, and the keyword's position is still needed once the
    // name is known.
    Token kw = t_;
    shift();
    if (t_.kind == Tk::Name) {
      zVname name{t_.pos, t_.text};
      shift();
      zVutil2::start_module(name.text, kw.pos, name.pos, celldefine_flag);
      zVconnectList* ports = nullptr;
      if (t_.is('(')) ports = port_list();
      if (t_.is(';')) {
        zVutil2::define_ports(ports, t_.pos + 1);
        shift();
      } else {
        syntax_error();
        // The module has been started by now, so it still gets its ports and is closed at
        // endmodule, though its items are dropped.
        zVutil2::define_ports(ports, t_.pos);
        skip_to_endmodule_then_end();
        return;
      }
      while (!t_.kw("endmodule")) {
        eof_check();
        module_item();
      }
      // endmodule has 9 letters, so this is the offset just past it. It has to be taken before
      // shift() replaces the token.
      zVutil2::end_module(t_.pos + 9);
      shift();
      return;
    }
    // A name that is already a primitive or a gate is not opened as a module: a message is raised
    // and the body is dropped up to endmodule.
    if (t_.kind == Tk::Udp || t_.kind == Tk::Gate) {
      zVutil::err(t_.kind == Tk::Udp ? "ignoring redefinition of primitive" : "ignoring definition of gate", t_.text);
      skip_past_kw("endmodule");
      zVutil::forget_error_msg();
      return;
    }
    syntax_error();
    skip_past_kw("endmodule");
  }
  void skip_to_endmodule_then_end() {
    while (!t_.kw("endmodule")) {
      eof_check();
      fetch();
    }
    zVutil2::end_module(t_.pos + 9);
    fetch();
  }
  // "(" entries ")"; a syntax error up to ")" gives no list.
  zVconnectList* port_list() {
    std::int64_t after_paren = t_.pos + 1;
    shift();
    zVconnectList* first = nullptr;
    try {
      first = entry_list(')', [this]() -> zVconnectList* {
        // Neither token is accepted here, as entry_list does that. So (a,,b) gives three entries
        // with the middle one empty, and () gives one empty entry.
        if (t_.is(',') || t_.is(')')) return new zVconnectList;
        if (t_.is('{')) return concat_entry();
        if (t_.is('.')) return named_entry();
        return entry_of(net_reference());
      });
    } catch (const ItemError&) {
      // Caught here so that an error costs just the port list; module_def goes on at the token
      // after the parenthesis.
      syntax_error();
      skip_past_char(')');
      return nullptr;
    }
    // An empty first entry has no position of its own, so errors about it point just behind the
    // parenthesis.
    if (first && first->pos < 0) first->pos = after_paren;
    return first;
  }
  // "." identifier "(" [ net reference or concatenation ] ")"
  zVconnectList* named_entry() {
    std::int64_t dot = t_.pos;
    shift();
    zVname port = identifier();
    expect('(');
    zVconnectList* e;
    if (t_.is(')'))
      e = new zVconnectList;
    else if (t_.is('{'))
      e = concat_entry();
    else
      e = entry_of(net_reference());
    e->port = port.text;
    e->pos = dot;
    if (!t_.is(')')) {
      // e is not yet linked into the caller's list, so the handler in entry_list would not free
      // it.
      zVutil2::delete_list(e);
      throw ItemError{};
    }
    shift();
    return e;
  }

  // Takes the ports and directions of a primitive and skips its table unread. Once start_udp has
  // run, both the normal path and the recovery from a syntax error finish with end_udp.
  void primitive_def() {
    shift();
    if (t_.kind == Tk::Name) {
      zVutil2::start_udp(t_.text);
      shift();
      try {
        expect('(');
        zVconnectList* first = nullptr;
        zVconnectList** tail = &first;
        for (;;) {
          zVname n = identifier();
          auto* e = new zVconnectList;
          e->pos = n.pos;
          e->net = n.text;
          *tail = e;
          tail = &e->next;
          if (!t_.is(',')) break;
          shift();
        }
        if (!t_.is(')')) {
          zVutil2::delete_list(first);
          throw ItemError{};
        }
        shift();
        zVutil2::define_ports(first, -1);
        expect(';');
        for (;;) {
          if (t_.kw("output") || t_.kw("input") || t_.kw("reg")) {
            bool out = t_.kw("output"), in = t_.kw("input");
            shift();
            zVnameList* names = name_list();
            // Names after reg are read for the syntax alone and go to no builder.
            if (out) zVutil2::define_out(names, nullptr);
            if (in) zVutil2::define_inp(names, nullptr);
            zVutil2::delete_list(names);
            expect(';');
          } else {
            break;
          }
        }
        if (t_.kw("initial")) skip_past_char(';');
        if (!t_.kw("table")) throw ItemError{};
        skip_past_kw("endtable");
        zVutil::forget_error_msg();
        if (!t_.kw("endprimitive")) throw ItemError{};
        shift();
        zVutil2::end_udp();
      } catch (const ItemError&) {
        syntax_error();
        skip_past_kw("endprimitive");
        zVutil2::end_udp();
      }
      return;
    }
    if (t_.kind == Tk::Udp || t_.kind == Tk::Gate) {
      zVutil::err(t_.kind == Tk::Udp ? "ignoring redefinition of primitive" : "ignoring definition of gate", t_.text);
      skip_past_kw("endprimitive");
      zVutil::forget_error_msg();
      return;
    }
    syntax_error();
    skip_past_kw("endprimitive");
  }

  void ignore_region() {
    zVutil::flush_error_msg();
    zVutil::info("start ignore", nullptr);
    fetch();
    while (t_.kind != Tk::EndIgnore) {
      // The text ending inside the region stops the parse without raising a syntax error, unlike
      // the other skip loops.
      if (t_.kind == Tk::Eof) throw GiveUp{};
      fetch();
    }
    zVutil::info("end ignore", nullptr);
    fetch();
  }

  // ---- module items ----
  void module_item() {
    try {
      item();
    } catch (const ItemError&) {
      syntax_error();
      // Dropping starts at the current token, so an item has to throw before it accepts its own
      // semicolon; otherwise the item after it would be lost too. Keep to this order when adding
      // an item.
      skip_past_char(';');
    }
  }
  void item() {
    // t refers to t_ and so changes with each token that is accepted or dropped. Whatever needs
    // the first token, such as a message with its text, must come before that.
    const Token& t = t_;
    if (t.kw("parameter")) return parameter_item();
    if (t.kw("input") || t.kw("output") || t.kw("inout")) return port_decl();
    if (t.kw("supply0") || t.kw("supply1")) {
      // The second token decides: supply0 gnd; names one supply net, whereas supply0 [3:0] v; is
      // read as a net declaration.
      const Token& n = peek();
      if (n.ident()) return supply_item();
      return net_decl();
    }
    if (t.kw("wire") || t.kw("tri") || t.kw("tri1") || t.kw("wand") || t.kw("triand") || t.kw("tri0") ||
        t.kw("wor") || t.kw("trior"))
      return net_decl();
    if (t.kw("trireg")) return trireg_decl();
    if (t.kw("assign")) return assign_item();
    if (t.kind == Tk::Gate) return prim_instances(true);
    if (t.kind == Tk::Udp) return prim_instances(false);
    if (t.kind == Tk::Name) return module_instances();
    if (t.kw("reg") || t.kw("time") || t.kw("integer") || t.kw("real") || t.kw("event")) {
      zVutil::sorry2(t.text, nullptr);
      skip_past_char(';');
      return;
    }
    if (t.kw("defparam")) {
      zVutil::sorry2("defparam", nullptr);
      skip_past_char(';');
      return;
    }
    if (t.kw("specify")) {
      zVutil::sorry2("specify", nullptr);
      skip_past_kw("endspecify");
      return;
    }
    if (t.kw("task") || t.kw("function")) {
      skip_past_kw(t.kw("task") ? "endtask" : "endfunction");
      zVutil::forget_error_msg();
      return;
    }
    if (t.kw("initial") || t.kw("always")) {
      zVutil::sorry2(t.text, nullptr);
      fetch();
      statement();
      zVutil::forget_error_msg();
      return;
    }
    if (t.kind == Tk::StartIgnore) return ignore_region();
    throw ItemError{};
  }
  // Skips one statement: begin ... end, case ... endcase, or up to ";".
  void statement() {
    // The block may start late: in always @(posedge c) begin, the tokens before begin are dropped
    // one by one, and then skip_block takes the rest.
    for (;;) {
      eof_check();
      if (t_.kw("begin") || t_.kw("case")) {
        skip_block();
        return;
      }
      bool end = t_.is(';');
      fetch();
      if (end) return;
    }
  }
  void skip_block() {
    // Entered at begin or case, so the first pass makes the depth 1. For begin case endcase end it
    // runs 1, 2, 1, 0, and the closing word is dropped before the test.
    int depth = 0;
    for (;;) {
      eof_check();
      if (t_.kw("begin") || t_.kw("case")) ++depth;
      if (t_.kw("end") || t_.kw("endcase")) --depth;
      fetch();
      if (depth == 0) return;
    }
  }
  void parameter_item() {
    shift();
    try {
      for (;;) {
        zVname name = hier_name();
        if (t_.is('[')) {
          shift();
          // A select on the name is not used; its shape just picks the text of the message.
          const char* what = "lvalue [???]";
          if (t_.number()) {
            shift();
            if (t_.is(']')) what = "lvalue [n]";
            else if (t_.is(':')) {
              shift();
              if (t_.number()) {
                shift();
                if (t_.is(']')) what = "lvalue [n:n]";
              }
            }
          }
          while (!t_.is(']')) {
            eof_check();
            fetch();
          }
          shift();
          zVutil::sorry(what, nullptr);
        }
        expect('=');
        zVname value = constant();
        // Tested before the property is stored, so a = 4 * 2 is refused instead of being stored as
        // 4. Parameters before it in the same list stay stored.
        if (!t_.is(',') && !t_.is(';')) throw ItemError{};
        zVutil2::add_module_prop(name, value);
        if (t_.is(';')) break;
        shift();
      }
      shift();
    } catch (const ItemError&) {
      // The syntax error is raised (printing one still pending) and then
      // dropped by the sorry message.
      syntax_error();
      zVutil::sorry("this type of parameter", nullptr);
      skip_past_char(';');
    }
  }
  void port_decl() {
    int dir = t_.kw("input") ? 1 : t_.kw("output") ? 2 : 3;
    shift();
    zVrange r;
    bool has = false;
    if (t_.is('[')) declared_range(r), has = true;
    zVnameList* names = name_list();
    // Nothing is declared until the semicolon is seen, so an item with an error adds no ports. The
    // builders below get null when no range was written.
    if (!t_.is(';')) {
      zVutil2::delete_list(names);
      throw ItemError{};
    }
    shift();
    if (dir == 1) zVutil2::define_inp(names, has ? &r : nullptr);
    if (dir == 2) zVutil2::define_out(names, has ? &r : nullptr);
    if (dir == 3) zVutil2::define_ino(names, has ? &r : nullptr);
    zVutil2::delete_list(names);
  }
  void supply_item() {
    int value = t_.kw("supply1") ? 1 : 0;
    shift();
    zVname n = identifier();
    expect(';');
    zVutil2::define_supply_net(n.text, value);
  }
  // net type [ strength ] [ net range ] [ delay ] then names, assignments or
  // concatenation assignments.
  void net_decl() {
    shift();
    bool strength = false;
    if (t_.is('(')) drive_strength(), strength = true;
    zVrange r;
    bool has = net_range(r);
    if (t_.is('#')) delay();
    if (t_.is('{')) {
      if (has) throw ItemError{};  // a concatenation takes its width from its members
      for (;;) {
        // Each pair is connected as soon as it is read, so an error further on leaves the earlier
        // ones in place. The left list is owned here and freed on both ways out.
        zVconnectList* left = concatenation();
        zVname_IR right;
        try {
          expect('=');
          right = net_reference();
        } catch (const ItemError&) {
          zVutil2::delete_list(left);
          throw;
        }
        zVutil3::connect_ass(left, right);
        zVutil2::delete_list(left);
        if (t_.is(';')) break;
        expect(',');
      }
      shift();
      return;
    }
    zVname_IR first = net_reference_ident();
    if (t_.is('=')) {
      // This form needs a declared range. The net is defined, but its value is dropped with a
      // message.
      if (!has) throw ItemError{};
      for (;;) {
        zVnameList one;
        static_cast<zVname&>(one) = first;
        zVutil2::define_nets(&one, &r);
        zVutil::sorry("this type of assignment", nullptr);
        while (!t_.is(',') && !t_.is(';')) {
          eof_check();
          fetch();
        }
        if (t_.is(';')) break;
        shift();
        first = net_reference_ident();
        if (!t_.is('=')) throw ItemError{};
      }
      shift();
      return;
    }
    // A plain list of names allows neither a strength in front nor a select on its first name.
    if (strength || !first.range.undefined()) throw ItemError{};
    auto* names = new zVnameList;
    static_cast<zVname&>(*names) = first;
    zVnameList* tail = names;
    try {
      while (t_.is(',')) {
        shift();
        zVname n = identifier();
        tail->next = new zVnameList;
        tail = tail->next;
        static_cast<zVname&>(*tail) = n;
      }
      expect(';');
    } catch (const ItemError&) {
      zVutil2::delete_list(names);
      throw;
    }
    zVutil2::define_nets(names, has ? &r : nullptr);
    zVutil2::delete_list(names);
  }
  zVname_IR net_reference_ident() {
    zVname_IR ref;
    static_cast<zVname&>(ref) = identifier();
    if (t_.is('[')) select(ref.range);
    return ref;
  }
  bool net_range(zVrange& r) {
    // Either word is read with a message and otherwise ignored, but a range has to follow it.
    if (t_.kw("scalared") || t_.kw("vectored")) {
      zVutil::sorry(t_.kw("scalared") ? "scalared [...]" : "vectored [...]", nullptr);
      shift();
      if (!t_.is('[')) throw ItemError{};
    }
    if (!t_.is('[')) return false;
    declared_range(r);
    return true;
  }
  // The charge size and the delay are checked and dropped; the names go to define_nets as in
  // net_decl.
  void trireg_decl() {
    shift();
    if (t_.is('(')) {
      shift();
      if (!(t_.kw("small") || t_.kw("medium") || t_.kw("large"))) throw ItemError{};
      shift();
      expect(')');
    }
    zVrange r;
    bool has = net_range(r);
    if (t_.is('#')) delay();
    zVnameList* names = name_list();
    if (!t_.is(';')) {
      zVutil2::delete_list(names);
      throw ItemError{};
    }
    shift();
    zVutil2::define_nets(names, has ? &r : nullptr);
    zVutil2::delete_list(names);
  }
  void assign_item() {
    shift();
    if (t_.is('{')) return concat_assign_item();
    zVname_IR left = net_reference();
    expect('=');
    if (t_.is('{')) {
      zVconnectList* right = concatenation();
      if (!t_.is(';')) {
        zVutil2::delete_list(right);
        throw ItemError{};
      }
      shift();
      zVutil3::connect_ass(left, right);
      zVutil2::delete_list(right);
      return;
    }
    if (t_.number()) {
      int v = number();
      expect(';');
      // left.range is the select written in this assignment, not the declared range of the net.
      if (left.range.width() == 1)
        zVutil2::define_supply_net(left.text, v);
      else
        zVutil::sorry("this type of net assign", nullptr);
      return;
    }
    zVname_IR right = plain_reference();
    expect(';');
    zVutil3::connect_ass(left, right);
  }
  // "assign {a, b} = c;" or "= {c, d};": the left side's bits in order,
  // most significant first, each assigned the right side's bit at its
  // place.
  void concat_assign_item() {
    zVconnectList* left = concatenation();
    // Stays null unless the right side is a concatenation, so each way out can treat the two lists
    // alike.
    zVconnectList* right = nullptr;
    try {
      expect('=');
      if (t_.is('{')) {
        right = concatenation();
        expect(';');
        zVutil3::connect_ass(left, right);
      } else {
        zVname_IR ref = plain_reference();
        expect(';');
        zVutil3::connect_ass(left, ref);
      }
    } catch (const ItemError&) {
      zVutil2::delete_list(left);
      zVutil2::delete_list(right);
      throw;
    }
    zVutil2::delete_list(left);
    zVutil2::delete_list(right);
  }
  // Gate or primitive instances up to ";".
  void prim_instances(bool gate) {
    zVname cell{t_.pos, t_.text};
    shift();
    // A parenthesis may also open the pins of an unnamed gate, as in and (o, a, b); so the token
    // behind it is looked at before a strength is read.
    if (t_.is('(') && strength_kw(peek())) drive_strength();
    if (t_.is('#')) delay();
    if (gate)
      zVutil2::gate_instance_calls(cell);
    else
      zVutil2::udp_instance_calls(cell);
    for (;;) {
      zVname inst;
      if (t_.ident()) inst = identifier();
      std::int64_t after_paren = t_.pos + 1;
      expect('(');
      zVconnectList* first = entry_list(')', [this]() -> zVconnectList* {
        if (!t_.is('{')) return entry_of(net_reference());
        // The members are freed at once and an empty entry stands in for them, so the pins after
        // it keep their order.
        zVutil2::delete_list(concatenation());
        zVutil::sorry("net concatenation for udp", nullptr);
        return new zVconnectList;
      });
      if (first->pos < 0) first->pos = after_paren;
      zVutil2::end_prim_instance(inst, first);
      zVutil2::delete_list(first);
      if (t_.is(';')) break;
      expect(',');
    }
    shift();
  }
  void module_instances() {
    zVname cell{t_.pos, t_.text};
    shift();
    if (t_.is('#')) {
      try {
        shift();
        expect('(');
        delay_value();
        // After three delay values the further ones must be plain constants, which the loop below
        // reads. None of the values is kept.
        for (int i = 0; i < 2 && t_.is(','); ++i) shift(), delay_value();
        while (t_.is(',')) shift(), constant();
        expect(')');
        zVutil::sorry2("parameter_value_assign", nullptr);
      } catch (const ItemError&) {
        // Caught here so that a bad parameter list costs just itself; the instances behind it are
        // still read.
        syntax_error();
        while (!t_.is(')')) {
          eof_check();
          fetch();
        }
        fetch();
      }
    }
    zVutil2::module_instance_calls(cell);
    bool first_inst = true;
    for (;;) {
      zVname inst;
      if (t_.ident()) inst = identifier();
      std::int64_t after_paren = t_.pos + 1;
      expect('(');
      // The first entry decides for the whole list: a plain reference among named entries is a
      // syntax error, and so is a named entry in a positional list.
      bool by_name = t_.is('.');
      zVconnectList* first = entry_list(')', [this, by_name]() -> zVconnectList* {
        if (by_name) {
          if (!t_.is('.')) throw ItemError{};
          return named_entry();
        }
        if (t_.is(',') || t_.is(')')) return new zVconnectList;
        if (t_.is('{')) return concat_entry();
        return entry_of(net_reference());
      });
      if (first->pos < 0) first->pos = after_paren;
      if (by_name)
        zVutil2::end_module_inst_byn(inst, first);
      else
        zVutil2::end_module_instance(inst, first);
      zVutil2::delete_list(first);
      // Comes after the instance has been handed on, so a second or later instance is both passed
      // to the builder and reported.
      if (!first_inst) zVutil::err("multipl inst not supported", nullptr);
      first_inst = false;
      if (t_.is(';')) break;
      expect(',');
    }
    shift();
  }

  Lexer lx_;
  Token t_;
  // Holds at most one token, as peek() reads only when it is empty.
  std::deque<Token> ahead_;
  int errflag_ = 0;
  int depth_ = 0;
};

}  // namespace

// The scanner keeps a reference to text, so the string must stay unchanged until parse() returns.
// celldefine_flag carries over from the text parsed before.
int zV_parse(const std::string& text) {
  Parser p(text);
  return p.parse();
}

}  // namespace rv
