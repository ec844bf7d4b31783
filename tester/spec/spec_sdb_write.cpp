// SDB writer, configuration save and restore.
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "tester/spec/spec_sdb.h"
#include "tester/spec/spec_resource.h"

namespace {

// Selections are kept by name rather than by index, so restoring them goes through the ordinary
// select calls. An empty string means that nothing valid was selected when the configuration was
// saved.
struct SavedConfig {
  std::string sheet, set, site, selection;
  std::vector<std::pair<std::string, std::string>> sheets;  // (sheet, selected set)
};
// There is one slot for the whole program: each successful ss_saveConfig replaces it, whichever
// instance it is called for.
SavedConfig g_config;
// Number of the last spacer name given out. ss_writeSDBfile sets it back to 0, so the numbering
// starts again with each file.
int g_spacer = 0;
// The pin whose block is open in the output. resource_row compares against it from row to row, and
// the writer clears it at the start of each sheet.
SpecSymbol* g_resourcePin = nullptr;

bool digit_first(const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// Site, sheet and set names: quoted when they start with a digit.
std::string list_name(const std::string& s) {
  if (s.empty()) return "_spacer_%d";
  if (digit_first(s)) return "\"" + s + "\"";
  return s;
}

// Variable names in declarations and set lines.
std::string variable_name(const std::string& s) {
  if (s.empty()) return "_spacer_" + std::to_string(g_spacer - 1);
  // A name with a leading dot is written with the spacer prefix instead, so ".tmp" becomes
  // "_spacer_tmp". Declarations and set lines both go through here and therefore agree on the
  // name.
  if (s[0] == '.') return "_spacer_" + s.substr(1);
  return s;
}

// The result is placed between double quotes, so a double quote inside it would end the string
// early. Null gives an empty text.
std::string backquoted(const char* s) {
  std::string t = s ? s : "";
  for (char& c : t)
    if (c == '"') c = '`';
  return t;
}

// The symbol table is searched by name, so the symbol has to leave it under the old name before
// the name changes.
void rename(SpecInstance* in, SpecSymbol* v, const std::string& name) {
  if (v->name == name) return;
  SpecSymbol probe;
  probe.name = v->name;
  // Another symbol may be filed under the same name. The entry is deleted only when it is v
  // itself.
  if (lst_hashLookUp(in->symbols, &probe) == v) lst_hashDelete(in->symbols, v);
  v->name = name;
  if (v->installed) sym_namesChanged();
  lst_hashInsert(in->symbols, v);
}

bool defined(const SpecValue& v) { return !SpecValueUndefined(v); }

// A non-empty source text is enough; failing that, a parsed tree for the set counts as well.
bool has_expression(SpecSymbol* v, int set) {
  if (set < static_cast<int>(v->exprTexts.size()) && v->exprTexts[set] && *v->exprTexts[set]) return true;
  SpecExpr* root = nullptr;
  sym_getExpr(v, set, &root);
  return root != nullptr;
}

// The position of the dots tells the reader which limits are present. With the texts 1, 3 and 5
// for minimum, nominal and maximum, all three give " [1 .. 3 .. 5]", minimum and maximum give " [1
// .. 5]", and the nominal alone gives " [ .. 3 .. ]".
std::string limits_text(SpecSymbol* v, int set) {
  SpecValue mn{}, nm{}, mx{};
  sym_getMin(v, set, &mn);
  sym_getNom(v, set, &nm);
  sym_getMax(v, set, &mx);
  bool a = defined(mn), b = defined(nm), c = defined(mx);
  // No limits give an empty text rather than empty brackets; set_line relies on that to decide
  // whether there is anything to write.
  if (!a && !b && !c) return "";
  std::string m = a ? SpecSdbValueText(mn.value, v->valueKind) : "";
  std::string n = b ? SpecSdbValueText(nm.value, v->valueKind) : "";
  std::string x = c ? SpecSdbValueText(mx.value, v->valueKind) : "";
  std::string t;
  if (a && b && c) t = m + " .. " + n + " .. " + x;
  else if (a && b) t = m + " .. " + n + " .. ";
  else if (a && c) t = m + " .. " + x;
  else if (a) t = m;
  else if (b && c) t = " .. " + n + " .. " + x;
  else if (b) t = " .. " + n + " .. ";
  else t = " .. " + x + " ";
  return " [" + t + "]";
}

// One set line of variable v in set s (nothing when v holds nothing there).
void set_line(SpecInstance* in, std::string& out, SpecSymbol* v, int set) {
  int sites = static_cast<int>(in->sites.size());
  bool expr = has_expression(v, set);
  std::vector<SpecValue> values(sites);
  bool anyValue = false;
  for (int site = 0; site < sites; ++site) {
    sym_getValue(v, set, site, &values[site]);
    anyValue = anyValue || defined(values[site]);
  }
  std::string limits = limits_text(v, set);
  if (!expr && !defined(values[0]) && limits.empty() && !anyValue) return;
  out += "        " + variable_name(v->name);
  if (expr) {
    std::string text;
    ss_getSpecifiedSpecExpr(in, set, v, &text);
    // A text holding a double quote goes in single quotes (read alike).
    char q = text.find('"') != std::string::npos && text.find('\'') == std::string::npos ? '\'' : '"';
    // The limits follow the expression on the same line, already carrying their own leading space
    // and brackets.
    out += std::string(" = ") + q + text + q + limits + ";\n";
    // The line is complete here, so values held beside an expression are not written.
    return;
  }
  // Values without an expression are written in the reader's own value
  // form: a multisite list (one number per site, "val" for an undefined
  // site), so that they come back as values and not as expression texts.
  if (anyValue) {
    // For two sites, the first holding 1.5 and the second undefined, this gives " = multisite [1.5
    // val]".
    out += " = multisite [";
    for (int site = 0; site < sites; ++site) {
      out += defined(values[site]) ? SpecSdbValueText(values[site].value, v->valueKind) : "val";
      out += site + 1 < sites ? " " : "]";
    }
  }
  out += limits + ";\n";
}

// The caller asks for the measurement on value rows only; an expression row is declared without
// it. A variable with no attributes at all gets a plain declaration without braces.
void declaration(std::string& out, SpecSymbol* v, bool withMeasurement) {
  bool m = withMeasurement && sym_getMeasurement(v);
  bool attrs = v->item || v->description || m || !v->defaults.empty();
  out += "    variable " + variable_name(v->name) + " ";
  if (attrs) {
    out += "{\n";
    if (v->item) {
      // An item holding a double quote goes in single quotes (read alike).
      std::string item = v->item;
      char q = item.find('"') != std::string::npos && item.find('\'') == std::string::npos ? '\'' : '"';
      out += std::string("        item = ") + q + item + q + ";\n";
    }
    if (v->description) {
      std::string d = backquoted(v->description);
      // The variable takes over the changed description too, so memory and file hold the same text
      // afterwards.
      sym_setDescription(v, d.c_str());
      out += "        description = \"" + d + "\";\n";
    }
    if (m) out += "        measurement [];";
    out += SpecSdbSelectionText(v);
    out += "    \t}";
  }
  out += ";\n";
}

// In ASCII the range from 'A' to 'z' also covers the characters between the two alphabets, such as
// '_' and '^'. Null and empty texts need no quotes.
bool part_needs_quotes(const char* t) {
  if (!t) return false;
  if (t[0] >= 'A' && t[0] <= 'z') return true;
  return std::strpbrk(t, " %&*+-/^|~") != nullptr;
}

// Neighbouring rows on the same pin share one block. The header is written when the pin changes,
// which works only if the rows of a sheet are passed in order from row 0.
void resource_row(SpecInstance* in, std::string& out, SpecSheetItem* it, int row, int rows) {
  SpecResource* r = it->resource;
  if (!r) return;
  SpecSymbol* pin = ss_getResourcePin(r);
  int type = 0, value = 0, mode = 0, form = 0, parts = 0;
  ss_getResource(in, r, &type, &value, &mode, &form, &parts);
  if (row == 0 || pin != g_resourcePin) {
    // A block that is still open for the previous pin is closed before the next header.
    if (g_resourcePin) out += "    \t}\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%d)) {\n", pin ? pin->pinNumber : 0);
    // A type outside the table falls back to its first entry, and a row without a pin is written
    // with an empty name and number 0.
    out += std::string("    ") + (type >= 0 && type < 5 ? ResourceTypeString[type] : ResourceTypeString[0]) + " (" +
           (pin ? pin->name : std::string()) + buf;
    g_resourcePin = pin;
  }
  if (mode < 0) mode = 0;
  if (form < 0) form = 0;
  // Negative mode and form were raised to 0 above; one beyond the end of its table is written as a
  // bare "$".
  out += std::string("        $") + (mode < 21 ? ResourceModeString[mode] : "") + " [" + std::to_string(value) +
         "] $" + (form < 28 ? ResourceFormString[form] : "") + " ";
  for (int p = 0; p < parts; ++p) {
    int name = -1;
    const char* text = nullptr;
    ss_getResourcePart(in, r, p, &name, &text);
    std::string word = name >= 0 && name < 35 ? ResourceNameString[name] : "";
    // A constant is written bare (it is read back as a number); an
    // expression text that would scan as a number is quoted so that it
    // stays an expression (a number is no part text in most resource lines).
    bool expression = p < SPEC_RESOURCE_PARTS && r->parts[p].variable;
    // The cast matters because isdigit is undefined for negative char values.
    bool numeric = text && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.');
    // Both tests are false for a null text, so the quoted form is reached only with a real string.
    if (expression && (part_needs_quotes(text) || numeric)) out += "$" + word + " = \"" + text + "\" ";
    else out += "$" + word + " = " + (text ? text : "") + " ";
  }
  out += ";\n";
  // The last row has no successor to close the block for it.
  if (row == rows - 1) out += "    \t}\n";
}

// Selection without the status gate of the select operations.
template <class F>
void ungated(F f) {
  SpecStatus saved = SpecStatusMask;
  // ss_selectSheet and ss_selectSpecSet do nothing while a status bit is set, so the mask is
  // emptied for the duration of the call.
  SpecStatusMask = 0;
  f();
  // Earlier bits are joined with those raised inside f, so neither are lost.
  SpecStatusMask |= saved;
}

}  // namespace

std::string SpecSdbValueText(double value, int kind) {
  SpecValue v{};
  // Text kinds are formatted as real numbers, since the value passed in is a double.
  v.unit = kind == SPEC_TEXT ? SPEC_REAL : kind;
  v.value = value;
  std::string t;
  ss_valueToString(15, 1, &v, t);
  return t;
}

// One word is written for each selection overlay, in order. Defaults of 5, -1 and 7 give
// "selection [min val max ];", as any code other than 5, 6 or 7 is written as "val".
std::string SpecSdbSelectionText(SpecSymbol* v) {
  if (!v || v->defaults.empty()) return "";
  std::string t = "        selection [";
  for (int d : v->defaults) t += d == 5 ? "min " : d == 6 ? "nom " : d == 7 ? "max " : "val ";
  return t + "];";
}

FILE* writeSelection(FILE* stream, SpecSymbol* v) {
  std::string t = SpecSdbSelectionText(v);
  if (!t.empty()) std::fputs(t.c_str(), stream);
  return stream;
}

// The text is passed twice, so the format may hold one or two %s conversions and no other kind.
// Kind 2 and kinds outside 0 to 6 are written as the value 0.
FILE* writeValue(FILE* stream, const char* format, double value, int kind) {
  std::string t = (kind >= 0 && kind <= 6 && kind != 2) ? SpecSdbValueText(value, kind) : SpecSdbValueText(0, kind);
  std::fprintf(stream, format, t.c_str(), t.c_str());
  return stream;
}

SpecStatus ss_saveConfig(SpecInstance* in) {
  if (ss_invalid(in)) {
    SpecError1(8, "(saving configuration)", nullptr);
    return SpecStatusMask;
  }
  g_config = SavedConfig{};
  // An invalid index or a tester sheet is replaced by the first sheet, in the instance itself and
  // not just in the saved copy.
  if (ss_sheetInvalid(in, in->currentSheet) || in->sheets[in->currentSheet]->type == SYM_TESTER_SHEET)
    in->currentSheet = 0;
  auto set_name = [&](int s) {
    const char* n = "";
    ss_getSheetsSetName(in, s, in->sheets[s]->currentSet, &n);
    return std::string(n);
  };
  // The index can still be invalid after the fallback, when there are no sheets; the names then
  // stay empty.
  if (!ss_sheetInvalid(in, in->currentSheet)) {
    g_config.sheet = in->sheets[in->currentSheet]->name;
    g_config.set = set_name(in->currentSheet);
  }
  if (!ss_siteInvalid(in, in->currentSite)) g_config.site = in->sites[in->currentSite]->name;
  if (!ss_selectInvalid(in, in->currentSelection)) g_config.selection = in->selections[in->currentSelection]->name;
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s)
    g_config.sheets.emplace_back(in->sheets[s]->name, set_name(s));
  return SpecStatusMask;
}

// Works from the names in g_config, so ss_saveConfig has to run first. A sheet or set that has
// since gone raises a status, and the others are still restored.
SpecStatus ss_restoreConfig(SpecInstance* in) {
  if (ss_invalid(in)) {
    SpecError1(8, "(restoring configuration)", nullptr);
    return SpecStatusMask;
  }
  ungated([&] {
    for (auto& [sheet, set] : g_config.sheets) {
      // Without this, one sheet that cannot be selected would block all those after it.
      SpecStatusMask = 0;
      ss_selectSheet(in, sheet.c_str());
      // The set is looked up on the current sheet, so it is tried only once its sheet has been
      // selected.
      if (SpecStatusMask == 0) ss_selectSpecSet(in, set.c_str());
    }
    SpecStatusMask = 0;
    // Comes last because the loop has moved the current sheet through the whole list.
    if (!g_config.sheet.empty()) ss_selectSheet(in, g_config.sheet.c_str());
  });
  return SpecStatusMask;
}

// The whole text is built in memory and written in one go at the end. The instance changes on the
// way: quotes in the title and descriptions are replaced, and unnamed variables receive spacer
// names. The instance is returned in all cases; failures show only in the status.
SpecInstance* ss_writeSDBfile(SpecInstance* in, FILE* stream) {
  if (ss_invalid(in) || !stream) {
    SpecError1(8, "(writing SDB)", nullptr);
    return in;
  }
  g_spacer = 0;
  ss_statusClear(0);
  std::string out = "version specdatabase 0 1 0;\n";
  if (in->title) {
    for (char* p = in->title; *p; ++p)
      if (*p == '"') *p = '`';
    out += std::string("title \"") + in->title + "\";\n";
  }
  ss_saveConfig(in);
  // A local copy is taken before the loop below starts to move the current sheet.
  SavedConfig config = g_config;
  // A list is written only from two entries upward, and the same holds for the selections.
  if (in->sites.size() > 1) {
    out += "multisite [";
    for (size_t i = 0; i < in->sites.size(); ++i)
      out += list_name(in->sites[i]->name) + (i + 1 < in->sites.size() ? " " : "];\n");
  }
  if (in->selections.size() > 1) {
    out += "selection [";
    for (size_t i = 0; i < in->selections.size(); ++i)
      out += list_name(in->selections[i]->name) + (i + 1 < in->selections.size() ? " " : "];\n");
  }
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
    SpecSymbol* sh = in->sheets[s];
    bool tester = sh->type == SYM_TESTER_SHEET;
    out += std::string(tester ? "testersheet " : "sheet ") + list_name(sh->name) + " {\n";
    in->currentSheet = s;
    g_resourcePin = nullptr;
    int rows = static_cast<int>(sh->items.size());
    for (int r = 0; r < rows; ++r) {
      SpecSheetItem* it = sh->items[r];
      switch (it->type) {
        case ITEM_VALUE:
        case ITEM_EXPRESSION:
          if (!it->variable) break;
          // The variable really takes the new name, so its set lines further down match this
          // declaration.
          if (it->variable->name.empty()) rename(in, it->variable, "_spacer_" + std::to_string(++g_spacer));
          declaration(out, it->variable, it->type == ITEM_VALUE);
          break;
        case ITEM_RESOURCE:
          resource_row(in, out, it, r, rows);
          break;
        // Empty rows draw on the same counter as unnamed variables: an empty row followed by an
        // unnamed variable gives _spacer_1 and _spacer_2.
        case ITEM_EMPTY: {
          std::string name = "_spacer_" + std::to_string(++g_spacer);
          out += "    variable " + name + ";\n";
          if (it->variable) rename(in, it->variable, name);
          break;
        }
        default:
          // Rows are counted from 1 in the message. Writing goes on with the next row.
          SpecError1(25, std::to_string(r + 1).c_str(), nullptr);
      }
    }
    if (!tester) {
      out += "\n";
      // The current set is moved along with the set being written and put back afterwards.
      int saved = sh->currentSet;
      for (int j = 0; j < sh->setCount; ++j) {
        sh->currentSet = j;
        const char* setName = "";
        ss_getSheetsSetName(in, s, j, &setName);
        out += "    set " + list_name(setName) + " {\n";
        for (SpecSheetItem* it : sh->items)
          if (it->variable && it->type != ITEM_RESOURCE) set_line(in, out, it->variable, j);
        out += "    \t}\n\n";
      }
      sh->currentSet = saved;
    }
    out += "\t}\n\n";
  }
  out += "configuration {\n    column [";
  for (int c = 0; c < 9; ++c)
    if (in->showColumns[c]) out += std::to_string(c) + " ";
  out += "];\n";
  char buf[128];
  std::snprintf(buf, sizeof buf, "    coord [ %d %d %d %d];\n", in->coords[0], in->coords[1], in->coords[2],
                in->coords[3]);
  out += buf;
  out += "    evalsets [";
  size_t run = 0;
  for (auto& [sheet, set] : config.sheets) {
    out += "\"" + sheet + "\":\"" + set + "\" ";
    // Only the names are counted, not the quotes and colons around them; the line is broken once
    // they reach 51 characters.
    run += sheet.size() + set.size();
    if (run >= 51) {
      out += "              \n";
      run = 0;
    }
  }
  out += "];\n    view [ ";
  for (const std::string* n : {&config.sheet, &config.set, &config.site, &config.selection}) out += "\"" + *n + "\" ";
  out += "];\n\t}\n";
  // ss_restoreConfig reads the shared slot, so the copy goes back in first.
  g_config = config;
  ss_restoreConfig(in);
  bool ok = std::fwrite(out.data(), 1, out.size(), stream) == out.size();
  // The flush stands on the left of && so that it runs even after a short write.
  ok = std::fflush(stream) == 0 && ok;
  if (!ok) SpecError1(6, in->path ? in->path : "", nullptr);
  return in;
}
