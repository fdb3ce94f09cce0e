#!/usr/bin/env bash
# Kill test: the built program killed with kill -9 at random moments of an
# update on the largest boards, then the next run (the command again, or the
# node start-up) on what is left; the whole tree must then equal the board
# of the uninterrupted run followed by the same next run, or the untouched
# board followed by it (a kill before the update began).
#
# Usage: kill_e2e.sh PELKUTLS BUILD_DIR [--kills N] [--seed S] [--commands "LIST"] [--keep]
#   --kills N     kills per command (default 3; PELK_KILLS)
#   --seed S      the seed of the random moments (default: from the clock;
#                 PELK_KILL_SEED); a failure names it so it can be repeated
#   --commands    which of PUPDATE PT2P PCORDER PFORDER (default all four;
#                 PELK_KILL_COMMANDS)
#   --keep        keep the work folder (boards, references, logs)
# BUILD_DIR holds make_pelk_board and make_sample_tavi.
set -u
prog="$(realpath "$1")"
build="$(realpath "$2")"
shift 2
kills="${PELK_KILLS:-3}"
seed="${PELK_KILL_SEED:-$(($(date +%s%N) / 1000 % 1000000))}"
commands="${PELK_KILL_COMMANDS:-PUPDATE PT2P PCORDER PFORDER}"
keep=0
while (($#)); do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --commands) commands="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "kill_e2e: unknown option $1" >&2; exit 2 ;;
  esac
done

work="$(mktemp -d)"
if ((keep)); then
  echo "kill_e2e: work folder $work"
else
  trap 'rm -rf "$work"' EXIT
fi
# Every run sees the same day, so that runs can be compared byte for byte.
export PELK_TODAY=1992-01-15
echo "kill_e2e: seed $seed (repeat with --seed $seed --kills $kills --commands \"$commands\")"
RANDOM="$seed"

# The plan of a command: the board it works on, its command line and the
# next run after a kill.
plan() {
  case "$1" in
    PUPDATE) board=configs; args=(PUPDATE H); next=(PUPDATE H) ;;
    PT2P) board=tavi; args=(PT2P tavi.cfg); next=(PT2P tavi.cfg) ;;
    # Every conference and every area moves: the list read backwards.
    PCORDER) board=pelk; args=(PCORDER --order "$work/pcorder.order"); next=(1) ;;
    PFORDER) board=pelk; args=(PFORDER --order "$work/pforder.order"); next=(1) ;;
    *) echo "kill_e2e: no plan for $1" >&2; exit 2 ;;
  esac
}
seq 999 -1 0 > "$work/pcorder.order"
seq 400 -1 0 > "$work/pforder.order"

# The untouched board of a kind, written once.
make_base() {
  local dir="$work/base-$1"
  [ -d "$dir" ] && return
  case "$1" in
    configs) "$build/make_pelk_board" "$dir" --configs ;;
    pelk) "$build/make_pelk_board" "$dir" ;;
    tavi) "$build/make_sample_tavi" "$dir" --large ;;
  esac > /dev/null || { echo "kill_e2e: cannot write the $1 board" >&2; exit 2; }
}

fresh() {  # fresh DIR KIND: DIR becomes a copy of the untouched board
  rm -rf "$1"
  cp -a "$work/base-$2" "$1"
}

now_us() { echo $(($(date +%s%N) / 1000)); }

fail=0
for command in $commands; do
  plan "$command"
  make_base "$board"
  done_ref="$work/$command-finished" untouched_ref="$work/$command-untouched"
  run="$work/$command-run" log="$work/$command.log"

  # The references: the uninterrupted run and its length, then the next run.
  # The length is that of a second run, on a board the disk cache holds as
  # it holds the boards the kills cut short.
  fresh "$done_ref" "$board"
  (cd "$done_ref" && "$prog" "${args[@]}") > "$log" 2>&1
  fresh "$done_ref" "$board"
  start=$(now_us)
  (cd "$done_ref" && "$prog" "${args[@]}") > "$log" 2>&1
  rc=$?
  duration=$(($(now_us) - start))
  if [ "$rc" != 0 ]; then
    echo "FAIL: $command: the uninterrupted run ended with exit $rc:"
    tail -3 "$log"
    fail=1
    continue
  fi
  (cd "$done_ref" && "$prog" "${next[@]}") >> "$log" 2>&1
  fresh "$untouched_ref" "$board"
  (cd "$untouched_ref" && "$prog" "${next[@]}") >> "$log" 2>&1

  finished=0 untouched=0 late=0 broken=0
  for ((i = 1; i <= kills; i++)); do
    delay=$(((RANDOM * 32768 + RANDOM) % (duration + 1)))
    fresh "$run" "$board"
    cd "$run"
    "$prog" "${args[@]}" > "$log" 2>&1 &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -9 "$pid" 2> /dev/null
    # 137: killed; anything else: it had ended before the kill came. (The
    # shell's own "Killed" line is not wanted.)
    { wait "$pid"; } 2> /dev/null
    [ $? = 137 ] || late=$((late + 1))
    "$prog" "${next[@]}" >> "$log" 2>&1
    next_rc=$?
    cd "$work"
    if diff -rq "$run" "$done_ref" > /dev/null; then
      finished=$((finished + 1))
    elif diff -rq "$run" "$untouched_ref" > /dev/null; then
      untouched=$((untouched + 1))
    else
      broken=$((broken + 1))
      echo "FAIL: $command killed after ${delay} us (kill $i, seed $seed): after the next run" \
           "(exit $next_rc) the board is neither finished nor untouched:"
      diff -rq "$run" "$done_ref" | sed 's/^/  /' | head -5
    fi
  done
  echo "kill_e2e: $command (uninterrupted ${duration} us): $kills kills, $late after the" \
       "command had ended; the next run reached the finished board $finished times," \
       "the untouched one $untouched times, neither $broken times"
  ((broken == 0)) || fail=1
done
[ "$fail" = 0 ] && echo "kill_e2e: all checks passed"
exit "$fail"
