// fusevec: puts the suite's test vectors into the test-vector (V) fields of
// an existing JEDEC fuse file. The JEDEC input is copied field by field:
// its vector count (QV) is replaced, its own V fields are dropped, and one
// V field per vector line of the vector file is inserted where the first V
// field (or the end of text) was. The vectors must already hold JEDEC
// state characters, one per device pin.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_jedec.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_vecline.h"

namespace {

// Copies a JEDEC file field by field and puts the vectors of a second file in place of its V
// fields. The vector file is read twice: first to count, because the QV field stands before the
// vectors, then to write them. copy_head copies up to the first V field or the end of text, main
// writes the new V fields, and copy_tail finishes the file; this order is fixed, since all three
// share the open input and output in Run. An error ends the program before the commit that puts
// the output in place.
constexpr int k_bad_content = 401101;  // contents of a file or the command line
constexpr int k_bad_file = 401104;     // files that cannot be read, created, or are empty

const char* k_description =
    "Fusevec is a program to translate test vector files\nin the KYP format into the JEDEC format.  The test vector "
    "files\nare usually created by KYP_ATG or KYP_VOZO.  The vectors are translated\nand inserted into the device "
    "testing field (V) of an existing\ncomplete JEDEC file for the device.  The V fields in the input\nJEDEC file "
    "are not written to the output JEDEC file.\n\nThis version of fusevec requires that the input vector "
    "file\ncreated by KYP_ATG, KYP_VOZO, or KYP_LSIM contain JEDEC state formatting.\nThis can be done with the "
    "following 'kypinit' file:\n\n    -- The predefined bus 'ALL' contains all\n    -- of the circuit pins in the "
    "same order\n    -- as the netlist circuit model.\n    -- Change the predefined bus 'ALL' into a\n    -- JEDEC "
    "formatted bus:\n       bus ALL JEDEC\n\n    -- Set the format of the output tvc file to the\n    -- 'ALL' "
    "JEDEC bus, and set the output tvc file name\n    -- to jedec_out_tvc (the pre-defined vector used to\n    -- "
    "format the output tvc file is named TESTVEC):\n       vector TESTVEC ALL\n       tvc jedec_out_tvc\n\nThen "
    "run kyp_lsim and fusevec with the appropriate options:\n\n    kyp_lsim model_name -so kypinit -v "
    "model_name.tvc\n\n    fusevec model_name -vector_file jedec_out_tvc\n";

// Prints a message; ERROR and ABORT end the program with the message number
// as exit status (its low byte: 205 for 401101, 208 for 401104).
void fuse_report_message(int severity, int number, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Returns after a warning but not after XPT_ERROR. Callers rely on this and go on without a return
// of their own, for instance with a file they have just found to be open.
void fuse_report_message(int severity, int number, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vxpt_err(stderr, severity, number, format, ap);
  va_end(ap);
  if (severity >= XPT_ERROR) std::exit(number & 0xff);
}

struct Run {
  std::string vector_file_name, jedec_in_file_name, jedec_out_file_name;
  xpt_file_buf jedec_in;
  xpt_outset out_set;
  std::FILE* jedec_out = nullptr;
  // Stays 0 until a QP field is read. The vectors are compared with it, so QP has to stand before
  // the first V field.
  int num_jedec_pins = 0;
  int num_jedec_in_vectors = 0;
  int num_jedec_out_vectors = 0;
  // Number of the field being read, starting again after the start of text. Field 1 is the design
  // specification, the one place where a field of unknown type is accepted.
  int jedec_in_field_num = 0;
  // Counts copied fields, a replaced QV and the new V fields. A QV that copy_head adds itself is
  // not counted.
  int jedec_out_field_num = 0;
  bool jedec_out_stx_written = false;
  bool jedec_out_etx_written = false;
  bool qv_seen = false;
  std::string pending;  // the end-of-text field that ended the head
  bool pending_etx = false;
};

void put(Run* r, const char* text) { std::fputs(text, r->jedec_out); }

[[noreturn]] void invalid_field(Run* r) {
  fuse_report_message(XPT_ERROR, k_bad_content, "Invalid jedec field in %s at line %d.\n",
                      r->jedec_in_file_name.c_str(), r->jedec_in.line_num);
  // Not reached in practice, as the error above exits; it lets the function keep its noreturn
  // promise, which fuse_report_message does not declare.
  std::exit(k_bad_content & 0xff);
}

// The next field of the input: false at the end of the file; a byte that
// is not JEDEC text is an invalid field (a cut copy must not pass for a
// whole one).
bool next_field(Run* r) {
  if (xpt_get_jedec_field(&r->jedec_in) == 1) return true;
  // Only a bad byte is an error here. A plain end of the file returns false, and the callers
  // decide whether enough was read.
  if (r->jedec_in.error == XPT_FILE_BUF_BAD_BYTE) invalid_field(r);
  return false;
}

// Writes the new count, not the input's: 12 vectors give QV12* on a line of its own.
// num_jedec_out_vectors must be set before this runs.
void put_qv(Run* r) {
  char qv[32];
  std::snprintf(qv, sizeof qv, "\nQV%d%c\n", r->num_jedec_out_vectors, '*');
  put(r, qv);
}

// Leaves the input just after the first V field or the end-of-text field. That V field has been
// read but not written, which is how it gets dropped.
void copy_head(Run* r) {
  while (next_field(r)) {
    const char* f = r->jedec_in.line;
    ++r->jedec_in_field_num;
    const int type = xpt_get_jedec_field_type(f);
    const int line = r->jedec_in.line_num;
    const char* in = r->jedec_in_file_name.c_str();
    if (type == XPT_JEDEC_STX) {
      // The start of text is valid only as the very first field.
      if (r->jedec_in_field_num != 1) invalid_field(r);
      put(r, f);
      r->jedec_out_stx_written = true;
      r->jedec_in_field_num = 0;  // the design specification is field 1
      continue;
    }
    if (type == XPT_JEDEC_ETX || type == XPT_JEDEC_V) {
      if (type == XPT_JEDEC_ETX) {
        // Copied into a string and held back, because the new vectors must be written before the
        // end of text.
        r->pending = f;
        r->pending_etx = true;
      }
      break;
    }
    // Type 0 is a field of no known kind, accepted only as the design specification.
    if (type == 0 && r->jedec_in_field_num != 1) invalid_field(r);
    if (type == XPT_JEDEC_P)
      fuse_report_message(XPT_ERROR, k_bad_content, "Jedec P field not supported in %s at line %d.\n", in, line);
    if (type == XPT_JEDEC_QP) {
      r->num_jedec_pins = xpt_get_jedec_q_field_value(f);
      if (r->num_jedec_pins <= 1)
        fuse_report_message(XPT_ERROR, k_bad_content, "Unexpected QP value (%d) in %s at line %d.\n",
                            r->num_jedec_pins, in, line);
    }
    if (type == XPT_JEDEC_QV) {
      // A second QV is an error only in the head; copy_tail drops any that come later.
      if (r->qv_seen)
        fuse_report_message(XPT_ERROR, k_bad_content, "Multiple QV jedec fields in %s at line %d.\n", in, line);
      r->qv_seen = true;
      r->num_jedec_in_vectors = xpt_get_jedec_q_field_value(f);
      // The new QV takes the place of the old one, so the order of the other fields is kept.
      put_qv(r);
      ++r->jedec_out_field_num;
      continue;
    }
    put(r, f);
    ++r->jedec_out_field_num;
  }
  // A file that holds nothing, or a design specification alone, ends with a count of 0 or 1 and
  // has no fuse data to copy. A start of text does not count, as it sets the number back to 0.
  if (r->jedec_in_field_num <= 1)
    fuse_report_message(XPT_ERROR, k_bad_file, "No data in '%s'.\n", r->jedec_in_file_name.c_str());
  // The head had no QV, so one is added here, still ahead of the vectors.
  if (!r->qv_seen) put_qv(r);
}

// Nothing after the end-of-text field is taken from the input: the output ends with a fixed 0000
// and a newline.
void write_etx(Run* r, const std::string& field) {
  put(r, field.c_str());
  put(r, "0000\n");
  r->jedec_out_etx_written = true;
}

void copy_tail(Run* r) {
  if (r->pending_etx) {
    // The end of text closed the head: it closes the output after the vectors.
    write_etx(r, r->pending);
  } else {
    while (next_field(r)) {
      const char* f = r->jedec_in.line;
      ++r->jedec_in_field_num;
      const int type = xpt_get_jedec_field_type(f);
      // The old vectors are dropped, and so is a late QV, since copy_head has already written the
      // one valid count.
      if (type == XPT_JEDEC_V || type == XPT_JEDEC_QV) continue;
      // Past the head, neither a field of unknown type nor a second start of text can be valid.
      if ((type == 0 && r->jedec_in_field_num != 1) || type == XPT_JEDEC_STX) invalid_field(r);
      if (type == XPT_JEDEC_ETX) {
        write_etx(r, f);
        break;
      }
      put(r, f);
      ++r->jedec_out_field_num;
    }
  }
  if (r->jedec_in_field_num <= 1)
    fuse_report_message(XPT_ERROR, k_bad_file, "No data in '%s'.\n", r->jedec_in_file_name.c_str());
  if (r->jedec_out_field_num <= 1)
    fuse_report_message(XPT_ERROR, k_bad_file, "No data in '%s'.\n", r->jedec_out_file_name.c_str());
  // The input opened with a start of text but ran out before its end, so the closing character is
  // supplied to keep the pair complete.
  if (r->jedec_out_stx_written && !r->jedec_out_etx_written) write_etx(r, "\x03");
}

// Settles the three file names and makes its checks before any output is opened. Since each failed
// check exits, main can take the names as set and the inputs as regular files.
void parse_options(Run* r, int argc, char** argv) {
  xpt_init_xpt_env("FUSEVEC", "Vector translator", KYP_RELEASE_STRING, k_description);
  char* model = nullptr;
  char* vec = nullptr;
  char* jin = nullptr;
  char* jout = nullptr;
  int vg = 0, vs = 0, ig = 0, is = 0, og = 0, os = 0;
  xpt_init_arg("model", "Specify the model name.", "model name", XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr,
               nullptr);
  xpt_init_arg("-vector_file",
               "Vector file name.  The default is <model_name>.vec.\n"
               "               If <model_name>.vec is not found, <model_name>.tvc will be used.",
               "file name", XPT_ARG_STRING, &vg, &vs, &vec, nullptr, nullptr);
  xpt_init_arg("-jedec_in_file", "Input JEDEC file name.  The default is <model_name>.jed.", "file name",
               XPT_ARG_STRING, &ig, &is, &jin, nullptr, nullptr);
  xpt_init_arg("-jedec_out_file", "Output JEDEC file name.  The default is <model_name>.jvc.", "file name",
               XPT_ARG_STRING, &og, &os, &jout, nullptr, nullptr);
  xpt_get_args(argc, argv);
  std::string name = model ? model : "";
  // Without a model argument the name is looked up from a .ckt file.
  if (name.empty()) {
    char buffer[1024] = "";
    xpt_get_default_modelname(buffer, sizeof buffer, "ckt");
    name = buffer;
  }
  if (name.empty()) fuse_report_message(XPT_ERROR, k_bad_content, "Model name not specified.\n");
  r->jedec_in_file_name = is && jin ? jin : kyp_sysfile(name.c_str(), "jed");
  r->jedec_out_file_name = os && jout ? jout : kyp_sysfile(name.c_str(), "jvc");
  // A vector file named by option is taken as it stands, with no fallback. Otherwise .vec is
  // preferred and .tvc is tried second: for model m, m.vec wins when both can be read.
  if (vs && vec) {
    r->vector_file_name = vec;
  } else {
    const std::string v = kyp_sysfile(name.c_str(), "vec");
    const std::string t = kyp_sysfile(name.c_str(), "tvc");
    if (xpt_read_access(v.c_str())) {
      r->vector_file_name = v;
    } else if (xpt_read_access(t.c_str())) {
      r->vector_file_name = t;
    } else {
      fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s' or '%s'.\n", v.c_str(), t.c_str());
    }
  }
  if (!xpt_read_access(r->jedec_in_file_name.c_str()))
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s'.\n", r->jedec_in_file_name.c_str());
  if (!xpt_read_access(r->vector_file_name.c_str()))
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s'.\n", r->vector_file_name.c_str());
  // Both inputs are read whole: a device or a FIFO would never end.
  for (const std::string* in : {&r->jedec_in_file_name, &r->vector_file_name}) {
    std::string why;
    if (!xpt_require_regular(*in, &why))
      fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s': %s.\n", in->c_str(), why.c_str());
  }
  std::string which;
  // An output that is also an input would be replaced by its own result, so this is refused
  // whether the names come from options or defaults.
  if (xpt_output_is_input(r->jedec_out_file_name, {r->jedec_in_file_name, r->vector_file_name}, &which))
    fuse_report_message(XPT_ERROR, k_bad_file, "Output file '%s' is the input file '%s'.\n",
                        r->jedec_out_file_name.c_str(), which.c_str());
  const bool exists = xpt_read_access(r->jedec_out_file_name.c_str()) != 0;
  if (!xpt_write_access(r->jedec_out_file_name.c_str()))
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot create '%s'.\n", r->jedec_out_file_name.c_str());
  if (exists) fuse_report_message(XPT_WARNING, k_bad_file, "Will overwrite '%s'.\n", r->jedec_out_file_name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Run r;
  parse_options(&r, argc, argv);
  // Points into the string held by r, which must not change from here on.
  const char* vname = r.vector_file_name.c_str();

  int states = 0, scan_in = 0, iddq = 0, other = 0;
  // First pass over the vector file. Only the state lines become V fields; the total serves to
  // detect an empty or unreadable file.
  const int lines = xpt_count_vec_file(vname, &states, &scan_in, &iddq, &other);
  if (lines <= 0) fuse_report_message(XPT_ERROR, k_bad_file, "No data in '%s'.\n", vname);
  if (states == 0) fuse_report_message(XPT_ERROR, k_bad_file, "No vectors in '%s'.\n", vname);
  // Only a warning: the loop below passes over these lines, and they are not part of the count in
  // QV.
  if (scan_in > 0) fuse_report_message(XPT_WARNING, k_bad_content, "SCAN_IN vectors skipped in '%s'.\n", vname);
  // Has to be set before copy_head, which writes it into the QV field.
  r.num_jedec_out_vectors = states;

  if (xpt_open_file_buf(&r.jedec_in, r.jedec_in_file_name.c_str(), "r", nullptr) != 0)
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s'.\n", r.jedec_in_file_name.c_str());
  r.jedec_out = r.out_set.open(r.jedec_out_file_name);
  if (!r.jedec_out)
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s'.\n", r.jedec_out_file_name.c_str());
  // Makes the line numbers in messages about the JEDEC file start from 1.
  r.jedec_in.line_num = 1;
  copy_head(&r);

  xpt_file_buf vf;
  if (xpt_open_file_buf(&vf, vname, "r", nullptr) != 0)
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot access '%s'.\n", vname);
  put(&r, "\n");
  int vector = 0;
  while (xpt_get_vec_file_line(&vf) == 1) {
    unsigned time = 0;
    // Must come before the line is classified and its characters are counted as states. The time
    // itself is not written.
    xpt_get_vec_time_field(&vf, &time);
    if (xpt_get_vec_line_type(vf.line) != XPT_VEC_STATE_LINE) continue;
    ++vector;
    ++r.jedec_out_field_num;
    char head[32];
    // At least four digits: vector 7 becomes V0007, and 12345 becomes V12345 without being cut.
    std::snprintf(head, sizeof head, "V%04d ", vector);
    put(&r, head);
    int count = 0;
    for (const char* c = vf.line; *c; ++c) {
      // Blanks only group the states: "01 HL" is written as 01HL and counts as 4.
      if (*c == ' ' || *c == '\t') continue;
      // 24 is the lookup's answer for a character that is treated here as no JEDEC state.
      if (xpt_lookup_jedec_vec_state(*c) == 24)
        fuse_report_message(XPT_ERROR, k_bad_content,
                            "Invalid jedec vector state %c in %s at line %d.\nPlease run '%s -help' for information "
                            "on how to format the vector input file.\n",
                            *c, vname, vf.line_num, kyp_env.prog_id_lower.c_str());
      std::fputc(*c, r.jedec_out);
      ++count;
    }
    put(&r, "*\n");
    // With QP24 each vector must hold exactly 24 states. The line has already been written by now,
    // but the error exits before the commit, so it never becomes a result.
    if (count != r.num_jedec_pins)
      fuse_report_message(XPT_ERROR, k_bad_content,
                          "Unexpected number of jedec vector states in %s at line %d.\nFound %d, but expecting "
                          "%d.\nPlease run '%s -help' for information on how to format the vector input file.\n",
                          vname, vf.line_num, count, r.num_jedec_pins, kyp_env.prog_id_lower.c_str());
  }
  // A vector file cut by a byte that is not text is not a short file.
  if (vf.error == XPT_FILE_BUF_BAD_BYTE)
    fuse_report_message(XPT_ERROR, k_bad_content, "Invalid jedec field in %s at line %d.\n", vname, vf.line_num);
  xpt_close_file_buf(&vf);
  xpt_free_file_buf_mem(&vf);

  // The JEDEC input stayed open during the vector loop, so copying resumes at the field after the
  // first V field.
  copy_tail(&r);
  xpt_close_file_buf(&r.jedec_in);
  xpt_free_file_buf_mem(&r.jedec_in);
  // The output counts as made only when this succeeds; a failure ends with an error status.
  if (!r.out_set.commit())
    fuse_report_message(XPT_ERROR, k_bad_file, "Cannot create '%s'.\n", r.jedec_out_file_name.c_str());
  return 0;
}
