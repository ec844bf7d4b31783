// The parser's state and the parse of one file (see vc_parse.h).
#include "vlcc/vc_parse.h"

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_decl.h"
#include "vlcc/vc_lex.h"
#include "vlcc/vc_lexinput.h"
#include "vlcc/vc_scope.h"

// The generated parser (vc_gram.y).
int vcyyparse();

namespace vc {

vc_id* current_module_id = nullptr;
vc_id* current_UDP_id = nullptr;
std::int32_t decl_class = 0;
xreflist* decl_list = nullptr;
vc_range* decl_port_range = nullptr;
std::uint8_t decl_net_type = 0;
std::uint8_t decl_charge = 1;
vc_netrange* decl_net_range = nullptr;
vc_delay* decl_delay = nullptr;
vc_drive_strength* decl_strength = nullptr;
std::int16_t in_terminal_list = 0;
std::int16_t in_edge_descriptor = 0;
std::int32_t save_lineno = 0;
vc_id* current_instance = nullptr;
vc_id* current_master = nullptr;
char* current_master_name = nullptr;
std::string port_name_buf;
int vc_outer_syntax_errors = 0;

namespace {
bool module_open = false;
bool udp_open = false;
}  // namespace

void set_module_open(bool open) { module_open = open; }
void set_udp_open(bool open) { udp_open = open; }
int vc_module_is_open() { return module_open ? 1 : 0; }
int vc_udp_is_open() { return udp_open ? 1 : 0; }

int vc_parse(std::FILE* in) {
  lexin::begin(in);
  in_terminal_list = 0;
  in_edge_descriptor = 0;
  // The generated parser gives 2 after a stack overflow; the result is 1
  // for every parse that gave up.
  const int result = vcyyparse() != 0 ? 1 : 0;
  // A module or UDP that the parse left open (the input ended inside it, or
  // the parser gave up) is ended as it stands, so that it counts as faulty
  // and its scope is closed before the next file.
  if (module_open || udp_open) {
    if (lexin::at_end_of_input()) vcmsg(SEV_SOURCE_ERROR, 3);
    in_terminal_list = 0;
    in_edge_descriptor = 0;
    if (module_open) {
      vc_process_module();
      module_open = false;
    }
    if (udp_open) {
      vc_process_UDP(nullptr);
      udp_open = false;
    }
  }
  lexin::end();
  return result;
}

}  // namespace vc

// The syntax-error hook of the generated parser.
void vcyyerror(const char* msg) {
  if (!vc::vc_module_is_open() && !vc::vc_udp_is_open()) ++vc::vc_outer_syntax_errors;
  vc::yyerror(msg);
}
