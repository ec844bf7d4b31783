# The rule that turns a byacc grammar of a folder into its parser.

# kyp_byacc(var grammar PREFIX prefix COMMENT text [REPORT])
#   Generates the parser of `grammar` (a .y file of the current source
#   folder) into the current build folder at build time: <stem>.cpp and its
#   token header <stem>.h, with the symbol prefix `prefix` (-p) so that
#   several parsers link into one program, and without #line directives.
#   REPORT also keeps byacc's -v report <stem>.output. Sets <var>_CPP and
#   <var>_H (and <var>_OUT with REPORT) to the generated files' paths in the
#   caller's scope; list them among the sources of the library that holds
#   the parser, and add the build folder to its include directories.
function(kyp_byacc var grammar)
  cmake_parse_arguments(A "REPORT" "PREFIX;COMMENT" "" ${ARGN})
  find_program(BYACC_EXECUTABLE NAMES byacc REQUIRED)
  get_filename_component(stem "${grammar}" NAME_WE)
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp")
  set(hdr "${CMAKE_CURRENT_BINARY_DIR}/${stem}.h")
  set(outputs "${cpp}" "${hdr}")
  set(report_args "")
  if(A_REPORT)
    set(report "${CMAKE_CURRENT_BINARY_DIR}/${stem}.output")
    list(APPEND outputs "${report}")
    set(report_args -v -b ${stem})
    set(${var}_OUT "${report}" PARENT_SCOPE)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${BYACC_EXECUTABLE}" -l ${report_args} -p ${A_PREFIX} -H "${hdr}" -o "${cpp}"
            "${CMAKE_CURRENT_SOURCE_DIR}/${grammar}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${grammar}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    COMMENT "${A_COMMENT}"
    VERBATIM)
  set(${var}_CPP "${cpp}" PARENT_SCOPE)
  set(${var}_H "${hdr}" PARENT_SCOPE)
endfunction()
