// The generator's entry: run state, the section temporaries, the names base
// with bif_rename, and the joining of the sections into `<entity>.bif`.
//
// The seven section temporaries live in a private directory made with
// mkdtemp inside the current directory and are created exclusively there;
// the guidance file is written through xpt_outfile and renamed into place. So a
// planted link or a user's file named like a temporary is never touched,
// two runs in one directory do not meet, and a failed run leaves neither a
// truncated guidance file nor temporaries behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"

namespace vh {

// Builds an entity's guidance file by letting the section generators write to separate streams and
// joining the results at the end. generate_guidance_file checks the file name and finds the owner,
// prepare_guidance_file resets the counters and opens the streams, and the generators then fill
// the sections process by process. The split lets a section that stands early in the output, such
// as memory allocation, be written after the processes are done. The streams must be closed before
// the join, which reads the temporaries back by path. Exit paths reach the run's files through
// `active`.
FILE* memory_allocation_file = nullptr;
FILE* register_declarations_file = nullptr;
FILE* physical_correspondence_file = nullptr;
FILE* inputs_outputs_file = nullptr;
FILE* procedure_file = nullptr;
FILE* main_program_file = nullptr;
FILE* initialization_file = nullptr;

char* current_process_name = nullptr;
// prepare_guidance_file sets the register and variable counts from the owner alone; the process
// loop of generate_guidance_file then adds the share of each process.
std::int32_t number_of_actual_registers = 0, number_of_pseudo_registers = 0, number_of_variables = 0,
             number_of_signals = 0, number_of_inputs = 0, number_of_outputs = 0, number_of_bidirections = 0,
             number_of_new_registers = 0, temp_count = 0;
names_base_node* name_base = nullptr;

slisp_object* cond_stack_top = nullptr;
slisp_object* stack_top = nullptr;
slisp_object* condition = nullptr;
std::int32_t level = 0, total_level = 0;


namespace {

// The prefixed name of bif_rename; grows with the names.
std::string rename_buffer;

// The sections in file order; the physical correspondence section is made
// and removed but never joined.
struct Section {
  const char* extension;
  // Address of the global stream variable rather than the stream itself, so the table can stay
  // const while the streams are opened, closed and nulled through it.
  FILE** stream;
  const char* header;
  bool joined;
};
// A row's index also selects paths[i] and made[i] in Temporaries, and prepare_guidance_file relies
// on row 5 being ".main". Moving a row therefore changes more than the order of the output.
const Section SECTIONS[7] = {
    {".mem", &memory_allocation_file, nullptr, true},
    {".reg", &register_declarations_file, "$ register declarations\n", true},
    {".phy", &physical_correspondence_file, nullptr, false},
    {".io", &inputs_outputs_file, "$ inputs-outputs section\n", true},
    {".proc", &procedure_file, "$ procedures section\n", true},
    {".main", &main_program_file, "\n$ main program\n", true},
    {".init", &initialization_file, "\n$ initialization section\n", true},
};

// The temporaries of one run: the private directory and the files in it.
// Everything still present is removed by remove_all (also on exit paths).
struct Temporaries {
  std::string dir;
  std::string paths[7];
  // Set only after the file was created, so cleanup removes nothing that this run did not make.
  bool made[7] = {};
  xpt_outfile output;  // the guidance file, renamed into place by commit

  void close_streams() {
    for (const Section& s : SECTIONS)
      if (*s.stream) {
        std::fclose(*s.stream);
        *s.stream = nullptr;
      }
  }
  // Removes what is left; 1 when everything went, else 0.
  int remove_all() {
    close_streams();
    int ok = 1;
    for (int i = 0; i < 7; ++i)
      if (made[i]) {
        if (!xpt_remove_file(paths[i].c_str())) ok = 0;
        // Cleared even when the removal failed: the failure is kept in the result, and a second
        // call does not try the same path again.
        made[i] = false;
      }
    output.abandon();
    if (!dir.empty()) {
      // rmdir accepts only an empty directory, so it has to follow the file removals; a file left
      // behind makes the result 0 here too.
      if (::rmdir(dir.c_str()) != 0) ok = 0;
      dir.clear();
    }
    return ok;
  }
};

// Points at a local variable of generate_guidance_file, so it must be null again before that
// function returns.
Temporaries* active = nullptr;  // the run in progress, for the exit paths

// The text is used as a printf format when a name is given, so it needs exactly one %s then;
// without a name it is printed as it stands.
[[noreturn]] void fail_exit(const char* text, const char* name) {
  // Printing the message may itself change errno, so the value is kept for perror to report the
  // original cause.
  const int saved = errno;
  if (name)
    std::fprintf(stderr, text, name);
  else
    std::fputs(text, stderr);
  errno = saved;
  std::perror("");
  // std::exit does not destroy local objects, so the temporaries have to be removed explicitly
  // before it.
  if (active) active->remove_all();
  std::exit(1);
}

}  // namespace

void bif_exit(int status) {
  if (active) active->remove_all();
  std::exit(status);
}

namespace {

// Opens a new file exclusively (never through a link) for writing.
FILE* create_exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  // When fdopen fails it does not take over the descriptor, which would otherwise stay open.
  if (!f) ::close(fd);
  return f;
}

// The port list sits two levels down, as the first element of the first element of the property
// value. A null owner, key or property gives null, which the callers treat as no ports.
slisp_object* first_port_list(id_record* owner, id_record* key) {
  slisp_object* v = owner && key ? get(owner, key) : nullptr;
  return v ? nth(0, nth(0, v)) : nullptr;
}

// The owner is taken from the scope in which the first listed process is declared; the other
// processes are not consulted. Null when the list does not start with an identifier or that
// identifier has no scope.
id_record* model_owner_of(slisp_object* process_list) {
  id_record* first = as_id(nth(0, process_list));
  if (!first || !first->decl_scope) return nullptr;
  return first->decl_scope->owner;
}

char* global_process_name(id_record* owner) {
  return concat_string(save_string("Global_"), owner && owner->name ? owner->name : "");
}

// Passes the ports through check_name_conflict as fresh signal identifiers and ignores the result.
// It reads current_process_name, which must be set beforehand. Elements without a name are
// skipped.
void register_ports(names_base_node* root, slisp_object* ports) {
  for (slisp_object* c = ports; as_cons(c); c = as_cons(c)->cdr) {
    id_record* port = as_id(as_cons(c)->car);
    if (!port || !port->name) continue;
    id_record* fresh = make_id(IC_SIGNAL, get_id_before_index(port->name));
    check_name_conflict(current_process_name, fresh, root, 0);
  }
}

// Resets the run state, builds the names base and opens the temporaries.
int prepare_guidance_file(id_record* owner, Temporaries& t) {
  gvOne = gvNew(0, "1", 0);
  gvZero = gvNew(0, "0", 0);
  reset_bif_message_counters();
  rename_buffer.clear();
  current_process_name = global_process_name(owner);

  names_base_node* root = initialize_root_of_names_base();
  register_ports(root, first_port_list(owner, pkey_inputs));
  register_ports(root, first_port_list(owner, pkey_outputs));
  register_ports(root, first_port_list(owner, pkey_bidirectional));
  name_base = root;

  // Assigned rather than added, so counts from an earlier run in the same program do not carry
  // over.
  number_of_actual_registers = count_register(get(owner, pkey_registers));
  number_of_pseudo_registers = count_register(get(owner, pkey_pseudo_registers));
  temp_count = 0;
  number_of_new_registers = 0;
  number_of_variables = count_reg(get(owner, pkey_var));
  number_of_signals = count_reg(get(owner, pkey_signal));
  if (get(owner, pkey_inputs)) number_of_inputs = length(first_port_list(owner, pkey_inputs));
  if (get(owner, pkey_outputs)) number_of_outputs = length(first_port_list(owner, pkey_outputs));
  if (get(owner, pkey_bidirectional))
    number_of_bidirections = length(first_port_list(owner, pkey_bidirectional));

  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir_template[] = "bif_temp.XXXXXX";
  if (!::mkdtemp(dir_template)) {
    open_file_error(bmlc_name, "temporary", "bif_temp.XXXXXX");
    return 0;
  }
  // Stored only after mkdtemp succeeded; an empty dir tells remove_all that there is no directory
  // to delete.
  t.dir = dir_template;
  for (int i = 0; i < 7; ++i) {
    const Section& s = SECTIONS[i];
    t.paths[i] = t.dir + "/bif_temp" + s.extension;
    *s.stream = create_exclusive(t.paths[i]);
    if (!*s.stream) {
      open_file_error(bmlc_name, "temporary", t.paths[i].c_str());
      t.remove_all();
      return 0;
    }
    t.made[i] = true;
    if (s.header) std::fputs(s.header, *s.stream);
    // Row 5 is the main program. The format has no newline of its own because the text from ctime
    // already ends with one.
    if (i == 5 && show_line_number) {
      const std::time_t now = std::time(nullptr);
      std::fprintf(main_program_file, "; # Generated by BIF-generator %s on %s", version_number,
                   std::ctime(&now));
    }
  }
  return 1;
}

// Appends a temporary to the output; 1 when copied, 0 when it cannot be read.
int copy_temporary_into(const char* path, FILE* out) {
  FILE* in = std::fopen(path, "r");
  if (!in) return 0;
  char buffer[1024];
  std::size_t n = 0;
  bool ok = true;
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart
  // after the loop.
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) ok = false;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  if (!ok) fail_exit("\n***** Error: Cannot write to %s\n", path);
  return 1;
}

// The summary, then the join into the guidance file unless errors were
// counted; the temporaries are removed either way.
int assemble_guidance_file(id_record* owner, const std::string& file_name, Temporaries& t) {
  // With errors counted the output is never opened, so a guidance file from an earlier run stays
  // as it was. The result is 1 in that case as well.
  if (!report_bif_summary(owner && owner->name ? owner->name : "")) {
    if (!t.output.open(file_name)) fail_exit("\n***** Error: Cannot write to %s\n", file_name.c_str());
    for (int i = 0; i < 7; ++i) {
      if (!SECTIONS[i].joined) continue;
      if (!copy_temporary_into(t.paths[i].c_str(), t.output.fp()))
        fail_exit("\n***** Error: Cannot write to %s\n", file_name.c_str());
    }
    // The commit must come before remove_all, which abandons the output.
    if (!t.output.commit()) fail_exit("\n***** Error: Cannot write to %s\n", file_name.c_str());
  }
  if (!t.remove_all()) fail_exit("\n***** Error: Cannot delete temporary files\n", nullptr);
  return 1;
}

// Closes the section streams, checking that every write reached its file.
void close_sections(Temporaries& t) {
  for (int i = 0; i < 7; ++i) {
    FILE*& f = *SECTIONS[i].stream;
    if (!f) continue;
    // ferror also catches a write that failed earlier, even if this last flush succeeds; fclose is
    // checked as well because closing can fail on its own.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    const int rc = std::fclose(f);
    // Nulled before fail_exit can run, since its cleanup closes every stream that is still set and
    // would close this one twice.
    f = nullptr;
    if (!ok || rc != 0) fail_exit("\n***** Error: Cannot write to %s\n", t.paths[i].c_str());
  }
}

// Run before the main program of each process, so that conditions and nesting levels left by one
// process do not leak into the next.
void reset_process_state() {
  cond_stack_top = nullptr;
  stack_top = nullptr;
  condition = nullptr;
  level = total_level = 0;
  reset_condition_levels();
}

}  // namespace

void remove_bif_temporaries() {
  if (active) active->remove_all();
}

int report_bif_summary(const char* owner_name) {
  // The totals read below are brought up to date here, so this call has to come first.
  compute_total_bif_error_and_warning_count();
  const std::int32_t w = total_bif_warning_count[20];
  if (w == 1) xpt_error(kyp_name, software_name, BIF_INFORMATION, 0, w);
  if (w > 1) xpt_error(kyp_name, software_name, BIF_INFORMATION, 2, w);
  // Returns 0 when no errors were counted, which lets assemble_guidance_file write the output;
  // warnings alone do not prevent it.
  if (!check_total_bif_error_count()) return 0;
  const std::int32_t e = total_bif_error_count[17];
  xpt_error(kyp_name, software_name, BIF_INFORMATION, e == 1 ? 1 : 3, e);
  xpt_error(kyp_name, software_name, BIF_INFORMATION, 4);
  xpt_error(kyp_name, software_name, BIF_INFORMATION, 5, owner_name, e == 1 ? ' ' : 's');
  xpt_error(kyp_name, software_name, BIF_INFORMATION, 4);
  return 1;
}

std::string guidance_file_name_for(const char* name) {
  if (!name || !*name) return {};
  for (const char* p = name; *p; ++p) {
    // Plain char may be signed; without the cast a byte such as 0xE9 would be negative, fall below
    // 0x20 and be rejected as a control character.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c < 0x20 || c == 0x7f) return {};
  }
  char* lower = lower_string(name);
  std::string file = lower;
  return file + ".bif";
}

names_base_node* initialize_root_of_names_base() {
  return static_cast<names_base_node*>(sf_malloc(sizeof(names_base_node)));
}

// Recurses to the left and loops to the right, so only left links use machine stack. A node owns
// its owner and name strings, and its right link is read before the node is freed.
void free_names_base(names_base_node* node) {
  while (node) {
    free_names_base(node->left);
    names_base_node* right = node->right;
    sf_free(node->owner);
    sf_free(node->name);
    sf_free(node);
    node = right;
  }
}

// Signals, ports and temporaries keep their own name, as does any identifier without a conflict
// when option 1 is on. Otherwise prefix "p" and name "x" give "p____x". That result points into
// rename_buffer and holds only until the next renaming, so a caller that needs it longer must copy
// it.
char* bif_rename(id_record* id, const char* prefix, names_base_node* base) {
  if (!id || !id->name) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "bif_rename", current_line_number);
    return nullptr;
  }
  if (option_table[1] && check_name_conflict(current_process_name, id, base, 0) == 0) return id->name;
  if (id->id_class == IC_SIGNAL || id->id_class == IC_PORT || id->id_class == IC_TEMP) return id->name;
  rename_buffer = prefix ? prefix : "";
  rename_buffer += "____";
  rename_buffer += id->name;
  return rename_buffer.data();
}

// Returns 0 when the name cannot be used or the temporaries cannot be set up. A result of 1 does
// not prove that a file was written: an entity without a process and a run with counted errors
// return it too.
int generate_guidance_file(id_record* entity) {
  const char* name = entity_name ? entity_name : (entity ? entity->name : nullptr);
  const std::string file_name = guidance_file_name_for(name);
  if (file_name.empty()) {
    std::fprintf(stderr, "%s: no guidance file for entity \"%s\": the name is empty or holds '/' or a control character\n",
                 bmlc_name, name ? name : "");
    return 0;
  }
  slisp_object* processes = entity ? get(entity, pkey_pof) : nullptr;
  id_record* owner = model_owner_of(processes);
  if (!owner) {
    std::fprintf(stderr, "%s: no guidance file for entity \"%s\": it has no process\n", bmlc_name, name);
    return 1;
  }
  Temporaries t;
  // Set before the preparation, so that an exit taken inside it already cleans up.
  active = &t;
  if (!prepare_guidance_file(owner, t)) {
    active = nullptr;
    return 0;
  }
  current_process_name = global_process_name(owner);

  generate_inputs_outputs_section(owner);
  print_registers(get(owner, pkey_signal));
  generate_initialization_section(owner);
  if (print_proc_section_flag) generate_procedures_section(entity);

  declared_port_vectors = nullptr;
  std::fputs("\n", main_program_file);
  generate_patch_for_list(first_port_list(owner, pkey_inputs));
  generate_patch_for_list(first_port_list(owner, pkey_outputs));
  generate_patch_for_list(first_port_list(owner, pkey_bidirectional));
  std::fputs("\n", main_program_file);

  slisp_object* block = get(entity, pkey_concurrent);
  if (block && nth(1, block)) {
    std::fputs(";********** concurrent statements **********\n", main_program_file);
    generate_statement(block);
    std::fputs(";********** end of concurrent statements **********\n\n", main_program_file);
  }

  for (slisp_object* c = processes; as_cons(c); c = as_cons(c)->cdr) {
    id_record* process = as_id(as_cons(c)->car);
    // Entries of another class are skipped entirely and add nothing to the counts.
    if (!process || process->id_class != IC_ENTITY) continue;
    // bif_rename checks names against the current process, so this must be set before anything is
    // generated for it.
    current_process_name = process->name;
    number_of_actual_registers += count_register(get(process, pkey_registers));
    number_of_pseudo_registers += count_register(get(process, pkey_pseudo_registers));
    // Variables that are also listed as registers or pseudo registers are taken off again: with 10
    // counted variables, 3 registers and 2 pseudo registers, 5 are added.
    number_of_variables += count_reg(get(process, pkey_var)) - count_register_id(get(process, pkey_registers)) -
                           count_register_id(get(process, pkey_pseudo_registers));
    generate_register_declarations(process);
    reset_process_state();
    generate_main_program(process);
    generate_initialization_section(process);
  }

  // The initialization section is joined last, so this line ends the guidance file and must follow
  // the last write to that section.
  std::fputs("\n$ end of guidance\n", initialization_file);
  generate_memory_allocation();
  close_sections(t);
  assemble_guidance_file(owner, file_name, t);
  active = nullptr;
  return 1;
}

}  // namespace vh
