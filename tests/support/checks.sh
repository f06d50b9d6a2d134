# shellcheck shell=bash
# The checks of the tests written as scripts: each names what it checks and passes or fails on
# its own, and the script fails at its end when any did. Sourced: source tests/support/checks.sh
failures=0

# check NAME EXPECTED ACTUAL
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

# Ends the script: status 1 when any check failed.
checks_done() {
  [ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
}
