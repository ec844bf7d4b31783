// The delay file of a top level: the module path delays of the specify
// blocks of the design in the Standard Delay Format, one CELL per module
// instance whose module declares path delays (the top instance's cell
// last), every delay scaled to one time unit for the whole file (the
// smallest module time unit of the design). The driver calls put_sdf after
// the other writers of the top level; the file joins the
// top level's output set (vc_outfiles.h) and is renamed into place with it.
//
// File name: the -sdf_file name, else <model>.sdf. When -sdf_file names a
// file that an earlier top level of the run already wrote, the later top
// level writes "<stem>_<model><extension>" instead, after warning 10.
// The time unit is written in picoseconds, or in femtoseconds when it is
// below one picosecond, so that the TIMESCALE entry never reads 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_expr;
struct vc_id;
struct vc_pathdelval;
struct vc_PT;

// Writes the IOPATH entries of one path declaration list of a specify
// block: list kind 1 simple (vc_pathdecl), 2 level-sensitive
// (vc_ls_pathdecl), 3 edge-sensitive (vc_es_pathdecl); other kinds write
// nothing. Delay values are scaled by `multiplier`.
void print_pathdelay(std::FILE* fp, xreflist* paths, int kind, std::int64_t multiplier);
// Writes the delay values of one path, " (" value ") " per value written in
// the source, in the order of the transitions 0-1, 1-0, 0-z, z-1, 1-z, z-0,
// 0-x, x-1, 1-x, x-0, x-z, z-x.
void print_delval(std::FILE* fp, const vc_pathdelval* delays, std::int64_t multiplier);
// Writes an expression in SDF notation: numbers (directly, through
// parameters and through min:typ:max values) multiplied by `multiplier`,
// numbers inside operators, selects, concatenations and conditionals not.
// Hierarchical names give internal error 14 (severity 7).
void print_expr(std::FILE* fp, const vc_expr* e, std::int64_t multiplier);
// The operator text of a unary (13-22) or binary (23-43) expression kind;
// " " for any other kind.
const char* find_expr_symbol(std::int32_t kind);
// Writes one path terminal: "name ", "name[index] " or "name[left:right] ".
void print_pathID(std::FILE* fp, const vc_PT* terminal);
// The name with a backslash before every character that is not a letter, a
// digit, '_', '.', '[' or ']'; at most 2049 characters (writing stops once
// 2048 are reached).
std::string make_sdf_escape_name(const char* name);

// Writes the SDF file of a top level: `name` null for the default
// <model>.sdf.
void put_sdf(vc_id* module, const char* name);

}  // namespace vc
