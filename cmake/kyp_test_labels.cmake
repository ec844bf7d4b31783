# The labels of the GoogleTest cases, by name. ctest reads this file once
# for each test executable, after the executable's list of cases
# (kyp_add_test in cmake/kyp.cmake), with `kyp_discovered_tests` holding
# that list; so a change here needs no new configure.
#
#   slow   takes over ~10 s in a Release build. ctest starts these first
#          (their COST), so that a long case does not start last and hold
#          up the end of a parallel run, and gives them a time-out of
#          their own (TIMEOUT 1500 s, for a sanitizer build on a loaded
#          machine) instead of scripts/test.sh's --timeout for the rest.
#   sweep  one more circuit or part of a long oracle sweep whose first part
#          already runs the program on the same input: the Release run of
#          scripts/test.sh runs it, the sanitizer run leaves it out
#          (ctest -LE sweep). The cases it leaves out are listed in the
#          README; label nothing `sweep` that would leave a program, a
#          circuit or an option combination without a sanitizer run.
#
# A pattern is a regular expression matched against the whole case name
# (the part before gtest's "  # GetParam() = ..." note). ctest runs this
# without policies: keep to plain if(), foreach() and list().

set(kyp_slow_tests
  # Per circuit: the large or hard circuits of the generator's oracles.
  "Iscas89/AtgFullScanEndToEnd\\..*/(s1196|s1238|s1423|s713)(_[0-9]+)?"
  "Parts/AtgScanReplayPicorv32\\..*"
  "Iscas89/AtgSeqEndToEndIscas89\\..*/(s298|s344|s386|s820|s1238)(_[0-9]+)?"
  "Iscas85/AtgSeqEndToEndIscas85\\..*/(c499|c1355)(_[0-9]+)?"
  "Iscas85/AtgEndToEndIscas85\\..*/(c880|c1355)"
  "Iscas85/AtgEndToEndC6288\\..*"
  "Iscas85/AtgEndToEndC7552\\..*"
  "Iscas89/AtgFullScanLarge\\..*"
  "Designs/AtgFullScanPicorv32\\..*"
  "AtgKeptVectorsSine\\..*"
  "Iscas89/AtgDrivabilityEndToEnd\\..*/s1423(_[0-9]+)?"
  "Iscas/AtgVozoOracleIscas\\..*/c432"
  "AtgRun\\.SequentialCircuitPostponesPinsOfUninitialisedFlipFlops"
  "Sweeps/BgProcOracle\\..*"
  "Sweeps/BgNormOracle\\..*"
  "Iscas/DuveSummaryIscas\\..*/s38417"
  "Iscas/TapIscas\\..*/s38417"
  "Iscas89/DfsimEquivalence\\..*/(s1423|s1488|s38417)"
  "DfsimFailures\\.(KilledAndStoppedWorkersLoseNoFault|RawClientsChangeNothing)"
  "Netlists/RvFullScan\\..*/s38417.*"
  "RvReaderIscas\\..*"
  "Iscas85/DalgIscas\\..*/(c880|c1355)"
  "Iscas/SerialChain\\..*/(c432|s298)"
  "Iscas/LogicChain\\..*/(c6288|s38584)"
  "Iscas85/(FaultOracle|DetectOracle)\\..*/(c1355|c6288)"
  "Iscas89/FaultOracle\\..*/(s38417|s38584)"
  "Picorv32/PicoOracle\\.SfsimAgreesWithTheCellSimulation/[0-9]+"
  "Browser\\.VcdLookupsOnAnIcarusDump"
  "UdpOracle\\.ConvertedModulesBehaveAsThePrimitives"
  "VhccEndToEnd\\.Iscas89MatchesVlcc"
  "LioFixture\\.(RandomInsertsKeepCompressedFileBounded|RandomOperationsAgreeWithPythonModel)"
)

set(kyp_sweep_tests
  # Every part of a seeded sweep but the first: the first already runs the
  # generator with the same options under the sanitizers.
  "Sweeps/BgProcOracle\\..*_[1-9][0-9]*"
  "Sweeps/BgNormOracle\\..*_[1-9][0-9]*"
  # Every part of a circuit's oracle but the first: each part makes its own
  # run of the program on the circuit, the first under the sanitizers.
  "Iscas89/AtgFullScanEndToEnd\\..*_[1-9][0-9]*"
  "Iscas89/AtgSeqEndToEndIscas89\\..*_[1-9][0-9]*"
  "Iscas85/AtgEndToEndC6288\\..*_[1-9][0-9]*"
  "Iscas85/AtgEndToEndC7552\\..*_[1-9][0-9]*"
  "Iscas89/AtgFullScanLarge\\..*_[1-9][0-9]*"
  "Designs/AtgFullScanPicorv32\\..*_[1-9][0-9]*"
  "Parts/AtgScanReplayPicorv32\\..*/[1-9][0-9]*"
  # The picorv32 oracle's parts 1 and 2: part 0 runs both programs on it.
  "Picorv32/PicoOracle\\..*/[1-9]"
)

foreach(kyp_test IN LISTS kyp_discovered_tests)
  string(REGEX REPLACE "  # GetParam\\(\\) = .*$" "" kyp_name "${kyp_test}")
  set(kyp_labels "")
  foreach(kyp_label slow sweep)
    foreach(kyp_pattern IN LISTS kyp_${kyp_label}_tests)
      if(kyp_name MATCHES "^(${kyp_pattern})$")
        list(APPEND kyp_labels ${kyp_label})
        break()
      endif()
    endforeach()
  endforeach()
  list(FIND kyp_labels slow kyp_slow)
  if(kyp_slow GREATER -1)
    set_tests_properties("${kyp_test}" PROPERTIES LABELS "${kyp_labels}" COST 1000 TIMEOUT 1500)
  elseif(kyp_labels)
    set_tests_properties("${kyp_test}" PROPERTIES LABELS "${kyp_labels}")
  endif()
endforeach()
