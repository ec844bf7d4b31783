// Wildcard names: the user's wildcards ("*" within one hierarchy level, "~"
// across levels, "#" a decimal number) become anchored POSIX basic regular
// expressions; one compiled expression is kept per process and names are
// matched against it.
//
// Typical use: p = xpt_make_pattern(name, ignore_case); xpt_regcomp(p);
// xpt_free_pattern(p); then xpt_regexec(candidate) for each candidate name.
#pragma once

// 1 when the name holds "*", "~" or "#" (escaped or not); 0 otherwise and
// for null.
int xpt_is_wild(const char* name);

// Translates a wildcard name into an anchored regular expression ("^...$"):
// "~" -> ".*", "*" -> "[^.]*", "#" -> "[0-9][0-9]*", digits as they are,
// letters as they are (or "[aA]" when ignore_case is set), "]" -> "[]]",
// every other character c -> "[\c]". Backslashes are dropped (an escaped
// wildcard still acts as one). A run of "*" and "~" counts as one "~" when
// it holds one, else as one "*". Returns a new string that the caller frees
// with xpt_free_pattern, or null for a null name and for an expression
// longer than XPT_MAX_PATTERN characters (the caller reports the name).
char* xpt_make_pattern(const char* name, int ignore_case);

// The longest expression xpt_make_pattern makes.
inline constexpr unsigned XPT_MAX_PATTERN = 65536;

// Frees a pattern made by xpt_make_pattern; null is ignored.
void xpt_free_pattern(char* pattern);

// Compiles the regular expression (basic syntax, case-sensitive) as the
// process's one compiled expression, replacing the previous one. Returns 0,
// or the engine's error code; after a failure no expression is compiled and
// xpt_regexec matches nothing.
int xpt_regcomp(const char* expression);

// 1 when the compiled expression matches the text, else 0 (also when no
// expression is compiled or the text is null).
int xpt_regexec(const char* text);
