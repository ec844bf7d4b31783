// Command lists, resolution and help (see sim_cmd_table.h).
#include "sim/kernel/sim_cmd_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "sim/sim_command_output.h"
#include "sim/stimulus/sim_run.h"

// Commands live in singly linked lists that registration changes and lookup_cmd searches. add_cmd
// removes entries of the same name and puts the new one at the head; the prefix and user variants
// build on it, while an alias copies fields from the entry its target resolves to. display_help
// finds its entry through the same lookup, so help accepts the same abbreviations. Command bodies
// are released separately from entries: one released during a run waits in deferred_bodies until
// its last nested run ends.
cmd_entry* cmdlist = nullptr;
cmd_entry* infoList = nullptr;

namespace {

// Bodies being run (a body appears once per nested run) and bodies whose
// release waits for the end of their run.
std::vector<cmd_line*> running_bodies;
// Holds a body at most once, however often its release is asked for, so its lines are freed once.
std::vector<cmd_line*> deferred_bodies;

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool same_name(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The word is a prefix of the name, ignoring case.
bool word_prefixes(const std::string& word, const std::string& name) {
  // An empty word passes as a prefix of every name.
  if (word.size() > name.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(word[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

void free_lines(cmd_line* line) {
  while (line != nullptr) {
    // The link is read before the line holding it is deleted.
    cmd_line* next = line->next;
    delete[] line->text;
    delete line;
    line = next;
  }
}

// Does not look for duplicates; callers remove entries of the same name first.
cmd_entry* insert(cmd_entry* e, cmd_entry** list) {
  e->next = *list;
  *list = e;
  return e;
}

// An entry that a listing shows as a command rather than a heading.
bool has_handler(const cmd_entry* e) { return e->handler != nullptr || e->body != nullptr; }

// The summary of a help text: up to the first newline, or up to and
// including the first period when that comes first.
std::string summary(const char* help) {
  if (help == nullptr) return "";
  std::string s;
  for (const char* p = help; *p != '\0' && *p != '\n'; ++p) {
    s += *p;
    // Any period ends the summary, even one inside a number: "Show v1.2 state" gives "Show v1.".
    if (*p == '.') break;
  }
  return s;
}

}  // namespace

void remove_cmd(const char* name, cmd_entry** list) {
  // Walking by the address of the link lets the head be removed like any other entry. After a
  // removal the link stays put, since it already leads to the next entry.
  for (cmd_entry** link = list; *link != nullptr;) {
    cmd_entry* e = *link;
    if (same_name(e->name, name)) {
      *link = e->next;
      // The entry's body is not freed with it; that is left to free_command_lines.
      delete e;
    } else {
      link = &e->next;
    }
  }
}

cmd_entry* add_cmd(const char* name, int cmd_class, sim_cmd_func handler, const char* help, cmd_entry** list) {
  // The name is read again after the removal, so it must not point into an entry that is removed
  // here.
  remove_cmd(name, list);
  auto* e = new cmd_entry;
  e->name = name;
  e->cmd_class = cmd_class;
  e->handler = handler;
  e->help = help;
  return insert(e, list);
}

cmd_entry* add_com(const char* name, int cmd_class, sim_cmd_func handler, const char* help) {
  return add_cmd(name, cmd_class, handler, help, &cmdlist);
}

cmd_entry* add_info(const char* name, sim_cmd_func handler, const char* help) {
  return add_cmd(name, SIM_HELP_CONTROL, handler, help, &infoList);
}

cmd_entry* add_user_cmd(const char* name, cmd_line* body, const char* help, cmd_entry** list) {
  // This may free an older entry of the same name before help is read below, so help must not
  // point into that entry.
  cmd_entry* e = add_cmd(name, SIM_HELP_USER, nullptr, nullptr, list);
  e->body = body;
  e->own_help = help != nullptr ? help : "";
  // The pointer refers to the entry's own string and holds only while own_help is left unchanged.
  e->help = e->own_help.c_str();
  return e;
}

cmd_entry* add_prefix_cmd(const char* name, int cmd_class, sim_cmd_func handler, const char* help,
                          cmd_entry** sublist, const char* prefix_text, int sub_lookup_mode, cmd_entry** list) {
  cmd_entry* e = add_cmd(name, cmd_class, handler, help, list);
  // The address of the list head is kept, not the head itself, so subcommands registered later are
  // found too.
  e->sublist = sublist;
  e->prefix = prefix_text;
  e->sub_lookup_mode = static_cast<uint8_t>(sub_lookup_mode);
  return e;
}

cmd_entry* add_alias_cmd(const char* alias, const char* target, int cmd_class, int hidden_alias, cmd_entry** list) {
  const char* cursor = target;
  // The lookup can descend into a sublist, so a target such as "info" plus a subcommand gives an
  // alias of that subcommand.
  cmd_entry* t = lookup_cmd(&cursor, *list, "", 1);
  // Copy what the alias takes from the target before the removal below can
  // free the target (an alias named like its own target).
  cmd_entry copy;
  if (t != nullptr) {
    copy.handler = t->handler;
    copy.body = t->body;
    copy.own_help = t->help != nullptr ? t->help : "";
    copy.help = t->help;
    copy.sublist = t->sublist;
    copy.prefix = t->prefix;
    copy.sub_lookup_mode = t->sub_lookup_mode;
    // A user-defined command's help is owned by its entry: the alias keeps
    // a copy of its own.
    copy.cmd_class = t->cmd_class;
  }
  remove_cmd(alias, list);
  if (t == nullptr) return nullptr;
  auto* e = new cmd_entry;
  e->name = alias;
  e->cmd_class = cmd_class;
  e->hidden_alias = static_cast<uint8_t>(hidden_alias != 0);
  e->handler = copy.handler;
  if (copy.cmd_class == SIM_HELP_USER) {
    e->own_help = copy.own_help;
    e->help = e->own_help.c_str();
  } else {
    e->help = copy.help;
  }
  e->sublist = copy.sublist;
  e->prefix = copy.prefix;
  e->sub_lookup_mode = copy.sub_lookup_mode;
  return insert(e, list);
}

cmd_entry* add_com_alias(const char* alias, const char* target, int cmd_class, int hidden_alias) {
  return add_alias_cmd(alias, target, cmd_class, hidden_alias, &cmdlist);
}

cmd_entry* lookup_cmd(const char** cursor, cmd_entry* list, const char* prefix_text, int mode) {
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  const char* p = *cursor;
  while (*p != '\0' && is_blank(*p)) ++p;
  *cursor = p;
  if (*p == '>') return nullptr;
  // A ">" ends the word even without a blank before it: "help>x" yields "help".
  const char* end = p;
  while (*end != '\0' && !is_blank(*end) && *end != '>') ++end;
  const std::string word(p, end);
  if (prefix_text == nullptr) prefix_text = "";

  cmd_entry* found = nullptr;
  int matches = 0;
  for (cmd_entry* e = list; e != nullptr; e = e->next) {
    if (!word_prefixes(word, e->name)) continue;
    ++matches;
    found = e;
    if (e->name.size() == word.size()) {
      // An exact name overrides prefix matches already counted: with "steps" and "step" in the
      // list, "step" resolves to the latter whichever comes first.
      matches = 1;
      break;
    }
  }
  if (matches == 0) {
    if (mode == 0) sim_xpt_err(2, 20601, "Undefined %scommand '%s' (request ignored).", prefix_text, word.c_str());
    return nullptr;
  }
  if (matches > 1) {
    if (mode < 0) return nullptr;
    std::string names;
    for (cmd_entry* e = list; e != nullptr; e = e->next) {
      if (!word_prefixes(word, e->name)) continue;
      // Keeps the list below 1000 characters, with 6 set aside for the separator and the closing
      // dots. At 980 characters a name of 14 reaches the limit and is replaced by "..".
      if (names.size() + e->name.size() + 6 >= 1000) {
        names += "..";
        break;
      }
      if (!names.empty()) names += ", ";
      names += e->name;
    }
    sim_xpt_err(2, 20600, "Ambiguous %scommand '%s': %s (request ignored).", prefix_text, word.c_str(), names.c_str());
    return nullptr;
  }
  // The cursor passes the word only after it has resolved; on failure it stays at the word's
  // start.
  p = end;
  while (*p != '\0' && is_blank(*p)) ++p;
  *cursor = p;
  if (found->sublist != nullptr && *p != '\0') {
    // If the following word does not resolve, the prefix command itself is returned with the
    // cursor still on that word, so it can serve as its argument.
    cmd_entry* sub = lookup_cmd(cursor, *found->sublist, found->prefix, found->sub_lookup_mode);
    if (sub != nullptr) return sub;
  }
  return found;
}

void display_help(const char* text, cmd_entry* list, const char* prefix_text, int cmd_class, FILE* stream) {
  if (prefix_text == nullptr) prefix_text = "";
  if (text != nullptr) {
    const char* cursor = text;
    cmd_entry* e = lookup_cmd(&cursor, list, prefix_text, 0);
    if (e == nullptr) return;
    std::fprintf(stream, "\n%s\n", e->help != nullptr ? e->help : "");
    // A prefix command goes on to list its own sublist, an ordinary command stops after its help,
    // and a heading goes on to list the commands of its class.
    if (e->sublist != nullptr) {
      list = *e->sublist;
      prefix_text = e->prefix != nullptr ? e->prefix : "";
      cmd_class = SIM_HELP_CONTROL;
    } else if (has_handler(e)) {
      std::fputs("\n", stream);
      return;
    } else {
      cmd_class = e->cmd_class;
    }
  }
  std::string b, s;
  if (*prefix_text != '\0') {
    // Drops the prefix's last character, its blank: "info " becomes "info", so the title reads
    // "List of info subcommands".
    const std::string stem(prefix_text, std::strlen(prefix_text) - 1);
    b = " " + stem;
    s = stem + " sub";
  }
  std::fputs("\n", stream);
  if (cmd_class == SIM_HELP_CLASSES)
    std::fprintf(stream, "List of classes of %scommands:\n\n", s.c_str());
  else
    std::fprintf(stream, "List of %scommands:\n\n", s.c_str());
  for (cmd_entry* e = list; e != nullptr; e = e->next) {
    // An interrupt ends the listing at once, without the closing hints.
    if (sim_interrupt_trapped_flag) return;
    if (e->hidden_alias) continue;
    // SIM_HELP_ALL shows headings as well, a class shows only entries that can run, and
    // SIM_HELP_CLASSES shows only headings.
    const bool shown = cmd_class == SIM_HELP_ALL || (e->cmd_class == cmd_class && has_handler(e)) ||
                       (cmd_class == SIM_HELP_CLASSES && !has_handler(e));
    if (!shown) continue;
    std::fprintf(stream, "%-18s --  %s\n", e->name.c_str(), summary(e->help).c_str());
  }
  if (cmd_class == SIM_HELP_CLASSES)
    std::fprintf(stream, "\nType 'help%s' followed by a class name for a list of commands in that class.", b.c_str());
  std::fprintf(stream,
               "\nType 'help%s' followed by %scommand name for full documentation.\n"
               "Command name abbreviations are allowed if unambiguous.\n",
               b.c_str(), s.c_str());
  std::fputs("\n", stream);
}

void free_command_lines(cmd_line** holder) {
  if (holder == nullptr || *holder == nullptr) return;
  cmd_line* body = *holder;
  *holder = nullptr;
  // The caller's pointer is already null here, so the holder can take a new body while the old one
  // finishes its run.
  if (std::find(running_bodies.begin(), running_bodies.end(), body) != running_bodies.end()) {
    if (std::find(deferred_bodies.begin(), deferred_bodies.end(), body) == deferred_bodies.end())
      deferred_bodies.push_back(body);
    return;
  }
  free_lines(body);
}

// Each nested run adds its own entry, so every begin needs a matching end.
void sim_cmd_body_run_begin(cmd_line* body) { running_bodies.push_back(body); }

void sim_cmd_body_run_end(cmd_line* body) {
  auto it = std::find(running_bodies.rbegin(), running_bodies.rend(), body);
  // A reverse iterator's base lies one element further on, so stepping once before taking it
  // erases the very element found.
  if (it != running_bodies.rend()) running_bodies.erase(std::next(it).base());
  // An outer run still uses the lines, so a deferred release goes on waiting.
  if (std::find(running_bodies.begin(), running_bodies.end(), body) != running_bodies.end()) return;
  auto d = std::find(deferred_bodies.begin(), deferred_bodies.end(), body);
  if (d == deferred_bodies.end()) return;
  // The address is dropped before the lines are freed, so a later body allocated at the same
  // address is not taken for this one.
  deferred_bodies.erase(d);
  free_lines(body);
}

// Null arguments list the class headings; otherwise the named entry's help is shown.
void help_cmd(char* args) { display_help(args, cmdlist, "", SIM_HELP_CLASSES, sim_stdout); }

void info_cmd(char*) { display_help("info", cmdlist, "", SIM_HELP_CLASSES, sim_stdout); }
