// The program environment: which program is running (for message prefixes,
// help banners and report headers), which circuit is loaded, and where the
// installation and the system files are.
//
// Every program that links the base library calls xpt_init_xpt_env first:
//     xpt_init_xpt_env("atg", "Test Pattern Generator", KYP_RELEASE_STRING,
//                      "Generates test vectors for a compiled circuit.");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The release string every program passes to xpt_init_xpt_env and prints in
// its banners and output headers.
inline constexpr const char* KYP_RELEASE_STRING = "KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)";

// A loaded user-defined-primitive library (the circuit's ".prm" file).
struct kyp_udp_lib;

// The one process-wide environment record. Texts marked "own" are copies
// kept here; the three caller texts are referred to, not copied, and must
// live as long as the program (string literals in practice).
struct kyp_env_rec {
  std::string product;             // own: "KYP", first word of every prefix
  std::string prog_id;             // own: program identifier in upper case ("ATG")
  std::string prog_id_lower;       // own: the same in lower case ("atg")
  const char* long_name = nullptr;    // caller's: long name for the help banner
  const char* release = nullptr;      // caller's: KYP_RELEASE_STRING
  const char* description = nullptr;  // caller's: one-line description for -help
  int32_t ckt_inputs = 0;          // input port count of the loaded circuit
  int32_t ckt_outputs = 0;         // output port count
  int32_t ckt_nets = 0;            // net count
  int32_t ckt_elements = 0;        // element count
  int32_t debug_level = 0;         // value of -debug, 0 when not given
  int32_t vhdl_names = 0;          // 1: circuit compiled from VHDL (VHDL-style names)
  int32_t vhdl_names_2 = 0;        // second flag stored beside vhdl_names
  int32_t prim_table_built = 0;    // 1 once kyp_prim has been filled
  int32_t nam_loaded = 0;          // 1 while the hierarchy name file is loaded
  int32_t check_nnm_file = 0;      // 1 when KYP_CHECK_NNM_FILE was set
  std::string ckt_name;            // own: name of the loaded circuit; empty until set
  kyp_udp_lib* udp_lib = nullptr;  // the circuit's primitive library, loaded on first need
};

extern kyp_env_rec kyp_env;

// First call of every program: stores "KYP", the identifier in upper and in
// lower case (replacing earlier copies), the three caller texts as given;
// clears debug_level, vhdl_names, vhdl_names_2, nam_loaded, check_nnm_file
// and the circuit name (circuit counts, prim_table_built and udp_lib stay);
// builds the primitive table once per process. May be called again to
// change the identity. Returns `prog_id` as given.
const char* xpt_init_xpt_env(const char* prog_id, const char* long_name, const char* release,
                             const char* description);

// Called by each circuit reader once the circuit header is known: stores a
// copy of the circuit name (replacing the previous one) and both flags.
void xpt_set_xpt_env_ckt(const char* ckt_name, int32_t vhdl_names, int32_t vhdl_names_2);

// Loads the circuit's user-defined-primitive library (ckt_name + ".prm")
// into kyp_env.udp_lib when a circuit name is set and it is not loaded yet;
// a missing or unreadable library leaves it null (and is tried again on the
// next call). Needs udpLoad of the primitive-library loader at link time.
void xpt_udp_load();

// The installation's program directory (root + "/bin") and library directory
// (root + "/lib"), the root being KYP_ROOT or "/kyp" when it is not set.
// Nothing is written when `buffer` is null or `size` is 60 or less. A
// KYP_ROOT too long for the buffer is reported (message 500028) and ends the
// program with status 91: a wrong directory must not be used silently.
// Return `buffer`.
char* xpt_getkypbind(char* buffer, unsigned size);
char* xpt_getkyplibd(char* buffer, unsigned size);

// The same directories as strings, for callers without a fixed buffer.
std::string xpt_kyp_bin_dir();
std::string xpt_kyp_lib_dir();

// The value of HOME into the buffer when it fits (length below `size`),
// else the empty text; a null buffer or size 0 is left untouched.
// Returns `buffer`.
char* xpt_gethomed(char* buffer, size_t size);

// The working directory into the buffer (the system's getcwd) when the
// buffer is non-null and the size positive; returns what getcwd returns,
// else `buffer` unchanged.
char* xpt_getcwd(char* buffer, size_t size);

// A system file name: `name` + "." + `ext` (a null text counts as empty).
std::string kyp_sysfile(const char* name, const char* ext);

// The same, with every upper-case letter of the whole result in lower case.
std::string xpt_flatr_sysfile(const char* name, const char* ext);

// A copy of `name`, cut at its last "." when the text after it equals `ext`
// ignoring case (`ext` may start with "."): ("top.CKT", ".ckt") gives "top".
// A null name gives the empty text.
std::string xpt_dup_strip_sysfile(const char* name, const char* ext);

// The default model name for a file extension ("ckt"): the last component of
// the working directory when "<it>.<ext>" is readable there, else the last
// component of the parent directory when "<that>.<ext>" is readable in the
// working directory, else the empty text.
std::string xpt_default_modelname(const char* ext);

// The same into a buffer (at most `size` bytes, always terminated); nothing
// happens for a null buffer or size 0. Returns `buffer`.
char* xpt_get_default_modelname(char* buffer, size_t size, const char* ext);
