/* The grammar of the primitives udp2kyp converts: header with its port
 * list, output/reg/input declarations in any order, an optional initial
 * statement and a table of combinational or sequential rows. Each piece is
 * handed to the table model (udp_model.h) as it is recognised; at the end
 * of the table the model classifies the primitive and writes its module.
 *
 * There is no error recovery: the first token that fits no action is
 * reported ("at or near token ...") and the parse of the file ends. The
 * parse stack holds at most 300 entries. */

%{
#include "lib/vcmsg/vcmsg.h"
#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_parse.h"
#include "udp2kyp/udp_scan.h"

#define YYMAXDEPTH 300

int udpyylex(void);
void udpyyerror(const char* msg);

namespace {
int in_terminal_list = 0;
int ninputs = 0;
int nsymbol_in_row = 0;

void symb(const char* text) {
  udp::vAddInpSymb(text, nsymbol_in_row);
  ++nsymbol_in_row;
}
}  // namespace

void udp::vResetParser() {
  in_terminal_list = 0;
  ninputs = 0;
  nsymbol_in_row = 0;
}
%}

%token PRIMITIVE ENDPRIMITIVE TABLE ENDTABLE IDENTIFIER INITIAL INPUT OUTPUT REG EDGE

%start library

%%

library
    : /* empty */
    | library primitive
    ;

begin_primitive
    : /* empty */   { udp::vInitPrim(udp::pcLastIdent()); ninputs = 0; in_terminal_list = 1; }
    ;

end_ports
    : /* empty */   { in_terminal_list = 0; }
    ;

begin_table
    : /* empty */   { udp::vInitUdpConv(ninputs); }
    ;

end_table
    : /* empty */   { udp::vDeinitUdpConv(); }
    ;

primitive
    : PRIMITIVE IDENTIFIER begin_primitive '(' port_list ')' ';' end_ports declarations
      begin_table initial_statement table end_table ENDPRIMITIVE
        { udp::vDeinitPrim(); }
    ;

initial_statement
    : /* empty */
    | INITIAL IDENTIFIER '=' '0' ';'   { udp::vSetUdpInitVal("1'b0"); }
    | INITIAL IDENTIFIER '=' '1' ';'   { udp::vSetUdpInitVal("1'b1"); }
    | INITIAL IDENTIFIER '=' 'x' ';'   { udp::vSetUdpInitVal("1'bx"); }
    ;

declarations
    : declaration
    | declarations declaration
    ;

declaration
    : output_declaration
    | reg_declaration
    | input_declaration
    ;

input_declaration
    : INPUT port_list ';'
    ;

output_declaration
    : OUTPUT IDENTIFIER ';'
    ;

reg_declaration
    : REG IDENTIFIER ';'   { udp::vSetSeqUdpType(); }
    ;

table
    : TABLE table_entries ENDTABLE
    ;

table_entries
    : combinational_entries
    | sequential_entries
    ;

combinational_entries
    : combinational_entry
    | combinational_entries combinational_entry
    ;

combinational_entry
    : input_list ':' output_symbol ';'   { udp::vAddUdpTerm(1); nsymbol_in_row = 0; }
    ;

sequential_entries
    : sequential_entry
    | sequential_entries sequential_entry
    ;

sequential_entry
    : input_list ':' current_state ':' next_state ';'   { udp::vAddUdpTerm(2); nsymbol_in_row = 0; }
    ;

input_list
    : input_symbol
    | input_list input_symbol
    ;

input_symbol
    : level_symbol
    | edge
    ;

edge
    : EDGE   { symb(udp::pcLastEdge()); }
    | edge_symbol
    ;

current_state
    : level_symbol
    ;

next_state
    : output_symbol
    | '-'   { symb("-"); }
    ;

output_symbol
    : '0' { symb("0"); } | '1' { symb("1"); } | 'x' { symb("x"); } | 'X' { symb("X"); }
    ;

level_symbol
    : '0' { symb("0"); } | '1' { symb("1"); } | 'x' { symb("x"); } | 'X' { symb("X"); }
    | '?' { symb("?"); } | 'b' { symb("b"); } | 'B' { symb("B"); }
    ;

edge_symbol
    : 'r' { symb("r"); } | 'R' { symb("R"); } | 'f' { symb("f"); } | 'F' { symb("F"); }
    | 'p' { symb("p"); } | 'P' { symb("P"); } | 'n' { symb("n"); } | 'N' { symb("N"); }
    | '*' { symb("*"); }
    ;

port_list
    : IDENTIFIER
        { if (in_terminal_list == 1) udp::vAddOutName(udp::pcLastIdent()); }
    | port_list ',' IDENTIFIER
        { if (in_terminal_list == 1) { udp::iAddScanInpName(udp::pcLastIdent()); ++ninputs; } }
    ;

%%

int udpyylex(void) { return udp::iScanToken(); }

void udpyyerror(const char* msg) { udp::vSyntaxError(msg); }

int udp::iParseLibrary() {
  vResetParser();
  return udpyyparse();
}
