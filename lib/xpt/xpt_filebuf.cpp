// Line readers: see xpt_filebuf.h.
#include "lib/xpt/xpt_filebuf.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"
#include "lib/xpt/xpt_zolt.h"


namespace {

constexpr int kGrowStep = 512;
// Room behind the usable size, so that a terminator always fits.
constexpr int kSlack = 4;
constexpr int kStx = 2;
constexpr int kEtx = 3;

char* copy_text(const char* s) {
  if (!s) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  auto* p = static_cast<char*>(sf_malloc(n));
  std::memcpy(p, s, n);
  return p;
}

// Tells the user where reading stopped, so that a file that is not plain
// text (a carriage return of DOS line ends, say) is not taken as complete.
void report_bad_byte(const char* file_name, int line, int c) {
  xpt_err(stdout, XPT_ERROR, 502001, "Unexpected %s (code %d) in %s at line %d: reading stops there.\n",
          c == '\r' ? "carriage return" : "character", c, file_name ? file_name : "(input)", line);
}

bool allowed(int c) { return c >= 0x20 && c < 0x7f; }

// Grows the line by one step; false (error flag set) when it cannot.
bool grow(xpt_file_buf* b) {
  if (b->size > INT_MAX - kGrowStep - kSlack) {
    b->error = XPT_FILE_BUF_FAILED;
    return false;
  }
  const int size = b->size + kGrowStep;
  void* p = nullptr;
  const std::size_t old_bytes = b->line ? static_cast<std::size_t>(b->size) + kSlack : 0;
  if (sf_realloc(b->line, &p, old_bytes, static_cast<std::size_t>(size) + kSlack) != 0) {
    b->error = XPT_FILE_BUF_FAILED;
    return false;
  }
  b->line = static_cast<char*>(p);
  b->size = size;
  b->pos = b->line;
  return true;
}

// One read in progress: the stored characters and the common rules.
class Reader {
 public:
  explicit Reader(xpt_file_buf* b) : b_(b) { b_->pos = b_->line; }

  bool put(int c) {
    if (n_ >= b_->size && !grow(b_)) return false;
    b_->line[n_++] = static_cast<char>(c);
    return true;
  }
  int length() const { return n_; }
  void restart() { n_ = 0; }

  // Ends the line and returns 1.
  int done() {
    if (!b_->line && !grow(b_)) return -1;
    b_->line[n_] = '\0';
    return 1;
  }
  // Empties the line and returns -1.
  int fail() {
    if (!b_->line) grow(b_);
    if (b_->line) b_->line[0] = '\0';
    return -1;
  }
  int bad_byte(int c) {
    b_->error = XPT_FILE_BUF_BAD_BYTE;
    report_bad_byte(b_->file_name, b_->line_num + 1, c);
    return fail();
  }

 private:
  xpt_file_buf* b_;
  int n_ = 0;
};

// The next byte of the stream; CR LF reads as one newline where the buffer
// takes CR LF as a line end.
int next_byte(xpt_file_buf* b) {
  const int c = getc_unlocked(b->fp);
  if (c != '\r' || !b->crlf_line_ends) return c;
  const int d = getc_unlocked(b->fp);
  if (d == '\n') return d;
  if (d != EOF) std::ungetc(d, b->fp);
  return c;
}

// The reader rules of the line readers: `term` is the terminator of
// xpt_get_file_line_term (or EOF for none), `zolt` enables brace comments.
int read_line(xpt_file_buf* b, int term, bool zolt) {
  if (!b || !b->fp) return -1;
  Reader r(b);
  for (;;) {
    int c = next_byte(b);
    if (c == EOF) {
      if (r.length() == 0) return r.fail();
      // A last line without its newline: returned, and counted as a line.
      if (term == EOF) ++b->line_num;
      return r.done();
    }
    if (term != EOF && c == term) return r.done();
    switch (c) {
      case '\n':
        ++b->line_num;
        if (term == EOF) return r.done();
        if (!r.put(' ')) return r.fail();
        break;
      case '\t':
        if (!r.put(' ')) return r.fail();
        break;
      case '\\': {
        const int next = next_byte(b);
        if (next == '\n') {
          ++b->line_num;
          break;
        }
        if (next != EOF) std::ungetc(next, b->fp);
        if (!r.put('\\')) return r.fail();
        break;
      }
      case '{':
        if (zolt) {
          int d;
          while ((d = getc_unlocked(b->fp)) != '}') {
            if (d == EOF) return r.fail();
          }
          break;
        }
        [[fallthrough]];
      default:
        if (!allowed(c)) return r.bad_byte(c);
        if (!r.put(c)) return r.fail();
    }
  }
}

bool only_white(const char* s, int n) {
  for (int i = 0; i < n; ++i) {
    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n') return false;
  }
  return true;
}

}  // namespace

int xpt_open_file_buf(xpt_file_buf* buf, const char* file_name, const char* mode, void* user) {
  sf_free(buf->file_name);
  sf_free(buf->mode);
  buf->user = user;
  buf->file_name = copy_text(file_name);
  buf->mode = copy_text(mode);
  buf->fp = nullptr;
  buf->pos = buf->line;
  buf->line_num = 0;
  buf->spare = 0;
  buf->error = 0;
  if (file_name && mode) buf->fp = std::fopen(file_name, mode);
  if (!buf->fp) {
    buf->error = XPT_FILE_BUF_FAILED;
    return 1;
  }
  return 0;
}

int xpt_init_file_buf(xpt_file_buf* buf, const char* file_name, const char* mode, std::FILE* stream,
                      const char* first_text, void* user) {
  sf_free(buf->file_name);
  sf_free(buf->mode);
  sf_free(buf->line);
  buf->user = user;
  buf->file_name = copy_text(file_name);
  buf->mode = copy_text(mode);
  buf->fp = stream;
  buf->line = nullptr;
  buf->size = 0;
  buf->line_num = 0;
  buf->spare = 0;
  buf->error = 0;
  if (first_text) {
    const std::size_t len = std::strlen(first_text);
    const std::size_t size = len + 1 > 8192 ? len + 1 : 8192;
    buf->line = static_cast<char*>(sf_malloc(size + kSlack));
    if (buf->line) {
      std::memcpy(buf->line, first_text, len);
      buf->size = static_cast<int>(size);
    } else {
      buf->error = XPT_FILE_BUF_FAILED;
    }
  }
  buf->pos = buf->line;
  return 0;
}

int xpt_close_file_buf(xpt_file_buf* buf) {
  if (buf->fp) std::fclose(buf->fp);
  buf->fp = nullptr;
  buf->error = 0;
  return 0;
}

int xpt_free_file_buf_mem(xpt_file_buf* buf) {
  sf_free(buf->file_name);
  sf_free(buf->mode);
  sf_free(buf->line);
  buf->file_name = buf->mode = buf->line = buf->pos = nullptr;
  buf->size = 0;
  buf->error = 0;
  return 0;
}

int xpt_get_file_line(xpt_file_buf* buf) { return read_line(buf, EOF, false); }

int xpt_get_file_line_term(xpt_file_buf* buf, char terminator) {
  return read_line(buf, static_cast<unsigned char>(terminator), false);
}

int xpt_get_zolt_line(xpt_file_buf* buf) { return read_line(buf, EOF, true); }

int xpt_get_jedec_field(xpt_file_buf* buf) {
  if (!buf || !buf->fp) return -1;
  Reader r(buf);
  for (;;) {
    const int c = getc_unlocked(buf->fp);
    if (c == EOF) {
      // Text after the last field that is more than white space is a field.
      if (r.length() == 0 || only_white(buf->line, r.length())) return r.fail();
      return r.done();
    }
    if (c == kStx) {
      r.restart();
      if (!r.put(c)) return r.fail();
      return r.done();
    }
    if (c == '\n') ++buf->line_num;
    if (c != '\n' && c != '\t' && c != kEtx && !allowed(c)) return r.bad_byte(c);
    if (!r.put(c)) return r.fail();
    if (c == '*' || c == kEtx) return r.done();
  }
}

namespace {

// 1 when the line holds something other than blanks.
bool has_text(const char* s) {
  for (; *s; ++s) {
    if (*s != ' ') return true;
  }
  return false;
}

}  // namespace

int xpt_get_nocom_line(xpt_file_buf* buf, char comment_ch) {
  for (;;) {
    if (xpt_get_file_line(buf) != 1) return -1;
    if (comment_ch >= 0x20 && comment_ch < 0x7f) {
      if (char* c = std::strchr(buf->line, comment_ch)) *c = '\0';
    }
    xpt_str_zero_double_dash_comment(buf->line);
    xpt_str_zero_trail_white(buf->line);
    if (has_text(buf->line)) return 1;
  }
}

int xpt_get_zolt_nocom_line(xpt_file_buf* buf) {
  for (;;) {
    if (xpt_get_zolt_line(buf) != 1) return -1;
    xpt_str_zero_zolt_comment(buf->line);
    xpt_str_zero_trail_white(buf->line);
    if (has_text(buf->line)) return 1;
  }
}
