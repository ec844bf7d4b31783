// Library search order, top-level choice, master resolution, instance
// classes and the hierarchy check.
#include "vlcc/vc_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_build.h"
#include "vlcc/vc_preproc.h"

namespace {

using namespace vcb;

// The tests build module trees in memory with the ElabFixture helpers and run the elaboration
// steps on them directly. libfile() makes library nodes with filled dictionaries, choose()
// resolves against the sources and puts the chosen top levels on the work list, and tops() reads
// topleveltab back. Later tests pass that list to resolve_from_libraries(), which adds the masters
// it finds, then to classify_instances(), and finish with check_top_level_hierarchies(). Inputs
// and settings are globals in vc, so a test that changes one halfway resets it before the next
// step.
class VcLibrary : public ElabFixture {
 protected:
  // A library file node whose dictionary is already filled (as if parsed),
  // defining a module for each name.
  vc::mdo* libfile(const char* path, std::initializer_list<const char*> defines) {
    // Nodes join the source list in call order, so the order of libfile() and append_source()
    // calls in a test is its command line.
    vc::mdo* node = vc::append_source(vc::MDO_LIBFILE, path);
    auto* d = makedict();
    node->first = d;
    // While current_ifile names this node, module() enters its names in the node's dictionary, so
    // first has to be set before the loop.
    vc::current_ifile = node;
    for (const char* n : defines) {
      module(n, {});
      end();
    }
    // Modules declared after this call must not land in the library.
    vc::current_ifile = nullptr;
    return node;
  }
  vc_id* lib_module(vc::mdo* node, const char* name) {
    return static_cast<vc_id*>(dict_get(name, static_cast<::dict*>(node->first)));
  }
  std::vector<std::string> tops() {
    std::vector<std::string> out;
    // The callback is a plain function pointer, so the lambda captures nothing and gets the vector
    // through arg. Returning 0 lets the walk go on to the next key.
    vc::dict_operate(
        vc::topleveltab,
        [](const char* key, void*, void* arg) {
          static_cast<std::vector<std::string>*>(arg)->push_back(key);
          return 0;
        },
        &out);
    return out;
  }
  // Null until choose() runs; each choose() starts a new list, and the later steps must use that
  // one.
  xreflist* work = nullptr;
  // Returns the number of top levels. Resolving comes first because a module that something
  // instantiates is no top level.
  int choose() {
    vc::resolve_from_sources();
    work = makelist();
    return vc::choose_top_levels(work);
  }
};

TEST_F(VcLibrary, TopLevelsAreTheUninstantiatedModules) {
  module("leaf", {});
  end();
  module("a", {});
  inst("leaf", "u", {});
  end();
  module("b", {});
  end();
  // The flag counts at the moment a module is declared, so it is set around this one alone.
  vc::in_cell_define = 1;
  module("cell", {});
  end();
  vc::in_cell_define = 0;
  // Of four modules, leaf drops out because a instantiates it and cell because it is a library
  // cell, which leaves a and b.
  EXPECT_EQ(choose(), 2);
  EXPECT_EQ(tops(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(vc::module_of(static_cast<vc_id*>(dict_get("leaf", vc::moduletab)))->instantiation_count, 1);
}

TEST_F(VcLibrary, TopOptionSelectsOneModuleEvenACell) {
  vc::in_cell_define = 1;
  module("cell", {});
  end();
  vc::in_cell_define = 0;
  module("other", {});
  end();
  vc::top_selected = 1;
  vc::top_name = const_cast<char*>("cell");
  EXPECT_EQ(choose(), 1);
  EXPECT_EQ(tops(), (std::vector<std::string>{"cell"}));
  vc::top_name = const_cast<char*>("missing");
  // The table still holds cell from the first choice; a fresh one keeps it out of the second.
  vc::topleveltab = makedict();
  EXPECT_EQ(choose(), 0);
}

TEST_F(VcLibrary, SearchOrderOfLibraries) {
  // Command line: a.v -v l1.v b.v -v l2.v, and the default library last.
  vc::mdo* a = vc::append_source(vc::MDO_SOURCE, "a.v");
  // X is in all three libraries, Y in the first two and W only in the last, so the node that
  // answers shows the order in which they were searched.
  vc::mdo* l1 = libfile("l1.v", {"X", "Y"});
  vc::mdo* b = vc::append_source(vc::MDO_SOURCE, "b.v");
  vc::mdo* l2 = libfile("l2.v", {"X", "Y", "Z"});
  vc::mdo* deflib = libfile("kyplib.ver", {"X", "W"});
  (void)a;
  vc_id* inst_id = vc::makeid("u", vc::ID_INSTANCE);
  // From a source module: the libraries from the head.
  EXPECT_EQ(vc::search_master("X", b, inst_id), lib_module(l1, "X"));
  EXPECT_EQ(vc::search_master("W", b, inst_id), lib_module(deflib, "W"));
  // +liborder: the libraries after the module's own file, wrapping round.
  vc::libscanorder = 1;
  EXPECT_EQ(vc::search_master("X", b, inst_id), lib_module(l2, "X"));
  // Every library has X, so deflib answering shows that a library module's own file is tried
  // before the search wraps round to l1.
  EXPECT_EQ(vc::search_master("X", deflib, inst_id), lib_module(deflib, "X"));
  // From a library module: its own file first; +librescan starts at the head.
  vc::libscanorder = 0;
  EXPECT_EQ(vc::search_master("Y", l2, inst_id), lib_module(l2, "Y"));
  EXPECT_EQ(vc::search_master("W", l2, inst_id), lib_module(deflib, "W"));
  EXPECT_EQ(vc::search_master("Y", deflib, inst_id), lib_module(l1, "Y"));  // wraps round
  vc::libscanorder = 2;
  // The same lookup gave l2's Y above; with 2 the head of the list wins even over the module's own
  // file.
  EXPECT_EQ(vc::search_master("Y", l2, inst_id), lib_module(l1, "Y"));
  EXPECT_EQ(count("instantiated but not defined"), 0);
}

TEST_F(VcLibrary, LibraryMastersAreQueuedOnceAndUndefinedNamesReportedOnce) {
  vc::mdo* src = vc::append_source(vc::MDO_SOURCE, "top.v");
  vc::current_ifile = src;
  module("top", {});
  // The last argument is the source line. The message about XOR9 quotes 5, the first of its two
  // uses, and the use at 6 adds no second message.
  inst("X", "u1", {}, 3);
  inst("X", "u2", {}, 4);
  inst("XOR9", "u3", {}, 5);
  inst("XOR9", "u4", {}, 6);
  end();
  vc::current_ifile = nullptr;
  // The library starts empty and is filled by hand, because X needs an instance inside it: S can
  // be reached only through X.
  vc::mdo* lib = libfile("l1.v", {});
  vc::current_ifile = lib;
  module("X", {});
  inst("S", "s1", {});
  end();
  module("S", {});
  end();
  vc::current_ifile = nullptr;
  ASSERT_EQ(choose(), 1);
  EXPECT_EQ(vc::resolve_from_libraries(work), 0);  // XOR9 is nowhere
  EXPECT_EQ(count("module or primitive `XOR9' instantiated but not defined"), 1);
  EXPECT_TRUE(logged("KYP/VLCC ERROR: module or primitive `XOR9' instantiated but not defined\n"
                     "                    \"top.v\", 5: XOR9 u3(..."));
  // top, X and S, each once, in the order they were found.
  std::vector<std::string> queued;
  // The list is circular and its head carries no value, so the walk starts after the head and
  // stops on meeting it again.
  for (xreflist* c = work->next; c != work; c = c->next) {
    queued.push_back(static_cast<vc_id*>(c->value)->name);
  }
  EXPECT_EQ(queued, (std::vector<std::string>{"top", "X", "S"}));
}

TEST_F(VcLibrary, InstancesAreClassifiedByTheirMaster) {
  // A module declared while this pointer is set stands for a sequential primitive, so its instance
  // f1 is classed as a gate, not as a module.
  vc::kyp_seq_prim = reinterpret_cast<const vc::vc_gate_descr*>(&vc::timescale);  // any descriptor
  module("dff", {});
  end();
  vc::kyp_seq_prim = nullptr;
  module("sub", {});
  end();
  vc::vc_declare_UDP("u");
  vc::vc_process_UDP(nullptr);
  module("top", {});
  vc_id* i1 = inst("dff", "f1", {});
  vc_id* i2 = inst("sub", "s1", {});
  vc_id* i3 = inst("u", "p1", {});
  vc_id* top = end();
  ASSERT_EQ(choose(), 1);  // dff stands for a suite primitive: not a top level
  ASSERT_EQ(vc::resolve_from_libraries(work), 1);
  vc::classify_instances(work);
  EXPECT_EQ(i1->idclass, vc::ID_GATE_INSTANCE);
  EXPECT_EQ(i2->idclass, vc::ID_MODULE_INSTANCE);
  EXPECT_EQ(i3->idclass, vc::ID_UDP_INSTANCE);
  // Classifying also sorts the instances into the module's three lists, one into each here.
  const vc::vc_module* m = vc::module_of(top);
  EXPECT_EQ(list_element_count(m->gate_instances), 1);
  EXPECT_EQ(list_element_count(m->module_instances), 1);
  EXPECT_EQ(list_element_count(m->udp_instances), 1);
}

TEST_F(VcLibrary, HierarchyCheckReportsEveryEdgeAboveABadModule) {
  module("bad", {});
  end();
  // Only bad is marked. The check carries the error up one edge at a time, to mid and then to top,
  // with a message for each edge.
  static_cast<vc_id*>(dict_get("bad", vc::moduletab))->flags |= vc::MODFLAG_ERRORS;
  module("mid", {});
  inst("bad", "b1", {});
  end();
  module("top", {});
  inst("mid", "m1", {});
  vc_id* top = end();
  ASSERT_EQ(choose(), 1);
  ASSERT_EQ(vc::resolve_from_libraries(work), 1);
  vc::classify_instances(work);
  EXPECT_EQ(vc::check_top_level_hierarchies(), 1);
  EXPECT_TRUE(logged("ERROR: module 'mid' instantiates bad module/UDP 'bad'"));
  EXPECT_TRUE(logged("ERROR: module 'top' instantiates bad module/UDP 'mid'"));
  // The two flags are not opposites: top ends with both set.
  EXPECT_EQ(top->flags & (vc::MODFLAG_ERRORS | vc::MODFLAG_HIERARCHY_CLEAN),
            vc::MODFLAG_ERRORS | vc::MODFLAG_HIERARCHY_CLEAN);
}

TEST_F(VcLibrary, ModulesInstantiatingThemselvesAreErrorsNotEndlessWalks) {
  // a -> b -> c -> a, and self -> self.
  module("a", {});
  inst("b", "ub", {});
  end();
  module("b", {});
  inst("c", "uc", {});
  end();
  module("c", {});
  inst("a", "ua", {});
  end();
  module("self", {});
  inst("self", "again", {});
  end();
  module("top", {});
  inst("a", "u", {});
  end();
  // a, b, c and self are all instantiated: top is the only top level.
  ASSERT_EQ(choose(), 1);
  EXPECT_EQ(tops(), (std::vector<std::string>{"top"}));
  ASSERT_EQ(vc::resolve_from_libraries(work), 1);
  // These are top, a, b and c. Nothing reachable from top instantiates self, so it is not queued,
  // and the loop does not queue a twice.
  EXPECT_EQ(list_element_count(work), 4);
  vc::classify_instances(work);
  EXPECT_EQ(vc::check_top_level_hierarchies(), 1);
  // The walk enters the loop at a, so the edge that closes it is the instance ua in c, and that is
  // the one reported.
  EXPECT_TRUE(logged("ERROR: recursive instantiation of module `a' (inst `ua' in module `c')"));
  EXPECT_TRUE(logged("module 'top' instantiates bad module/UDP 'a'"));

  // With -top, a module that only instantiates itself.
  vc::topleveltab = makedict();
  vc::top_selected = 1;
  vc::top_name = const_cast<char*>("self");
  // self is instantiated, if only by itself, and would not be chosen by the usual rule; naming it
  // with -top overrides that.
  ASSERT_EQ(choose(), 1);
  ASSERT_EQ(vc::resolve_from_libraries(work), 1);
  EXPECT_EQ(list_element_count(work), 1);  // queued once
  vc::classify_instances(work);
  EXPECT_EQ(vc::check_top_level_hierarchies(), 1);
  EXPECT_TRUE(logged("ERROR: recursive instantiation of module `self' (inst `again' in module `self')"));
}

TEST_F(VcLibrary, DirectoryFilesStayInsideTheDirectory) {
  kyp::test::TempDir tmp;
  std::filesystem::create_directory(tmp / "lib");
  std::filesystem::create_directory(tmp / "lib" / "sub");
  // The file exists where lib/../outside.v points, so a null result below comes from refusing the
  // slash and not from a missing file.
  kyp::test::write_file(tmp / "outside.v", "module outside; endmodule\n");
  vc::mdo* dir = vc::append_source(vc::MDO_LIBDIR, (tmp / "lib").string());
  list_append(const_cast<char*>(".v"), vc::libext);
  // An escaped master name with a slash is no file name of the directory.
  EXPECT_EQ(vc::searchLibDir("../outside", dir), nullptr);
  EXPECT_FALSE(logged("Opening library directory file"));
  // Without extensions a name naming a directory is not read either.
  vc::libext = makelist();
  EXPECT_EQ(vc::searchLibDir("sub", dir), nullptr);
  EXPECT_FALSE(logged("Opening library directory file"));
  EXPECT_EQ(dir->first, nullptr);  // no file was read
  // Both names are remembered as absent.
  EXPECT_NE(dict_get("sub", static_cast<::dict*>(dir->third)), nullptr);
}

TEST_F(VcLibrary, FileNamesOfInputsAndIncludeDirectories) {
  kyp::test::TempDir tmp;
  // i1 is searched first. On Linux fopen can open a directory for reading and only the read fails,
  // so the search has to pass over it to reach the real file in i2.
  std::filesystem::create_directories(tmp / "i1" / "defs.vh");  // a directory: passed over
  std::filesystem::create_directory(tmp / "i2");
  kyp::test::write_file(tmp / "i2" / "defs.vh", "`define W 4\n");
  // The temporary string ends with this statement while the list keeps the pointer, hence the
  // copy.
  list_append(vc::vcstrdup((tmp / "i1").string()), vc::incdirs);
  list_append(vc::vcstrdup((tmp / "i2").string()), vc::incdirs);
  // The caller gets an open file and closes it.
  std::FILE* f = vc::search_incdirs("defs.vh");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "`define W 4\n");
  std::fclose(f);
  EXPECT_EQ(vc::search_incdirs("none.vh"), nullptr);

  vc::mdo* dir = vc::append_source(vc::MDO_LIBDIR, "cells");
  // A file found in a library directory points to its directory node through path and keeps the
  // master's name in first and the extension in second; a null second adds nothing to the name.
  auto* file = vc::vcnew<vc::mdo>();
  file->kind = vc::MDO_LIBDIRFILE;
  file->path = dir;
  file->first = vc::vcstrdup("AND2");
  file->second = vc::vcstrdup(".vl");
  EXPECT_EQ(vc::mdo_file_name(file), "cells/AND2.vl");
  file->second = nullptr;
  EXPECT_EQ(vc::mdo_file_name(file), "cells/AND2");
  EXPECT_EQ(vc::mdo_file_name(dir), "cells");
}

}  // namespace
