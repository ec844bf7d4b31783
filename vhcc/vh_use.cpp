// Use clauses (see vh_use.h).
#include "vhcc/vh_use.h"

#include <cctype>
#include <string>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"

namespace vh {

namespace {

id_record* nth_id(slisp_object* list, int n) {
  for (; list && list->kind == KIND_CONS; list = static_cast<cons_cell*>(list)->cdr) {
    if (n-- == 0) {
      slisp_object* car = static_cast<cons_cell*>(list)->car;
      return car && car->kind == KIND_ID ? static_cast<id_record*>(car) : nullptr;
    }
  }
  return nullptr;
}

void refuse(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

bool is_word(const char* text, const char* word) {
  if (!text) return false;
  for (; *text && *word; ++text, ++word)
    if (std::tolower(static_cast<unsigned char>(*text)) != *word) return false;
  return *text == *word;
}

}  // namespace

void process_use_selected_name(slisp_object* names) {
  id_record* library = nth_id(names, 0);
  if (!library) {
    refuse("First simple name of selected name missing");
    return;
  }
  if (library->id_class != IC_LIBRARY) refuse("Prefix of selected name other than a logical library name");
  id_record* package = nth_id(names, 1);
  if (!package) {
    refuse("Second simple name of selected name missing");
    return;
  }
  if (package->id_class == IC_PACKAGE) {
    id_record* found = no_name_scope ? search_an_IDtree(no_name_scope, package->name, IC_PACKAGE) : nullptr;
    if (found && found->id_class == IC_PACKAGE) {
      ins(&currentscope->uses, copy_id(found), found->name);
    } else if (!is_word(package->name, "std_logic_1164")) {
      xptMsgManager(package_name, module_name, SEV_WARNING, 29, package->name ? package->name : "");
    }
  } else {
    refuse("Second simple name of selected name other than a package name");
  }
  id_record* suffix = nth_id(names, 2);
  if (!suffix) {
    refuse("selected name consisting only of two simple names in use clause");
  } else if (suffix != stdvhdl_all_id) {
    refuse("Suffix of selected name other than all");
  }
}

}  // namespace vh
