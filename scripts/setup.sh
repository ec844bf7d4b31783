#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, when it
# is missing. Safe to run again: it installs nothing that is already there.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { [ -e "$1" ]; }

have_cmd cmake   || need+=(cmake)
have_cmd g++     || need+=(g++)
have_cmd make    || need+=(make)
have_file /bin/cc || need+=(gcc)
have_file /bin/ar || need+=(binutils)
have_cmd python3 || need+=(python3)
have_cmd byacc   || need+=(byacc)
have_cmd flex    || need+=(flex)
have_cmd iverilog || need+=(iverilog)
have_cmd yosys   || need+=(yosys)
have_cmd ghdl    || need+=(ghdl)
have_file /usr/include/gtest/gtest.h || need+=(libgtest-dev)
have_file /usr/include/benchmark/benchmark.h || need+=(libbenchmark-dev)
have_file /usr/include/tcl8.6/tcl.h || need+=(tcl-dev)
have_cmd tclsh8.6 || need+=(tcl8.6)
have_cmd wish8.6 || need+=(tk8.6)
have_cmd xvfb-run || need+=(xvfb)
have_cmd ccache  || need+=(ccache)

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
