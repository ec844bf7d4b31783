%{
// The start-up alias file's grammar: a header of five "$", then sections of
// entries "external internal ;" that give predefined types, functions and
// procedures further names. The scanner is in vh_alias.cpp.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vhcc/vh_alias.h"

// The generated parser is alias_gram_parse (symbol prefix alias_gram_);
// vh::alias_parse calls it, and it reads through vh::alias_lex.
int alias_gram_lex() { return vh::alias_lex(); }
void alias_gram_error(const char* msg);
%}

%union { int unused; }

%token ALIAS_DOLLAR 257 ALIAS_HASH 258 ALIAS_SEMI 259
%token ALIAS_TYPE_SECTION 260 ALIAS_FUNCTION_SECTION 261 ALIAS_PROCEDURE_SECTION 262
%token ALIAS_NAME 263

%%
file : header sections ;
header : ALIAS_DOLLAR ALIAS_DOLLAR ALIAS_DOLLAR ALIAS_DOLLAR ALIAS_DOLLAR ;
sections : section | sections section ;
section : type_section | function_section | procedure_section ;
type_section : ALIAS_HASH ALIAS_TYPE_SECTION { vh::alias_set_section(0); } entries ;
function_section : ALIAS_HASH ALIAS_FUNCTION_SECTION { vh::alias_set_section(1); } entries ;
procedure_section : ALIAS_HASH ALIAS_PROCEDURE_SECTION { vh::alias_set_section(2); } entries ;
entries : entry | entries entry ;
entry : ALIAS_NAME { vh::alias_keep_external(); } ALIAS_NAME { vh::alias_keep_internal(); } ALIAS_SEMI
        { vh::alias_enter(); } ;
%%
void alias_gram_error(const char* msg) { vh::alias_error(msg); }
int vh::alias_parse() { return alias_gram_parse(); }
