// Small text, memory and number operations shared by every program:
// null-safe comparisons answering 1 or 0, comparisons of circuit names that
// ignore the backslashes of escaped Verilog identifiers, in-place case
// conversion and comment cutting, decimal conversions, escaped Verilog
// names, a bump allocator for constant texts, the library's own quicksort
// and its pseudo-random numbers. Only the ASCII letters have case here:
// every other byte compares as it is.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Comparisons: 1 or 0, and 0 when either text is null ----

// Equal texts.
int xpt_streq(const char* a, const char* b);
// Equal in the first n characters (also when both end earlier at the same
// place); 1 for n <= 0.
int xpt_strneq(const char* a, const char* b, int n);
// Equal ignoring case.
int xpt_strcaseeq(const char* a, const char* b);
// Equal ignoring case in the first n characters; 1 for n <= 0. As a prefix
// test: `word` abbreviates `name` when xpt_strncaseeq(name, word, strlen(word)).
int xpt_strncaseeq(const char* a, const char* b, int n);
// Equal when every backslash of both names is skipped (\abc equals abc).
int xpt_nameeq(const char* a, const char* b);
// The same, ignoring case.
int xpt_namecaseeq(const char* a, const char* b);

// Ordering ignoring case: the difference of the first differing characters
// after case folding. A null text orders after any text: (text, null) gives
// -1, (null, anything) gives 1.
int xpt_strcasecmp(const char* a, const char* b);

// ---- In-place changes; each ignores a null text ----

// Convert the ASCII letters; return the position of the terminating null
// character (null for a null text).
char* xpt_str_toupper(char* text);
char* xpt_str_tolower(char* text);

// Cuts the line at the first "--" or "//" that is not inside an escaped
// identifier (a backslash up to the next white space); returns the position
// of the cut, or of the end of the line.
char* xpt_str_zero_double_dash_comment(char* line);

// Removes trailing white space; returns the text.
char* xpt_str_zero_trail_white(char* text);

// ---- Tests and conversions ----

// 1 when every character is a decimal digit (also for the empty text); 0
// otherwise or for null.
int xpt_str_isdigitstr(const char* text);

// 1 when `text` (of `length` bytes) is one word of a names file: not
// empty, with no blank, control character or DEL. The .smo/.sms readers
// refuse any other name, which would make a line the readers cannot split.
int xpt_is_name_word(const char* text, size_t length);

// Writes the decimal text of `value` into `buffer` (at least 12 bytes);
// returns `buffer`.
char* xpt_itostr(int32_t value, char* buffer);

// strtol in the given base (0: "0x" hexadecimal, "0" octal, else decimal),
// truncated to 32 bits; `end` (may be null) receives the position after the
// number. A null text gives 0 and a null end position.
int32_t xpt_strtoi(const char* text, char** end, int base);

// strtod; a null text gives 0 and a null end position.
double xpt_strtod(const char* text, char** end);

// ---- Memory ----

// A new copy of `text` (released with sf_free), or null for a null text or
// when memory is exhausted.
char* xpt_strdup(const char* text);

// Copies n bytes (overlapping ranges allowed) when both pointers are given
// and n > 0; returns `dest`.
void* xpt_memcopy(void* dest, const void* src, int32_t n);

// 1 when the first n bytes are equal (always 1 for n <= 0); 0 when they
// differ or a pointer is null.
int xpt_memeq(const void* a, const void* b, int32_t n);

// Sets n bytes to 0 when `buffer` is given and n != 0; returns `buffer`.
void* xpt_memzero(void* buffer, unsigned n);

// Sets n bytes to 0xFF when `buffer` is given and n > 0; returns `buffer`.
void* xpt_memff(void* buffer, int32_t n);

// Room for a constant text of `length` characters and its terminator, taken
// from blocks of 4000 bytes that are never released. A text longer than a
// block gets a block of its own.
char* xpt_const_str_alloc(size_t length);

// ---- Diagnostics ----

// Print "Assertion warning: %4d in %-12s  '%s'\n" (respectively "Assertion
// failure: ...") with the line, the source name and the expression text on
// standard output and flush it. Neither ends the program.
void xpt_assert_warn_print(const char* source, int line, const char* expression);
void xpt_assert_fail_print(const char* source, int line, const char* expression);

// ---- Names ----

// The name in printable Verilog form: unchanged when it is a plain
// identifier (letters, digits, "_", "$", not starting with a digit or "$";
// inner dots followed by a letter, digit or "_" unless `no_dots`; a final
// "[digits]" unless `no_index`) or already escaped (starts with a
// backslash); otherwise a backslash, the name, and a blank when
// `trailing_blank`. "(null)" for null, "(name_too_long)" for 2048 characters
// or more. The result lives in one static buffer overwritten by the next call.
const char* xpt_make_escaped_name(const char* name, int no_dots, int no_index, int trailing_blank);

// ---- Sorting ----

// Sorts `count` elements of `size` bytes in place with the library's own
// quicksort (last element as pivot); the order of elements that compare
// equal is the one that algorithm gives, the same on every platform.
// Already sorted ranges cost one pass, and the nesting depth stays
// logarithmic. Nothing happens for size <= 0. Returns `base`.
void* xpt_qsort(void* base, int64_t count, int64_t size, int (*compare)(const void*, const void*));

// ---- Random numbers (the same sequence for a seed on every platform) ----

// Seeds the generator; 0 counts as 3.
void xpt_srand(int32_t seed);

// The next number, 0 to 2147483647.
int32_t xpt_rand();
