// Command lines of a distributed fault simulation (see sim_dfsim_args.h).
#include "sim/control/sim_dfsim_args.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_arg.h"

namespace {

struct walked {
  const xpt_arg* arg = nullptr;  // null: the positional model name
  std::vector<std::string> words;  // the option word (or the model) and its values
};

bool option_word(const std::string& w) { return !w.empty() && w[0] == '-'; }

bool is_int(const std::string& w) {
  errno = 0;
  char* end = nullptr;
  std::strtol(w.c_str(), &end, 0);
  return errno == 0 && end != w.c_str() && *end == '\0';
}

// Walks the words as the option layer parses them; false with `error` for
// a word that names no option (or several) and a second positional word.
bool walk(const std::vector<std::string>& w, std::vector<walked>& out, std::string& error) {
  const size_t n = w.size();
  bool model_taken = false;
  for (size_t i = 0; i < n;) {
    if (!option_word(w[i])) {
      if (model_taken) {
        error = "unexpected word '" + w[i] + "'";
        return false;
      }
      model_taken = true;
      out.push_back({nullptr, {w[i]}});
      ++i;
      continue;
    }
    const xpt_arg* a = xpt_find_arg(w[i].c_str());
    if (a == nullptr || a->kind == XPT_ARG_MODEL || a->kind == XPT_ARG_MODEL_LIST) {
      error = "unknown or ambiguous option '" + w[i] + "'";
      return false;
    }
    walked item{a, {w[i]}};
    const bool has_value = i + 1 < n && !option_word(w[i + 1]);
    const bool last_value = i + 2 == n;
    size_t next = i + 1;
    switch (a->kind) {
      case XPT_ARG_STRING:
        if (has_value) next = i + 2;
        break;
      case XPT_ARG_OPT_STRING:
        if (has_value && !(last_value && !model_taken)) next = i + 2;
        break;
      case XPT_ARG_INT:
        if (has_value && is_int(w[i + 1])) next = i + 2;
        break;
      case XPT_ARG_OPT_INT:
        if (has_value && is_int(w[i + 1]) && !(last_value && !model_taken)) next = i + 2;
        break;
      case XPT_ARG_STRING_LIST: {
        const size_t limit = model_taken ? n : n - 1;
        while (next < limit && !option_word(w[next])) ++next;
        break;
      }
      default: break;
    }
    for (size_t k = i + 1; k < next; ++k) item.words.push_back(w[k]);
    out.push_back(std::move(item));
    i = next;
  }
  return true;
}

bool named(const xpt_arg* a, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (a->name == name) return true;
  return false;
}

constexpr std::initializer_list<const char*> kMasterOptions = {"-noresim", "-distconfig", "-networkpath", "-verbose",
                                                               "-status"};

}  // namespace

std::vector<std::string> dfsim_split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string dfsim_join_argument_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    const bool plain = !w.empty() && std::none_of(w.begin(), w.end(), [](char c) {
      return c == ' ' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (plain) {
      line += w;
      continue;
    }
    line += '"';
    for (char c : w) {
      if (c == '"' || c == '\\') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

bool dfsim_split_argument_line(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  const auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
  while (i < line.size()) {
    if (blank(i)) {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] != '"') {
      while (i < line.size() && !blank(i)) w += line[i++];
      words.push_back(std::move(w));
      continue;
    }
    for (++i;; ++i) {
      if (i >= line.size()) {
        error = "a quoted word does not end";
        return false;
      }
      if (line[i] == '"') break;
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      w += line[i];
    }
    ++i;
    if (i < line.size() && !blank(i)) {
      error = "a quoted word is not followed by a blank";
      return false;
    }
    words.push_back(std::move(w));
  }
  return true;
}

bool dfsim_worker_options(const std::vector<std::string>& words, std::vector<std::string>& out,
                          std::string& error, bool* saw_i) {
  std::vector<walked> items;
  if (!walk(words, items, error)) return false;
  for (const walked& item : items) {
    if (item.arg == nullptr) continue;  // the model name: every worker gets it first
    if (named(item.arg, kMasterOptions) || named(item.arg, {"-model", "-fault_file", "-outmodel"})) continue;
    if (item.arg->name == "-i") {
      if (saw_i) *saw_i = true;
      continue;
    }
    out.push_back(item.arg->name);
    out.insert(out.end(), item.words.begin() + 1, item.words.end());
  }
  return true;
}

bool dfsim_check_worker_line(const std::vector<std::string>& words, std::string& error) {
  if (words.empty() || option_word(words[0])) {
    error = "the line does not begin with the model name";
    return false;
  }
  std::vector<walked> items;
  if (!walk(words, items, error)) return false;
  int fault_files = 0, outmodels = 0;
  for (const walked& item : items) {
    if (item.arg == nullptr) continue;
    if (named(item.arg, kMasterOptions) || named(item.arg, {"-model", "-i"})) {
      error = "option '" + item.words[0] + "' is not for a worker";
      return false;
    }
    if (item.arg->name == "-fault_file") ++fault_files;
    if (item.arg->name == "-outmodel") ++outmodels;
  }
  if (fault_files != 1 || outmodels != 1) {
    error = "the line must name -fault_file and -outmodel once each";
    return false;
  }
  return true;
}
