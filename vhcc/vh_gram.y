%{
// The VHDL grammar of the compiler's subset: 525 productions (numbered as
// the trace prints them, the mid-rule actions $$1..$$56 included), one
// shift/reduce conflict (an elsif after the first branch is shifted). Every
// production hands its reduction to vh::gram_action (vh_gram_actions.cpp)
// with its number, the new value and the value stack; the parse loop at the
// end runs over byacc's tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// byacc renames yyparse, yylex, yyerror, yylval and yydebug to their vhyy
// forms before this point; the compiler's own routines of those names (in
// namespace vh) are declared with the plain names.
#undef yyparse
#undef yylex
#undef yyerror
#undef yylval
#undef yydebug
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_tokens.h"
#define yyparse vhyyparse
#define yylex vhyylex
#define yyerror vhyyerror
#define yylval vhyylval
#define yydebug vhyydebug

#define YYSTYPE vh::yystype_record
#define YYMAXDEPTH 300
#define YYINITSTACKSIZE 300
#define YYDEBUG 1

int vhyylex();
void vhyyerror(const char* text);

// The value stack as byacc keeps it (file scope in the generated code).
#define ACT(n, len) vh::gram_action((n), &yyval, yystack.l_mark, (len))
%}

%token XABS 261
%token XAFTER 262
%token XALL 263
%token XAND 264
%token XARCHITECTURE 265
%token XARRAY 266
%token XASSERT 267
%token XASSIGNMENT 336
%token XATTRIBUTE 268
%token XBAR 337
%token XBEGIN 269
%token XBITSTRING 362
%token XBLOCK 270
%token XBODY 271
%token XBUFFER 272
%token XBUS 273
%token XCASE 274
%token XCHAR 358
%token XCOLON 338
%token XCOMMA 339
%token XCOMPONENT 276
%token XCONCAT 340
%token XCONFIGURATION 277
%token XCONSTANT 278
%token XDIV 341
%token XDOT 342
%token XDOWNTO 279
%token XEG 343
%token XELSE 280
%token XELSIF 281
%token XEND 282
%token XENTITY 283
%token XEQ 344
%token XEXIT 284
%token XEXP 345
%token XFOR 285
%token XFUNCTION 286
%token XGE 346
%token XGENERIC 287
%token XGT 347
%token XGUARDED 288
%token XIDENT 359
%token XIF 289
%token XIN 290
%token XINOUT 291
%token XIS 292
%token XLE 348
%token XLIBRARY 293
%token XLOOP 294
%token XLPAREN 349
%token XLT 350
%token XMAP 295
%token XMINUS 351
%token XMOD 296
%token XNAND 297
%token XNE 352
%token XNEXT 298
%token XNOR 334
%token XNOT 299
%token XNULL 300
%token XNULLSTATE 301
%token XNUMBER 360
%token XOF 302
%token XON 303
%token XOPEN 304
%token XOR 305
%token XOTHERS 306
%token XOUT 307
%token XPACKAGE 308
%token XPLUS 353
%token XPORT 309
%token XPROCEDURE 310
%token XPROCESS 311
%token XPROCNAME 312
%token XQUOTE 354
%token XRANGE 313
%token XRECORD 314
%token XREGISTER 315
%token XREM 316
%token XREPORT 317
%token XRETURN 318
%token XRPAREN 355
%token XSELECT 319
%token XSEMICOLON 356
%token XSIGASSIGN 320
%token XSIGNAL 321
%token XSTAR 357
%token XSTRING 361
%token XSUBTYPE 322
%token XTHEN 323
%token XTO 324
%token XTRANSPORT 325
%token XTYPE 326
%token XUNTIL 327
%token XUSE 328
%token XVARIABLE 329
%token XWAIT 330
%token XWHEN 331
%token XWHILE 332
%token XWITH 333
%token XXOR 335

%start start

%%
start                     : { ACT(1, 0); } design_file  { ACT(2, 2); }  ;
start                     : error  { ACT(3, 1); }  ;
design_file               : design_unit  { ACT(4, 1); }  ;
design_file               : design_file design_unit  { ACT(5, 2); }  ;
design_unit               : optional_context_clauses { ACT(6, 0); } library_unit  { ACT(7, 3); }  ;
optional_context_clauses  :  { ACT(8, 0); }  ;
optional_context_clauses  : { ACT(9, 0); } context_clauses  { ACT(10, 2); }  ;
context_clauses           : library_clause  { ACT(11, 1); }  ;
context_clauses           : use_clause  { ACT(12, 1); }  ;
context_clauses           : context_clauses library_clause  { ACT(13, 2); }  ;
context_clauses           : context_clauses use_clause  { ACT(14, 2); }  ;
library_clause            : XLIBRARY { ACT(15, 0); } identifier_list XSEMICOLON  { ACT(16, 4); }  ;
library_clause            : XLIBRARY error XSEMICOLON  { ACT(17, 3); }  ;
library_unit              : primary_unit  { ACT(18, 1); }  ;
library_unit              : secondary_unit  { ACT(19, 1); }  ;
primary_unit              : entity_declaration  { ACT(20, 1); }  ;
primary_unit              : configuration_declaration  { ACT(21, 1); }  ;
primary_unit              : package_declaration  { ACT(22, 1); }  ;
secondary_unit            : architecture_body  { ACT(23, 1); }  ;
secondary_unit            : package_body  { ACT(24, 1); }  ;
procedure_name            : XPROCNAME  { ACT(25, 1); }  ;
procedure_name            : name XDOT XPROCNAME  { ACT(26, 3); }  ;
name                      : XIDENT  { ACT(27, 1); }  ;
name                      : selected_name  { ACT(28, 1); }  ;
name                      : slice_or_index_name  { ACT(29, 1); }  ;
name                      : attribute_name  { ACT(30, 1); }  ;
selected_name             : name XDOT suffix  { ACT(31, 3); }  ;
slice_or_index_name       : name index_constraint  { ACT(32, 2); }  ;
suffix                    : XIDENT  { ACT(33, 1); }  ;
suffix                    : XCHAR  { ACT(34, 1); }  ;
suffix                    : XALL  { ACT(35, 1); }  ;
expression_list           : expression  { ACT(36, 1); }  ;
expression_list           : expression_list XCOMMA expression  { ACT(37, 3); }  ;
attribute_name            : name XQUOTE XIDENT  { ACT(38, 3); }  ;
target                    : name  { ACT(39, 1); }  ;
basic_declaration         : type_declaration  { ACT(40, 1); }  ;
basic_declaration         : subtype_declaration  { ACT(41, 1); }  ;
basic_declaration         : object_declaration  { ACT(42, 1); }  ;
basic_declaration         : subprogram_declaration  { ACT(43, 1); }  ;
basic_declaration         : subprogram_body  { ACT(44, 1); }  ;
basic_declaration         : attribute_declaration  { ACT(45, 1); }  ;
basic_declaration         : use_clause  { ACT(46, 1); }  ;
basic_declaration_and_component_declaration: basic_declaration  { ACT(47, 1); }  ;
basic_declaration_and_component_declaration: component_declaration  { ACT(48, 1); }  ;
type_declaration          : XTYPE XIDENT XIS type_definition XSEMICOLON  { ACT(49, 5); }  ;
type_declaration          : XTYPE error XSEMICOLON  { ACT(50, 3); }  ;
type_definition           : enumeration_type_definition  { ACT(51, 1); }  ;
type_definition           : range_constraint  { ACT(52, 1); }  ;
type_definition           : array_type_definition  { ACT(53, 1); }  ;
type_definition           : record_type_definition  { ACT(54, 1); }  ;
enumeration_type_definition: left_paren enumeration_literal_list right_paren  { ACT(55, 3); }  ;
enumeration_type_definition: left_paren error right_paren  { ACT(56, 3); }  ;
left_paren                : XLPAREN  { ACT(57, 1); }  ;
right_paren               : XRPAREN  { ACT(58, 1); }  ;
enumeration_literal_list  : enumeration_literal  { ACT(59, 1); }  ;
enumeration_literal_list  : enumeration_literal_list XCOMMA enumeration_literal  { ACT(60, 3); }  ;
enumeration_literal_list  : error XCOMMA enumeration_literal  { ACT(61, 3); }  ;
enumeration_literal       : XIDENT  { ACT(62, 1); }  ;
enumeration_literal       : XCHAR  { ACT(63, 1); }  ;
range_constraint          : XRANGE { ACT(64, 0); } range  { ACT(65, 3); }  ;
range                     : simple_expression { ACT(66, 0); } direction simple_expression  { ACT(67, 4); }  ;
direction                 : XTO  { ACT(68, 1); }  ;
direction                 : XDOWNTO  { ACT(69, 1); }  ;
array_type_definition     : XARRAY { ACT(70, 0); } index_constraint { ACT(71, 0); } XOF subtype_indication  { ACT(72, 6); }  ;
array_type_definition     : XARRAY error  { ACT(73, 2); }  ;
index_constraint          : left_paren discrete_range_list right_paren  { ACT(74, 3); }  ;
index_constraint          : left_paren expression_list right_paren  { ACT(75, 3); }  ;
discrete_range_list       : range  { ACT(76, 1); }  ;
discrete_range_list       : name XRANGE XLT XGT  { ACT(77, 4); }  ;
discrete_range_list       : name range_constraint  { ACT(78, 2); }  ;
discrete_range_list       : discrete_range_list XCOMMA name  { ACT(79, 3); }  ;
discrete_range_list       : discrete_range_list XCOMMA name range_constraint  { ACT(80, 4); }  ;
discrete_range_list       : discrete_range_list XCOMMA range  { ACT(81, 3); }  ;
discrete_range_list       : expression_list XCOMMA range  { ACT(82, 3); }  ;
discrete_range_list       : expression_list XCOMMA name range_constraint  { ACT(83, 4); }  ;
discrete_range_list       : error XCOMMA range  { ACT(84, 3); }  ;
discrete_range_list       : error XCOMMA name  { ACT(85, 3); }  ;
discrete_range_list       : error XCOMMA range_constraint  { ACT(86, 3); }  ;
discrete_range            : subtype_indication  { ACT(87, 1); }  ;
discrete_range            : range  { ACT(88, 1); }  ;
record_type_definition    : record element_declaration_list XEND XRECORD  { ACT(89, 4); }  ;
record_type_definition    : record error  { ACT(90, 2); }  ;
record                    : XRECORD  { ACT(91, 1); }  ;
element_declaration_list  : element_declaration  { ACT(92, 1); }  ;
element_declaration_list  : element_declaration_list element_declaration  { ACT(93, 2); }  ;
element_declaration       : identifier_list XCOLON subtype_indication XSEMICOLON  { ACT(94, 4); }  ;
identifier_list           : XIDENT  { ACT(95, 1); }  ;
identifier_list           : identifier_list XCOMMA XIDENT  { ACT(96, 3); }  ;
attribute_declaration     : XATTRIBUTE XIDENT XCOLON name XSEMICOLON  { ACT(97, 5); }  ;
subtype_declaration       : XSUBTYPE XIDENT XIS subtype_indication XSEMICOLON  { ACT(98, 5); }  ;
subtype_declaration       : XSUBTYPE error XSEMICOLON  { ACT(99, 3); }  ;
subtype_indication        : name  { ACT(100, 1); }  ;
subtype_indication        : name range_constraint  { ACT(101, 2); }  ;
object_declaration        : constant_declaration  { ACT(102, 1); }  ;
object_declaration        : signal_declaration  { ACT(103, 1); }  ;
object_declaration        : variable_declaration  { ACT(104, 1); }  ;
constant_declaration      : XCONSTANT { ACT(105, 0); } type_binding initialization XSEMICOLON  { ACT(106, 5); }  ;
constant_declaration      : XCONSTANT error XSEMICOLON  { ACT(107, 3); }  ;
signal_declaration        : XSIGNAL { ACT(108, 0); } type_binding signal_kind initialization XSEMICOLON  { ACT(109, 6); }  ;
signal_declaration        : XSIGNAL error XSEMICOLON  { ACT(110, 3); }  ;
variable_declaration      : XVARIABLE { ACT(111, 0); } type_binding initialization XSEMICOLON  { ACT(112, 5); }  ;
variable_declaration      : XVARIABLE error XSEMICOLON  { ACT(113, 3); }  ;
type_binding              : ident_list XCOLON subtype_indication  { ACT(114, 3); }  ;
ident_list                : XIDENT  { ACT(115, 1); }  ;
ident_list                : ident_list XCOMMA XIDENT  { ACT(116, 3); }  ;
initialization            :  { ACT(117, 0); }  ;
initialization            : XASSIGNMENT expression  { ACT(118, 2); }  ;
signal_kind               :  { ACT(119, 0); }  ;
signal_kind               : XREGISTER  { ACT(120, 1); }  ;
signal_kind               : XBUS  { ACT(121, 1); }  ;
expression                : relation  { ACT(122, 1); }  ;
expression                : XOPEN  { ACT(123, 1); }  ;
expression                : expression logical_operator relation  { ACT(124, 3); }  ;
logical_operator          : XAND  { ACT(125, 1); }  ;
logical_operator          : XOR  { ACT(126, 1); }  ;
logical_operator          : XXOR  { ACT(127, 1); }  ;
logical_operator          : XNAND  { ACT(128, 1); }  ;
logical_operator          : XNOR  { ACT(129, 1); }  ;
relation                  : simple_expression  { ACT(130, 1); }  ;
relation                  : relation relational_operator simple_expression  { ACT(131, 3); }  ;
relational_operator       : XEQ  { ACT(132, 1); }  ;
relational_operator       : XNE  { ACT(133, 1); }  ;
relational_operator       : XLT  { ACT(134, 1); }  ;
relational_operator       : XLE  { ACT(135, 1); }  ;
relational_operator       : XGT  { ACT(136, 1); }  ;
relational_operator       : XGE  { ACT(137, 1); }  ;
simple_expression         : term  { ACT(138, 1); }  ;
simple_expression         : simple_expression XPLUS term  { ACT(139, 3); }  ;
simple_expression         : simple_expression XMINUS term  { ACT(140, 3); }  ;
simple_expression         : simple_expression XCONCAT term  { ACT(141, 3); }  ;
term                      : factor  { ACT(142, 1); }  ;
term                      : XPLUS factor  { ACT(143, 2); }  ;
term                      : XMINUS factor  { ACT(144, 2); }  ;
factor                    : simple_factor  { ACT(145, 1); }  ;
factor                    : factor multiplying_operator simple_factor  { ACT(146, 3); }  ;
multiplying_operator      : XSTAR  { ACT(147, 1); }  ;
multiplying_operator      : XDIV  { ACT(148, 1); }  ;
multiplying_operator      : XMOD  { ACT(149, 1); }  ;
multiplying_operator      : XREM  { ACT(150, 1); }  ;
simple_factor             : primary  { ACT(151, 1); }  ;
simple_factor             : simple_factor XEXP primary  { ACT(152, 3); }  ;
simple_factor             : XABS primary  { ACT(153, 2); }  ;
simple_factor             : XNOT primary  { ACT(154, 2); }  ;
primary                   : name  { ACT(155, 1); }  ;
primary                   : name left_paren parameter_list right_paren  { ACT(156, 4); }  ;
primary                   : qualified_expression  { ACT(157, 1); }  ;
primary                   : XSTRING  { ACT(158, 1); }  ;
primary                   : XNUMBER  { ACT(159, 1); }  ;
primary                   : XBITSTRING  { ACT(160, 1); }  ;
primary                   : XNUMBER XIDENT  { ACT(161, 2); }  ;
primary                   : XCHAR  { ACT(162, 1); }  ;
primary                   : XNULL  { ACT(163, 1); }  ;
primary                   : aggregate  { ACT(164, 1); }  ;
qualified_expression      : name XQUOTE aggregate  { ACT(165, 3); }  ;
sequence_of_statement     : sequential_statement  { ACT(166, 1); }  ;
sequence_of_statement     : sequence_of_statement sequential_statement  { ACT(167, 2); }  ;
sequential_statement      : { ACT(168, 0); } sequential_statement_1  { ACT(169, 2); }  ;
sequential_statement      : XCOLON { ACT(170, 0); } sequential_statement_1  { ACT(171, 3); }  ;
sequential_statement_1    : wait_statement  { ACT(172, 1); }  ;
sequential_statement_1    : assertion_statement  { ACT(173, 1); }  ;
sequential_statement_1    : procedure_call  { ACT(174, 1); }  ;
sequential_statement_1    : signal_assignment  { ACT(175, 1); }  ;
sequential_statement_1    : null_statement  { ACT(176, 1); }  ;
sequential_statement_1    : variable_assignment_statement  { ACT(177, 1); }  ;
sequential_statement_1    : if_statement  { ACT(178, 1); }  ;
sequential_statement_1    : case_statement  { ACT(179, 1); }  ;
sequential_statement_1    : loop_statement  { ACT(180, 1); }  ;
sequential_statement_1    : next_statement  { ACT(181, 1); }  ;
sequential_statement_1    : exit_statement  { ACT(182, 1); }  ;
sequential_statement_1    : return_statement  { ACT(183, 1); }  ;
sequential_statement_1    : name XSEMICOLON  { ACT(184, 2); }  ;
wait_statement            : XWAIT sensitivity_clause condition_clause timeout_clause XSEMICOLON  { ACT(185, 5); }  ;
wait_statement            : XWAIT error XSEMICOLON  { ACT(186, 3); }  ;
sensitivity_clause        :  { ACT(187, 0); }  ;
sensitivity_clause        : XON sensitivity_list  { ACT(188, 2); }  ;
sensitivity_clause        : XON error  { ACT(189, 2); }  ;
sensitivity_list          : name  { ACT(190, 1); }  ;
sensitivity_list          : sensitivity_list XCOMMA name  { ACT(191, 3); }  ;
condition_clause          :  { ACT(192, 0); }  ;
condition_clause          : XUNTIL expression  { ACT(193, 2); }  ;
condition_clause          : XUNTIL error  { ACT(194, 2); }  ;
timeout_clause            :  { ACT(195, 0); }  ;
timeout_clause            : XFOR expression  { ACT(196, 2); }  ;
timeout_clause            : XFOR error  { ACT(197, 2); }  ;
assert                    : XASSERT  { ACT(198, 1); }  ;
assertion_statement       : assert expression report_clause XSEMICOLON  { ACT(199, 4); }  ;
assertion_statement       : assert error XSEMICOLON  { ACT(200, 3); }  ;
report_clause             : XREPORT expression  { ACT(201, 2); }  ;
report_clause             : XREPORT error  { ACT(202, 2); }  ;
procedure_call            : procedure_name XSEMICOLON  { ACT(203, 2); }  ;
procedure_call            : procedure_name left_paren association_list right_paren XSEMICOLON  { ACT(204, 5); }  ;
signal_assignment         : target XSIGASSIGN waveform XSEMICOLON  { ACT(205, 4); }  ;
signal_assignment         : target XSIGASSIGN options waveform XSEMICOLON  { ACT(206, 5); }  ;
signal_assignment         : target XSIGASSIGN error XSEMICOLON  { ACT(207, 4); }  ;
waveform                  : waveform_element  { ACT(208, 1); }  ;
waveform                  : waveform XCOMMA waveform_element  { ACT(209, 3); }  ;
waveform_element          : expression after_clause  { ACT(210, 2); }  ;
after_clause              :  { ACT(211, 0); }  ;
after_clause              : XAFTER expression  { ACT(212, 2); }  ;
after_clause              : XAFTER error  { ACT(213, 2); }  ;
null_statement            : XNULLSTATE XSEMICOLON  { ACT(214, 2); }  ;
aggregate                 : left_paren expression_list right_paren  { ACT(215, 3); }  ;
aggregate                 : left_paren element_association_list right_paren  { ACT(216, 3); }  ;
element_association_list  : choices expression  { ACT(217, 2); }  ;
element_association_list  : element_association_list XCOMMA expression  { ACT(218, 3); }  ;
element_association_list  : element_association_list XCOMMA choices expression  { ACT(219, 4); }  ;
element_association_list  : expression_list XCOMMA choices expression  { ACT(220, 4); }  ;
choices                   : choice_XEG  { ACT(221, 1); }  ;
choices                   : choice_list choice_XEG  { ACT(222, 2); }  ;
choice_list               : choice_XBAR  { ACT(223, 1); }  ;
choice_list               : choice_list choice_XBAR  { ACT(224, 2); }  ;
choice_XEG                : choice XEG  { ACT(225, 2); }  ;
choice_XBAR               : choice XBAR  { ACT(226, 2); }  ;
choice_list1              : choice  { ACT(227, 1); }  ;
choice_list1              : choice_list1 XBAR choice  { ACT(228, 3); }  ;
choice                    : simple_expression  { ACT(229, 1); }  ;
choice                    : name range_constraint  { ACT(230, 2); }  ;
choice                    : range  { ACT(231, 1); }  ;
choice                    : XOTHERS  { ACT(232, 1); }  ;
variable_assignment_statement: target { ACT(233, 0); } XASSIGNMENT expression XSEMICOLON  { ACT(234, 5); }  ;
variable_assignment_statement: error XSEMICOLON  { ACT(235, 2); }  ;
parameter_list            : name { ACT(236, 0); } XEG expression  { ACT(237, 4); }  ;
parameter_list            : parameter_list XCOMMA name { ACT(238, 0); } XEG expression  { ACT(239, 6); }  ;
parameter_list            : expression_list XCOMMA name { ACT(240, 0); } XEG expression  { ACT(241, 6); }  ;
parameter_list            : parameter_list XCOMMA expression  { ACT(242, 3); }  ;
if_header                 : XIF expression  { ACT(243, 2); }  ;
if_header                 : XIF error  { ACT(244, 2); }  ;
end_if                    : XEND XIF XSEMICOLON  { ACT(245, 3); }  ;
end_if                    : XEND XSEMICOLON  { ACT(246, 2); }  ;
if_statement              : if_header XTHEN sequence_of_statement elsif_part else_part end_if  { ACT(247, 6); }  ;
elsif_part                :  { ACT(248, 0); }  ;
elsif_part                : elsif_statement  { ACT(249, 1); }  ;
elsif_part                : elsif_part elsif_statement  { ACT(250, 2); }  ;
elsif                     : XELSIF  { ACT(251, 1); }  ;
elsif_head                : elsif expression XTHEN  { ACT(252, 3); }  ;
elsif_head                : elsif error XTHEN  { ACT(253, 3); }  ;
elsif_head                : elsif error  { ACT(254, 2); }  ;
elsif_statement           : elsif_head sequence_of_statement  { ACT(255, 2); }  ;
else_part                 :  { ACT(256, 0); }  ;
else_part                 : XELSE sequence_of_statement  { ACT(257, 2); }  ;
case_statement            : XCASE expression { ACT(258, 0); } XIS case_statement_alternative XEND XCASE XSEMICOLON  { ACT(259, 8); }  ;
case_statement            : XCASE error XSEMICOLON  { ACT(260, 3); }  ;
case_statement_alternative: alternative  { ACT(261, 1); }  ;
case_statement_alternative: case_statement_alternative alternative  { ACT(262, 2); }  ;
alternative               : XWHEN { ACT(263, 0); } choices { ACT(264, 0); } sequence_of_statement  { ACT(265, 5); }  ;
alternative               : XWHEN error  { ACT(266, 2); }  ;
loop_statement            : begin_label iteration_scheme XLOOP sequence_of_statement XEND XLOOP { ACT(267, 0); } end_label XSEMICOLON  { ACT(268, 9); }  ;
begin_label               :  { ACT(269, 0); }  ;
begin_label               : start_label  { ACT(270, 1); }  ;
start_label               : XIDENT XCOLON  { ACT(271, 2); }  ;
end_label                 :  { ACT(272, 0); }  ;
end_label                 : XIDENT  { ACT(273, 1); }  ;
iteration_scheme          :  { ACT(274, 0); }  ;
iteration_scheme          : XWHILE error  { ACT(275, 2); }  ;
iteration_scheme          : XWHILE expression  { ACT(276, 2); }  ;
iteration_scheme          : XFOR error  { ACT(277, 2); }  ;
iteration_scheme          : XFOR XIDENT { ACT(278, 0); } XIN discrete_range  { ACT(279, 5); }  ;
next                      : XNEXT  { ACT(280, 1); }  ;
next_statement            : next end_label when_condition XSEMICOLON  { ACT(281, 4); }  ;
next_statement            : next error XSEMICOLON  { ACT(282, 3); }  ;
when_condition            :  { ACT(283, 0); }  ;
when_condition            : XWHEN expression  { ACT(284, 2); }  ;
when_condition            : XWHEN error  { ACT(285, 2); }  ;
exit                      : XEXIT  { ACT(286, 1); }  ;
exit_statement            : exit end_label when_condition XSEMICOLON  { ACT(287, 4); }  ;
exit_statement            : exit error XSEMICOLON  { ACT(288, 3); }  ;
return_statement          : XRETURN XSEMICOLON  { ACT(289, 2); }  ;
return_statement          : XRETURN expression XSEMICOLON  { ACT(290, 3); }  ;
return_statement          : XRETURN error XSEMICOLON  { ACT(291, 3); }  ;
entity_declaration        : XENTITY { ACT(292, 0); } XIDENT { ACT(293, 0); } XIS optional_generic_clause { ACT(294, 0); } optional_port_clause optional_entity_declarative_part entity_statement_part { ACT(295, 0); } XEND end_label XSEMICOLON  { ACT(296, 14); }  ;
entity_declaration        : XENTITY error XSEMICOLON  { ACT(297, 3); }  ;
optional_entity_declarative_part:  { ACT(298, 0); }  ;
optional_entity_declarative_part: entity_declarative_part  { ACT(299, 1); }  ;
entity_declarative_part   : basic_declaration  { ACT(300, 1); }  ;
entity_declarative_part   : attribute_specification  { ACT(301, 1); }  ;
entity_declarative_part   : entity_declarative_part basic_declaration  { ACT(302, 2); }  ;
entity_declarative_part   : entity_declarative_part attribute_specification  { ACT(303, 2); }  ;
optional_declarative_part :  { ACT(304, 0); }  ;
optional_declarative_part : declarative_part  { ACT(305, 1); }  ;
declarative_part          : basic_declaration  { ACT(306, 1); }  ;
declarative_part          : declarative_part basic_declaration  { ACT(307, 2); }  ;
entity_statement_part     :  { ACT(308, 0); }  ;
entity_statement_part     : XBEGIN { ACT(309, 0); } list_of_entity_statements  { ACT(310, 3); }  ;
list_of_entity_statements : concurrent_assertion_statement  { ACT(311, 1); }  ;
list_of_entity_statements : assertion_statement  { ACT(312, 1); }  ;
list_of_entity_statements : null_statement  { ACT(313, 1); }  ;
list_of_entity_statements : process_statement  { ACT(314, 1); }  ;
list_of_entity_statements : list_of_entity_statements concurrent_assertion_statement  { ACT(315, 2); }  ;
list_of_entity_statements : list_of_entity_statements assertion_statement  { ACT(316, 2); }  ;
list_of_entity_statements : list_of_entity_statements null_statement  { ACT(317, 2); }  ;
list_of_entity_statements : list_of_entity_statements process_statement  { ACT(318, 2); }  ;
attribute_specification   : XATTRIBUTE XSEMICOLON  { ACT(319, 2); }  ;
attribute_specification   : XATTRIBUTE error { ACT(320, 0); } XSEMICOLON  { ACT(321, 4); }  ;
attribute_specification   : XATTRIBUTE XIDENT { ACT(322, 0); } XOF entity_name_list XCOLON entity_class XIS expression XSEMICOLON  { ACT(323, 10); }  ;
entity_name_list          : entity_designator_list  { ACT(324, 1); }  ;
entity_name_list          : XOTHERS  { ACT(325, 1); }  ;
entity_name_list          : XALL  { ACT(326, 1); }  ;
entity_designator_list    : error  { ACT(327, 1); }  ;
entity_designator_list    : XIDENT  { ACT(328, 1); }  ;
entity_designator_list    : error XIDENT  { ACT(329, 2); }  ;
entity_designator_list    : entity_designator_list XCOMMA XIDENT  { ACT(330, 3); }  ;
entity_class              : error  { ACT(331, 1); }  ;
entity_class              : XENTITY  { ACT(332, 1); }  ;
entity_class              : XARCHITECTURE  { ACT(333, 1); }  ;
entity_class              : XCONFIGURATION  { ACT(334, 1); }  ;
entity_class              : XPROCEDURE  { ACT(335, 1); }  ;
entity_class              : XFUNCTION  { ACT(336, 1); }  ;
entity_class              : XPACKAGE  { ACT(337, 1); }  ;
entity_class              : XTYPE  { ACT(338, 1); }  ;
entity_class              : XSUBTYPE  { ACT(339, 1); }  ;
entity_class              : XCONSTANT  { ACT(340, 1); }  ;
entity_class              : XSIGNAL  { ACT(341, 1); }  ;
entity_class              : XVARIABLE  { ACT(342, 1); }  ;
entity_class              : XCOMPONENT  { ACT(343, 1); }  ;
interface_list            : interface_element  { ACT(344, 1); }  ;
interface_list            : interface_list XSEMICOLON interface_element  { ACT(345, 3); }  ;
interface_element         : interface initialization  { ACT(346, 2); }  ;
interface                 : identifier_list XCOLON mode subtype_indication  { ACT(347, 4); }  ;
interface                 : XCONSTANT identifier_list XCOLON subtype_indication  { ACT(348, 4); }  ;
interface                 : XCONSTANT identifier_list XCOLON XIN subtype_indication  { ACT(349, 5); }  ;
interface                 : XSIGNAL identifier_list XCOLON mode subtype_indication bus_indication  { ACT(350, 6); }  ;
interface                 : XVARIABLE identifier_list XCOLON mode subtype_indication  { ACT(351, 5); }  ;
mode                      :  { ACT(352, 0); }  ;
mode                      : XIN  { ACT(353, 1); }  ;
mode                      : XOUT  { ACT(354, 1); }  ;
mode                      : XBUFFER  { ACT(355, 1); }  ;
mode                      : XINOUT  { ACT(356, 1); }  ;
bus_indication            :  { ACT(357, 0); }  ;
bus_indication            : XBUS  { ACT(358, 1); }  ;
architecture_body         : XARCHITECTURE { ACT(359, 0); } XIDENT XOF name { ACT(360, 0); } XIS optional_architecture_declarative_part { ACT(361, 0); } XBEGIN architecture_statement_part XEND end_label XSEMICOLON  { ACT(362, 14); }  ;
architecture_body         : XARCHITECTURE error XSEMICOLON  { ACT(363, 3); }  ;
optional_architecture_declarative_part:  { ACT(364, 0); }  ;
optional_architecture_declarative_part: architecture_declarative_part  { ACT(365, 1); }  ;
architecture_declarative_part: basic_declaration_and_component_declaration  { ACT(366, 1); }  ;
architecture_declarative_part: configuration_specification  { ACT(367, 1); }  ;
architecture_declarative_part: architecture_declarative_part basic_declaration_and_component_declaration  { ACT(368, 2); }  ;
architecture_declarative_part: architecture_declarative_part configuration_specification  { ACT(369, 2); }  ;
architecture_statement_part:  { ACT(370, 0); }  ;
architecture_statement_part: architecture_statements  { ACT(371, 1); }  ;
architecture_statements   : architecture_statement  { ACT(372, 1); }  ;
architecture_statements   : architecture_statements architecture_statement  { ACT(373, 2); }  ;
architecture_statement    : concurrent_statement  { ACT(374, 1); }  ;
architecture_statement    : assertion_statement  { ACT(375, 1); }  ;
architecture_statement    : null_statement  { ACT(376, 1); }  ;
configuration             : XCONFIGURATION  { ACT(377, 1); }  ;
configuration_declaration : configuration XIDENT XOF name XIS optional_use_clauses block_configuration XEND end_label XSEMICOLON  { ACT(378, 10); }  ;
configuration_declaration : configuration error XSEMICOLON  { ACT(379, 3); }  ;
optional_use_clauses      :  { ACT(380, 0); }  ;
optional_use_clauses      : use_clauses  { ACT(381, 1); }  ;
use_clauses               : use_clause  { ACT(382, 1); }  ;
use_clauses               : use_clauses use_clause  { ACT(383, 2); }  ;
use_clause                : XUSE { ACT(384, 0); } selected_name_list XSEMICOLON  { ACT(385, 4); }  ;
selected_name_list        : selected_name  { ACT(386, 1); }  ;
selected_name_list        : selected_name_list XCOMMA selected_name  { ACT(387, 3); }  ;
block_configuration       : XFOR name optional_use_clauses optional_configuration_list XEND XFOR XSEMICOLON  { ACT(388, 7); }  ;
optional_configuration_list:  { ACT(389, 0); }  ;
optional_configuration_list: configuration_list  { ACT(390, 1); }  ;
configuration_list        : configuration_item  { ACT(391, 1); }  ;
configuration_list        : configuration_list configuration_item  { ACT(392, 2); }  ;
configuration_item        : block_configuration  { ACT(393, 1); }  ;
configuration_item        : component_configuration  { ACT(394, 1); }  ;
configuration_item        : XFOR error XSEMICOLON  { ACT(395, 3); }  ;
configuration_specification: XFOR component_specification XUSE binding_indication XSEMICOLON  { ACT(396, 5); }  ;
configuration_specification: XFOR error XSEMICOLON  { ACT(397, 3); }  ;
component_configuration   : XFOR component_specification optional_use_binding_indication optional_block_configuration XEND XFOR XSEMICOLON  { ACT(398, 7); }  ;
component_specification   : instantiation_list XCOLON name  { ACT(399, 3); }  ;
instantiation_list        : identifier_list  { ACT(400, 1); }  ;
instantiation_list        : XOTHERS  { ACT(401, 1); }  ;
instantiation_list        : XALL  { ACT(402, 1); }  ;
optional_use_binding_indication:  { ACT(403, 0); }  ;
optional_use_binding_indication: XUSE binding_indication  { ACT(404, 2); }  ;
binding_indication        : entity_aspect optional_port_map_aspect  { ACT(405, 2); }  ;
entity_aspect             : XENTITY name  { ACT(406, 2); }  ;
entity_aspect             : XCONFIGURATION name  { ACT(407, 2); }  ;
optional_port_map_aspect  :  { ACT(408, 0); }  ;
optional_port_map_aspect  : port_map_aspect  { ACT(409, 1); }  ;
port_map_aspect           : XPORT { ACT(410, 0); } XMAP left_paren association_list right_paren  { ACT(411, 6); }  ;
port_map_aspect           : XPORT error  { ACT(412, 2); }  ;
generic_map_aspect        : XGENERIC XMAP { ACT(413, 0); } left_paren association_list right_paren  { ACT(414, 6); }  ;
generic_map_aspect        : XGENERIC XMAP error  { ACT(415, 3); }  ;
association_list          : parameter_list  { ACT(416, 1); }  ;
association_list          : expression_list  { ACT(417, 1); }  ;
optional_block_configuration:  { ACT(418, 0); }  ;
optional_block_configuration: block_configuration  { ACT(419, 1); }  ;
component_declaration     : XCOMPONENT XIDENT { ACT(420, 0); } optional_generic_clause optional_port_clause XEND XCOMPONENT XSEMICOLON  { ACT(421, 8); }  ;
component_declaration     : XCOMPONENT error XSEMICOLON  { ACT(422, 3); }  ;
optional_port_clause      :  { ACT(423, 0); }  ;
optional_port_clause      : port_clause  { ACT(424, 1); }  ;
port_clause               : XPORT { ACT(425, 0); } left_paren interface_list right_paren XSEMICOLON  { ACT(426, 6); }  ;
port_clause               : XPORT error XSEMICOLON  { ACT(427, 3); }  ;
optional_generic_clause   :  { ACT(428, 0); }  ;
optional_generic_clause   : generic_clause  { ACT(429, 1); }  ;
generic_clause            : XGENERIC left_paren { ACT(430, 0); } interface_list right_paren XSEMICOLON  { ACT(431, 6); }  ;
generic_clause            : XGENERIC error XSEMICOLON  { ACT(432, 3); }  ;
subprogram_declaration    : subprogram_specification XSEMICOLON  { ACT(433, 2); }  ;
subprogram_specification  : XPROCEDURE XIDENT  { ACT(434, 2); }  ;
subprogram_specification  : XPROCEDURE XIDENT { ACT(435, 0); } left_paren interface_list right_paren  { ACT(436, 6); }  ;
subprogram_specification  : XPROCEDURE error  { ACT(437, 2); }  ;
subprogram_specification  : XFUNCTION XIDENT { ACT(438, 0); } XRETURN subtype_indication  { ACT(439, 5); }  ;
subprogram_specification  : XFUNCTION XIDENT { ACT(440, 0); } left_paren interface_list right_paren XRETURN subtype_indication  { ACT(441, 8); }  ;
subprogram_specification  : XFUNCTION error  { ACT(442, 2); }  ;
subprogram_body           : subprogram_specification XIS { ACT(443, 0); } optional_declarative_part XBEGIN optional_sequence_of_statement XEND { ACT(444, 0); } end_label XSEMICOLON  { ACT(445, 10); }  ;
subprogram_body           : subprogram_specification XIS error XSEMICOLON  { ACT(446, 4); }  ;
optional_sequence_of_statement:  { ACT(447, 0); }  ;
optional_sequence_of_statement: sequence_of_statement  { ACT(448, 1); }  ;
package_declaration       : XPACKAGE { ACT(449, 0); } XIDENT { ACT(450, 0); } XIS optional_package_declarative_part { ACT(451, 0); } XEND end_label XSEMICOLON  { ACT(452, 10); }  ;
package_declaration       : XPACKAGE error XSEMICOLON  { ACT(453, 3); }  ;
optional_package_declarative_part:  { ACT(454, 0); }  ;
optional_package_declarative_part: package_declarative_part  { ACT(455, 1); }  ;
package_declarative_part  : package_declarative_item  { ACT(456, 1); }  ;
package_declarative_part  : package_declarative_part package_declarative_item  { ACT(457, 2); }  ;
package_declarative_item  : subprogram_declaration  { ACT(458, 1); }  ;
package_declarative_item  : type_declaration  { ACT(459, 1); }  ;
package_declarative_item  : subtype_declaration  { ACT(460, 1); }  ;
package_declarative_item  : constant_declaration  { ACT(461, 1); }  ;
package_declarative_item  : signal_declaration  { ACT(462, 1); }  ;
package_declarative_item  : component_declaration  { ACT(463, 1); }  ;
package_declarative_item  : attribute_declaration  { ACT(464, 1); }  ;
package_declarative_item  : attribute_specification  { ACT(465, 1); }  ;
package_declarative_item  : use_clause  { ACT(466, 1); }  ;
package_body              : XPACKAGE XBODY { ACT(467, 0); } XIDENT { ACT(468, 0); } XIS optional_declarative_part XEND end_label XSEMICOLON  { ACT(469, 10); }  ;
package_body              : XPACKAGE XBODY error XSEMICOLON  { ACT(470, 4); }  ;
concurrent_statement      : block_statement  { ACT(471, 1); }  ;
concurrent_statement      : process_statement  { ACT(472, 1); }  ;
concurrent_statement      : concurrent_assertion_statement  { ACT(473, 1); }  ;
concurrent_statement      : concurrent_procedure_call  { ACT(474, 1); }  ;
concurrent_statement      : concurrent_signal_assignment_statement  { ACT(475, 1); }  ;
concurrent_statement      : component_instantiation_statement  { ACT(476, 1); }  ;
block_statement           : start_label XBLOCK optional_guard optional_block_header optional_architecture_declarative_part XBEGIN architecture_statement_part XEND XBLOCK end_label XSEMICOLON  { ACT(477, 11); }  ;
block_statement           : start_label XBLOCK error XSEMICOLON  { ACT(478, 4); }  ;
optional_guard            :  { ACT(479, 0); }  ;
optional_guard            : left_paren expression right_paren  { ACT(480, 3); }  ;
optional_block_header     :  { ACT(481, 0); }  ;
optional_block_header     : port_clause optional_port_map_aspect  { ACT(482, 2); }  ;
process_statement         : begin_label XPROCESS { ACT(483, 0); } optional_sensitivity_list optional_entity_declarative_part XBEGIN optional_sequence_of_statement XEND { ACT(484, 0); } XPROCESS { ACT(485, 0); } end_label XSEMICOLON  { ACT(486, 13); }  ;
process_statement         : begin_label XPROCESS error XSEMICOLON  { ACT(487, 4); }  ;
optional_sensitivity_list :  { ACT(488, 0); }  ;
optional_sensitivity_list : left_paren sensitivity_list right_paren  { ACT(489, 3); }  ;
concurrent_assertion_statement: start_label assertion_statement  { ACT(490, 2); }  ;
concurrent_procedure_call : procedure_call  { ACT(491, 1); }  ;
concurrent_signal_assignment_statement: conditional_signal_assignment  { ACT(492, 1); }  ;
concurrent_signal_assignment_statement: start_label conditional_signal_assignment  { ACT(493, 2); }  ;
concurrent_signal_assignment_statement: selected_signal_assignment  { ACT(494, 1); }  ;
concurrent_signal_assignment_statement: start_label selected_signal_assignment  { ACT(495, 2); }  ;
conditional_signal_assignment: target XSIGASSIGN options conditional_waveforms1 XSEMICOLON  { ACT(496, 5); }  ;
conditional_signal_assignment: target XSIGASSIGN conditional_waveforms XSEMICOLON  { ACT(497, 4); }  ;
conditional_waveforms     : waveform  { ACT(498, 1); }  ;
conditional_waveforms     : list_of_conditional_waveforms waveform  { ACT(499, 2); }  ;
list_of_conditional_waveforms: waveform XWHEN expression XELSE  { ACT(500, 4); }  ;
list_of_conditional_waveforms: list_of_conditional_waveforms waveform XWHEN expression XELSE  { ACT(501, 5); }  ;
list_of_conditional_waveforms: waveform XWHEN error  { ACT(502, 3); }  ;
conditional_waveforms1    : waveform  { ACT(503, 1); }  ;
conditional_waveforms1    : list_of_conditional_waveforms1 waveform  { ACT(504, 2); }  ;
list_of_conditional_waveforms1: waveform XWHEN expression XELSE  { ACT(505, 4); }  ;
list_of_conditional_waveforms1: list_of_conditional_waveforms1 waveform XWHEN expression XELSE  { ACT(506, 5); }  ;
list_of_conditional_waveforms1: waveform XWHEN error  { ACT(507, 3); }  ;
options                   : XGUARDED  { ACT(508, 1); }  ;
options                   : XTRANSPORT  { ACT(509, 1); }  ;
options                   : XGUARDED XTRANSPORT  { ACT(510, 2); }  ;
selected_signal_assignment: XWITH expression { ACT(511, 0); } XSELECT target XSIGASSIGN { ACT(512, 0); } selected_waveforms XSEMICOLON  { ACT(513, 9); }  ;
selected_signal_assignment: XWITH error XSEMICOLON  { ACT(514, 3); }  ;
selected_waveforms        : selected_alternative  { ACT(515, 1); }  ;
selected_waveforms        : selected_waveforms XCOMMA selected_alternative  { ACT(516, 3); }  ;
selected_alternative      : waveform XWHEN { ACT(517, 0); } choice_list1  { ACT(518, 4); }  ;
generic_part              : start_label XIDENT { ACT(519, 0); } generic_map_aspect  { ACT(520, 4); }  ;
component_instantiation_statement: generic_part port_map_aspect XSEMICOLON  { ACT(521, 3); }  ;
component_instantiation_statement: start_label XIDENT { ACT(522, 0); } port_map_aspect XSEMICOLON  { ACT(523, 5); }  ;
component_instantiation_statement: generic_part XSEMICOLON  { ACT(524, 2); }  ;
architecture_statement    : error XSEMICOLON  { ACT(525, 2); }  ;
architecture_statement    : start_label XFOR error XEND XIDENT end_label XSEMICOLON  { ACT(526, 7); }  ;
architecture_statement    : start_label XIF error XEND XIDENT end_label XSEMICOLON  { ACT(527, 7); }  ;
architecture_statement    : start_label XENTITY error XSEMICOLON  { ACT(528, 4); }  ;
%%

// byacc's own parse function above is not used: vh::yyparse runs the loop
// below over byacc's tables, with the compiler's trace texts on standard
// output and fixed stacks of kStackSize entries plus one spare, so that an
// empty production's new value (the entry just above the top) stays inside
// the array even with a full stack.
int vhyylex() { return 0; }
void vhyyerror(const char* text) { vh::gram_error(text); }

namespace {

constexpr int kStackSize = 300;
YYINT state_stack[kStackSize];
vh::yystype_record value_stack[kStackSize + 1];
vh::yystype_record lookahead_value;

const char* symbol_name(int code) {
  const char* name = code >= 0 && code <= 383 ? vh::token_name(code) : nullptr;
  return name ? name : "illegal-symbol";
}

int translate(int code) { return code > YYMAXTOKEN ? YYUNDFTOKEN : code; }

// The table entry of `base` + `symbol` when it belongs to that symbol, else -1.
int lookup(int base, int symbol) {
  if (base == 0) return -1;
  int n = base + symbol;
  return n >= 0 && n <= YYTABLESIZE && vhyycheck[n] == symbol ? n : -1;
}

}  // namespace

int vh::gram_parse(int trace) {
  int top = 0;  // index of the top entry
  int lookahead = -1;
  int countdown = 0;
  int errors = 0;
  state_stack[0] = 0;
  value_stack[0] = vh::yystype_record{};
  vh::yyvs_base = value_stack;
  auto read = [&](int state) {
    vh::yyvs_top = &value_stack[top];
    lookahead = vh::gram_lex(&lookahead_value);
    if (trace) std::printf("yydebug: state %d, reading %d (%s)\n", state, lookahead, symbol_name(lookahead));
  };
  auto overflow = [&]() {
    vh::gram_error("parser stack overflow");
    return 1;
  };
  for (;;) {
    int state = state_stack[top];
    int rule = vhyydefred[state];
    if (rule == 0) {
      if (lookahead < 0) read(state);
      const int symbol = translate(lookahead);
      int n = lookup(vhyysindex[state], symbol);
      if (n >= 0) {
        if (trace) std::printf("yydebug: state %d, shifting to state %d\n", state, vhyytable[n]);
        if (top + 1 >= kStackSize) return overflow();
        state_stack[++top] = static_cast<YYINT>(vhyytable[n]);
        value_stack[top] = lookahead_value;
        lookahead = -1;
        if (countdown > 0) --countdown;
        continue;
      }
      n = lookup(vhyyrindex[state], symbol);
      if (n >= 0) {
        rule = vhyytable[n];
      } else {
        // Syntax error and recovery.
        if (countdown == 0) {
          vh::gram_error("syntax error");
          ++errors;
        }
        if (countdown < 3) {
          countdown = 3;
          for (;;) {
            const int at = state_stack[top];
            const int e = lookup(vhyysindex[at], YYERRCODE);
            if (e >= 0) {
              if (trace)
                std::printf("yydebug: state %d, error recovery shifting to state %d\n", at, vhyytable[e]);
              if (top + 1 >= kStackSize) return overflow();
              state_stack[++top] = static_cast<YYINT>(vhyytable[e]);
              value_stack[top] = lookahead_value;
              break;
            }
            if (trace) std::printf("yydebug: error recovery discarding state %d\n", at);
            if (top <= 0) return 1;
            --top;
          }
        } else {
          if (lookahead == 0) return 1;
          if (trace)
            std::printf("yydebug: state %d, error recovery discards token %d (%s)\n", state, lookahead,
                        symbol_name(lookahead));
          lookahead = -1;
        }
        continue;
      }
    }
    // Reduce by `rule`.
    const int length = vhyylen[rule];
    if (trace) std::printf("yydebug: state %d, reducing by rule %d (%s)\n", state, rule, vhyyrule[rule]);
    vh::yystype_record value = value_stack[top + 1 - length];
    vh::gram_action(rule, &value, &value_stack[top], length);
    // A statement read past its error ends the recovery: the next error
    // is reported whatever the count of tokens shifted since.
    if (vh::take_recovered_statement()) countdown = 0;
    top -= length;
    const int lhs = vhyylhs[rule];
    state = state_stack[top];
    if (state == 0 && lhs == 0) {
      if (trace) std::printf("yydebug: after reduction, shifting from state 0 to state %d\n", YYFINAL);
      state_stack[++top] = YYFINAL;
      value_stack[top] = value;
      if (lookahead < 0) read(YYFINAL);
      if (lookahead == 0) return 0;
      continue;
    }
    const int g = lookup(vhyygindex[lhs], state);
    const int next = g >= 0 ? vhyytable[g] : vhyydgoto[lhs];
    if (trace) std::printf("yydebug: after reduction, shifting from state %d to state %d\n", state, next);
    if (top + 1 >= kStackSize) return overflow();
    state_stack[++top] = static_cast<YYINT>(next);
    value_stack[top] = value;
  }
  (void)errors;
}
