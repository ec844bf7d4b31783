// Stand-ins for the front end's globals (see front_standins.h).
#include "vhcc/front_standins.h"

namespace vh {

namespace {
char default_program_name[] = "vhcc";
}  // namespace

char* file_name = nullptr;
std::FILE* log_file = nullptr;
std::array<std::int32_t, 8> option = {0, 0, 0, 0, 1, 0, 1, 1};
char* bmlc_name = default_program_name;
int in_yyparse = 0;

int yylineno = 0;
yystype_record yylval{};
std::FILE* yyout = stdout;

int in_case_item = 0;
int in_process = 0;
int in_model = 0;

}  // namespace vh
