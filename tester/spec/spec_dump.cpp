// Spec-sheet and resource dumps.
#include "tester/spec/spec_dump.h"

#include <string>

#include "tester/spec/spec_sdb.h"

namespace {

// The table size comes from the array type, so a code outside 0 to N-1 gives an empty word instead
// of a read outside the table. The -1 that callers preset for a part's name takes this way when
// the lookup leaves it unchanged.
template <size_t N>
const char* word(const char* const (&table)[N], int code) {
  return code >= 0 && code < static_cast<int>(N) ? table[code] : "";
}

// The status mask is global, so it is put back after the lookup: a dump must not change the status
// that its caller sees. A null text becomes an empty string, because callers build a std::string
// from the result.
const char* part_text(SpecInstance* in, SpecResource* r, int part, int* name) {
  const char* text = nullptr;
  SpecStatus saved = SpecStatusMask;
  ss_getResourcePart(in, r, part, name, &text);
  SpecStatusMask = saved;
  return text ? text : "";
}

std::string resource_text(SpecInstance* in, SpecResource* r) {
  std::string out;
  if (r->pin)
    out += " Resource (" + r->pin->name + ") phaseCnt " + std::to_string(r->bindings.size());
  out += std::string(" ") + word(ResourceTypeString, r->type) + " " + word(ResourceModeString, r->mode) + " " +
         word(ResourceFormString, r->form) + " [" + std::to_string(r->value) + "]";
  // The second limit stops the loop at SPEC_RESOURCE_PARTS even when partCount is larger.
  for (int p = 0; p < r->partCount && p < SPEC_RESOURCE_PARTS; ++p) {
    int name = -1;
    std::string text = part_text(in, r, p, &name);
    out += std::string(" ") + word(ResourceNameString, name) + " = " + text;
  }
  return out + " \n";
}

std::string value_text(const SpecValue& v, int kind) { return SpecSdbValueText(v.value, kind); }

// Cuts at the first colon only: "a:b:c" gives "b:c", and a name without a colon is returned whole.
std::string set_part(const std::string& full) {
  size_t colon = full.find(':');
  return colon == std::string::npos ? full : full.substr(colon + 1);
}

void put(FILE* f, const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }

}  // namespace

SpecStatus ss_dumpResource(SpecInstance* in, SpecResource* r, FILE* stream) {
  if (!r || !stream) return SpecStatusMask;
  put(stream, resource_text(in, r));
  return SpecStatusMask;
}

const char* ss_dumpResourceBuf(SpecInstance* in, SpecResource* r) {
  static std::string buffer;
  buffer.clear();
  if (!r) return buffer.c_str();
  int name = -1;
  // With no parts the name stays -1, so the parameter word and the text both come out empty. A
  // null resource gives an empty string above, not a null pointer.
  std::string text = r->partCount > 0 ? part_text(in, r, 0, &name) : "";
  // The sixth field shows part 0's parameter word (its name index as a word).
  const char* param = word(ResourceNameString, name);
  buffer = std::string(" ") + word(ResourceTypeString, r->type) + " " + word(ResourceModeString, r->mode) + " " +
           word(ResourceFormString, r->form) + " " + param + " [" + std::to_string(r->value) + "] " + param +
           " = " + text;
  return buffer.c_str();
}

// The text is gathered in one string and written by the single put at the end, so an invalid
// instance writes nothing to the stream. The stream itself is not tested here and must be open.
SpecStatus ss_dump(SpecInstance* in, FILE* f) {
  if (ss_invalid(in)) {
    SpecError1(8, "(dumping spec)", nullptr);
    return SpecStatusMask;
  }
  std::string out = std::string("Specification: ") + (in->path ? in->path : "") + "\n";
  out += "sites: ";
  for (size_t i = 0; i < in->sites.size(); ++i) out += in->sites[i]->name + (i + 1 < in->sites.size() ? ", " : "");
  out += "\nselection overlays: ";
  for (size_t i = 0; i < in->selections.size(); ++i)
    out += in->selections[i]->name + (i + 1 < in->selections.size() ? ", " : "");
  out += "\n";
  int sites = static_cast<int>(in->sites.size());
  for (size_t s = 0; s < in->sheets.size(); ++s) {
    in->currentSheet = static_cast<int>(s);
    SpecSymbol* sh = in->sheets[s];
    out += "Sheet: " + sh->name + "\n" + std::string(50, '-') + "\n";
    for (SpecSheetItem* it : sh->items) {
      SpecSymbol* v = it->variable;
      if (it->type == ITEM_RESOURCE && it->resource) {
        // The row is named after the variable of part 0; resource_text then lists all the parts.
        SpecSymbol* pv = it->resource->parts[0].variable;
        out += "    " + (pv ? pv->name : std::string("<none>")) + " ";
        out += resource_text(in, it->resource);
      } else {
        out += v && v->item ? std::string(v->item) + " " : std::string("    ");
        out += (v ? v->name : std::string("<none>")) + " [";
        // One word for each selection. The default code d starts at 0 each time, so a row without
        // a variable shows "Val ". Codes 5 and 7 under two selections print "[Min Max ]".
        for (size_t k = 0; k < in->selections.size(); ++k) {
          in->currentSelection = static_cast<int>(k);
          int d = 0;
          if (v) sym_getDefault(v, static_cast<int>(k), &d);
          out += d == 5 ? "Min " : d == 6 ? "Nom " : d == 7 ? "Max " : "Val ";
        }
        out += "]\n";
        if (v && v->description && *v->description) out += std::string("/* ") + v->description + " */";
      }
      out += "\n";
    }
    out += "\n";
    for (int j = 0; j < sh->setCount; ++j) {
      sh->currentSet = j;
      out += "    " + set_part(sh->sets[static_cast<size_t>(j)]->name) + " {\n";
      for (SpecSheetItem* it : sh->items) {
        SpecSymbol* v = it->variable;
        // Resource rows and rows without a variable have no line inside a set.
        if (!v || (it->type != ITEM_VALUE && it->type != ITEM_EXPRESSION)) continue;
        SpecValue cur{}, mn{}, mx{};
        sym_getValue(v, j, in->currentSite, &cur);
        sym_getMin(v, j, &mn);
        sym_getMax(v, j, &mx);
        // A value row is printed when its value or either limit is defined, while an expression
        // row is printed even with nothing defined, so that its text can be seen.
        bool anyDefined = !SpecValueUndefined(cur) || !SpecValueUndefined(mn) || !SpecValueUndefined(mx);
        if (it->type == ITEM_EXPRESSION) {
          const char* t = "";
          // The text list can be shorter than the number of sets; a set beyond its end shows an
          // empty text.
          if (j < static_cast<int>(v->exprTexts.size()) && v->exprTexts[static_cast<size_t>(j)])
            t = v->exprTexts[static_cast<size_t>(j)];
          out += "        " + v->name + " = " + t;
        } else if (anyDefined) {
          out += "        " + v->name;
        } else {
          continue;
        }
        // Up to one site, the value stays on the row and is left out when undefined. With more,
        // every site gets a place in the brackets, defined or not, so the position tells the site,
        // and the limits follow on a line of their own.
        if (sites <= 1) {
          if (!SpecValueUndefined(cur)) out += " " + value_text(cur, v->valueKind);
        } else {
          out += "[";
          for (int site = 0; site < sites; ++site) {
            in->currentSite = site;
            SpecValue x{};
            sym_getValue(v, j, site, &x);
            out += value_text(x, v->valueKind) + " ";
          }
          out += "]\n";
        }
        // Limits 1 and 5 print as "[1 .. 5]", a lone minimum as "[1]" and a lone maximum as "[..
        // 5]".
        bool hasMin = !SpecValueUndefined(mn), hasMax = !SpecValueUndefined(mx);
        if (hasMin && hasMax) out += " [" + value_text(mn, v->valueKind) + " .. " + value_text(mx, v->valueKind) + "]";
        else if (hasMin) out += " [" + value_text(mn, v->valueKind) + "]";
        else if (hasMax) out += " [.. " + value_text(mx, v->valueKind) + "]";
        out += "\n";
      }
      out += "    \t}\n";
    }
    out += "\n";
  }
  // The last site and selection stay current.
  if (!in->sites.empty()) in->currentSite = static_cast<int>(in->sites.size()) - 1;
  if (!in->selections.empty()) in->currentSelection = static_cast<int>(in->selections.size()) - 1;
  put(f, out);
  return SpecStatusMask;
}
