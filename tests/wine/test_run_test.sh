#!/usr/bin/env bash
# wine-test-run retries a program once when, and only when, Wine crashed ending it after it
# passed: each row gives what a fake Wine answers on each run, and what the runner must end with.
# Usage: test_run_test.sh WINE-TEST-RUN.IN
set -u
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# One row: the fake Wine's answers (OUTPUT:STATUS, one per run), the expected status and runs.
check() {
  local what=$1 answers=$2 expected_status=$3 expected_runs=$4
  printf '%s\n' $answers > "$work/answers"
  : > "$work/runs"
  cat > "$work/fake-wine" <<FAKE
#!/usr/bin/env bash
echo run >> "$work/runs"
answer=\$(sed -n "\$(wc -l < "$work/runs")p" "$work/answers")
case \${answer%:*} in
  passed) echo "[  PASSED  ] 1 test." ;;
  failed) echo "[  PASSED  ] 0 tests."; echo "[  FAILED  ] 1 test, listed below:" ;;
  none) ;;
esac
exit \${answer#*:}
FAKE
  chmod +x "$work/fake-wine"
  sed "s#@ZENLO_WINE_RUN@#$work/fake-wine#" "$template" > "$work/wine-test-run"
  bash "$work/wine-test-run" program.exe > /dev/null 2>&1
  local status=$? runs
  runs=$(wc -l < "$work/runs")
  if [ "$status" -ne "$expected_status" ] || [ "$runs" -ne "$expected_runs" ]; then
    echo "FAILED: $what: status $status after $runs runs, expected $expected_status after $expected_runs"
    failures=$((failures + 1))
  fi
}

check "a pass"                              "passed:0"            0   1
check "Wine's crash after a pass, retried"  "passed:139 passed:0" 0   2
check "retried once only"                   "passed:139 passed:139" 139 2
check "a crash before the end stands"       "none:139 passed:0"   139 1
check "a crash after a failure stands"      "failed:139 passed:0" 139 1
check "a failure stands"                    "failed:1 passed:0"   1   1
check "another signal after a pass stands"  "passed:134 passed:0" 134 1

[ "$failures" -eq 0 ] && echo "wine-test-run: all rows passed"
exit $((failures > 0))
