# Shared machinery of the end-to-end bed, sourced by run.sh and demo.sh.
#
# The bed boots Debian's stock kernel in a QEMU guest (software emulation)
# whose KCS system interface is wired to ipmi_sim on the host, runs the tool
# there once per case and reads each run's stdout, stderr and exit status back
# through a serial line of its own.
#
# Callers set BED_BIN (the tool), install bed_cleanup as their exit trap and
# call bed_init, bed_add_case for each case, then bed_run; each case's results
# are then in $BED_WORK/out/<id>.stdout, .stderr and .status.

BED_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BED_CACHE=${VANTORCTL_E2E_CACHE:-$BED_HERE/.cache}
BED_CASE_TIMEOUT=${BED_CASE_TIMEOUT:-60}
BED_WORK=
BED_SIM_PID=
BED_QEMU_PID=
BED_CTL_PID=
BED_KEEP=${BED_KEEP:-0}
BED_NCASES=0
BED_KCS_PORT=
BED_CONSOLE_PORT=
BED_LAN_PORT=
# Guest id of the case queued last by bed_add_case (read by the callers).
# shellcheck disable=SC2034
BED_ID=

bed_die() {
  echo "e2e bed: $*" >&2
  exit 3
}

bed_note() {
  echo "e2e bed: $*" >&2
}

# --- Processes ---------------------------------------------------------------

bed_stop() {
  local pid
  for pid in "$BED_QEMU_PID" "$BED_CTL_PID" "$BED_SIM_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
  done
  for pid in "$BED_QEMU_PID" "$BED_CTL_PID" "$BED_SIM_PID"; do
    [ -n "$pid" ] || continue
    wait "$pid" 2>/dev/null || true
  done
  BED_QEMU_PID='' BED_CTL_PID='' BED_SIM_PID=''
}

bed_cleanup() {
  bed_stop
  if [ -n "$BED_WORK" ] && [ -d "$BED_WORK" ]; then
    if [ "$BED_KEEP" = 1 ]; then
      bed_note "work files kept in $BED_WORK"
    else
      rm -rf "$BED_WORK"
    fi
  fi
}

# --- Guest files (cached) ----------------------------------------------------

bed_need() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 ||
      bed_die "'$t' not found; run tests/e2e/install-deps.sh as root"
  done
}

# Sets BED_KERNEL (image to boot) and BED_MODULES (folder of the three .ko).
bed_kernel() {
  local stamp kdir off xz_status
  stamp=$(find "$BED_CACHE/kernel" -mindepth 2 -maxdepth 2 -name complete 2>/dev/null | sed -n 1p)
  [ -n "$stamp" ] ||
    bed_die "no guest kernel in $BED_CACHE/kernel; run tests/e2e/install-deps.sh"
  kdir=$(dirname "$stamp")
  BED_MODULES=$kdir/modules
  BED_KERNEL=$kdir/vmlinuz
  # The bzImage decompresses itself slowly under emulation; the kernel inside
  # it boots directly (PVH entry) when it carries the Xen PVH ELF note.
  if [ ! -f "$kdir/vmlinux.checked" ]; then
    local tmp=$kdir/vmlinux.$$
    if command -v readelf >/dev/null 2>&1; then
      off=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$kdir/vmlinuz" | head -n1 | cut -d: -f1)
      xz_status=1
      if [ -n "$off" ]; then
        tail -c +"$((off + 1))" "$kdir/vmlinuz" | xz -dc --single-stream >"$tmp" 2>/dev/null
        xz_status=${PIPESTATUS[1]}
      fi
      if [ "$xz_status" = 0 ]; then
        # Note type 18: XEN_ELFNOTE_PHYS32_ENTRY, the PVH entry point.
        readelf -n "$tmp" >"$tmp.notes" 2>/dev/null || true
        if grep -q 'Xen.*(0x00000012)' "$tmp.notes"; then
          mv "$tmp" "$kdir/vmlinux"
        fi
      fi
      rm -f "$tmp" "$tmp.notes"
    fi
    touch "$kdir/vmlinux.checked"
  fi
  [ -f "$kdir/vmlinux" ] && BED_KERNEL=$kdir/vmlinux
  return 0
}

# Busybox, the IPMI modules and /init, in one uncompressed newc archive,
# rebuilt when any of them changes.
bed_base_archive() {
  local bb key dir
  bb=$(command -v busybox)
  bed_is_dynamic "$bb" && bed_die "$bb is not statically linked (install busybox-static)"
  key=$(cat "$bb" "$BED_MODULES"/*.ko "$BED_HERE/guest/init" | sha256sum | cut -c1-16)
  BED_BASE=$BED_CACHE/guest/base-$key.cpio
  [ -f "$BED_BASE" ] && return 0
  mkdir -p "$BED_CACHE/guest"
  rm -f "$BED_CACHE"/guest/base-*.cpio
  dir=$(mktemp -d "$BED_CACHE/guest/base.XXXXXX")
  mkdir -p "$dir/bin" "$dir/lib/modules" "$dir/proc" "$dir/sys" "$dir/dev" "$dir/tmp"
  cp "$bb" "$dir/bin/busybox"
  cp "$BED_MODULES"/*.ko "$dir/lib/modules/"
  cp "$BED_HERE/guest/init" "$dir/init"
  chmod 755 "$dir/init" "$dir/bin/busybox"
  (cd "$dir" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet) >"$BED_BASE.tmp"
  mv "$BED_BASE.tmp" "$BED_BASE"
  rm -rf "$dir"
}

# --- This run ----------------------------------------------------------------

bed_init() {
  bed_need qemu-system-x86_64 ipmi_sim busybox cpio xz ldd sha256sum
  [ -n "$BED_BIN" ] || bed_die "no tool binary given (--bin)"
  if [ ! -f "$BED_BIN" ] || [ ! -x "$BED_BIN" ]; then
    bed_die "not an executable file: $BED_BIN"
  fi
  mkdir -p "$BED_CACHE"
  bed_kernel
  bed_base_archive
  BED_WORK=$(mktemp -d "${TMPDIR:-/tmp}/vantorctl-e2e.XXXXXX")
  mkdir -p "$BED_WORK/run/usr/bin" "$BED_WORK/run/bed/cases" "$BED_WORK/out"
  cp "$BED_BIN" "$BED_WORK/run/usr/bin/vantorctl"
  bed_copy_libraries "$BED_BIN" "$BED_WORK/run"
}

bed_is_dynamic() {
  ldd "$1" >/dev/null 2>&1
}

# A dynamically linked tool brings its shared libraries (and the loader) into
# the guest at the paths where the host has them.
bed_copy_libraries() {
  local bin=$1 root=$2 lib
  bed_is_dynamic "$bin" || return 0
  for lib in $(ldd "$bin" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
}

# bed_add_case <case dir> : queues a case; its guest id is left in BED_ID.
bed_add_case() {
  local src=$1 id dst f
  BED_NCASES=$((BED_NCASES + 1))
  id=$(printf '%03d' "$BED_NCASES")
  dst=$BED_WORK/run/bed/cases/$id
  mkdir -p "$dst"
  cp "$src/args" "$dst/args"
  for f in env sim queued-events; do
    [ -f "$src/$f" ] && cp "$src/$f" "$dst/$f"
  done
  echo "$src" >"$BED_WORK/out/$id.path"
  # shellcheck disable=SC2034
  BED_ID=$id
}

# Free TCP and UDP ports on 127.0.0.1: a random one not in use (as seen in
# /proc/net) and not handed out before in this run.
bed_free_port() {
  local p hex
  while :; do
    p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    hex=$(printf ':%04X ' "$p")
    case " $BED_KCS_PORT $BED_CONSOLE_PORT $BED_LAN_PORT " in
      *" $p "*) continue ;;
    esac
    cat /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null |
      grep -q "$hex" && continue
    echo "$p"
    return 0
  done
}

bed_listening() {
  grep -q "$(printf '0100007F:%04X 00000000:0000 0A' "$1")" /proc/net/tcp
}

# ipmi_sim stamps SEL entries (and reports its SEL time) with its own
# CLOCK_MONOTONIC seconds. It runs in a time namespace whose clock starts a
# fraction of a second after BED_SIM_EPOCH, so the entries that bmc.emu adds
# at start-up all carry that very timestamp.
BED_SIM_EPOCH=1700000000
BED_SIM_WRAP=()

bed_monotonic_ns() {
  local ns up
  ns=$(grep -m1 -o 'now at [0-9]*' /proc/timer_list 2>/dev/null | grep -o '[0-9]*$')
  if [ -z "$ns" ]; then
    up=$(cut -d' ' -f1 /proc/uptime)
    ns=$((${up%.*} * 1000000000 + 10#${up#*.} * 10000000))
  fi
  echo "$ns"
}

bed_sim_clock() {
  local ns frac
  BED_SIM_WRAP=()
  if ! unshare --time --monotonic=0 true 2>/dev/null; then
    bed_note "no time namespace here: SEL timestamps will follow the host's clock"
    return 0
  fi
  ns=$(bed_monotonic_ns)
  # Start just after a whole second, so that bmc.emu has most of a second to
  # run before the clock ticks.
  frac=$((ns % 1000000000))
  if [ "$frac" -gt 250000000 ]; then
    sleep "$(printf '0.%09d' $((1020000000 - frac)))"
    ns=$(bed_monotonic_ns)
  fi
  BED_SIM_WRAP=(unshare --time --monotonic=$((BED_SIM_EPOCH - ns / 1000000000)))
}

# Starts ipmi_sim with a fresh state folder and waits until it listens.
# ipmi_sim reports errors in its command file only on its own console
# (standard input and output), and only polls a console it can wait on: it
# gets a pipe that the bed holds open, and its output is checked for errors.
bed_start_sim() {
  for _ in 1 2 3 4 5; do
    BED_KCS_PORT='' BED_CONSOLE_PORT='' BED_LAN_PORT=''
    BED_KCS_PORT=$(bed_free_port)
    BED_CONSOLE_PORT=$(bed_free_port)
    BED_LAN_PORT=$(bed_free_port)
    rm -rf "$BED_WORK/sim"
    mkdir -p "$BED_WORK/sim/state"
    sed -e "s/@KCS_PORT@/$BED_KCS_PORT/" -e "s/@CONSOLE_PORT@/$BED_CONSOLE_PORT/" \
      -e "s/@LAN_PORT@/$BED_LAN_PORT/" "$BED_HERE/bmc/lan.conf.in" >"$BED_WORK/sim/lan.conf"
    mkfifo "$BED_WORK/sim/stdin"
    exec {BED_SIM_STDIN}<>"$BED_WORK/sim/stdin"
    bed_sim_clock
    "${BED_SIM_WRAP[@]}" ipmi_sim -c "$BED_WORK/sim/lan.conf" -f "$BED_HERE/bmc/bmc.emu" \
      -s "$BED_WORK/sim/state" <&"$BED_SIM_STDIN" >"$BED_WORK/sim/ipmi_sim.log" 2>&1 &
    BED_SIM_PID=$!
    # The system interface starts listening once the command file has run.
    for _ in $(seq 1 200); do
      kill -0 "$BED_SIM_PID" 2>/dev/null || break
      if bed_listening "$BED_KCS_PORT" && bed_listening "$BED_CONSOLE_PORT"; then
        if grep -q '\*\*' "$BED_WORK/sim/ipmi_sim.log"; then
          cat "$BED_WORK/sim/ipmi_sim.log" >&2
          bed_die "ipmi_sim rejected a command of bmc/bmc.emu (see '**' above)"
        fi
        return 0
      fi
      sleep 0.05
    done
    kill "$BED_SIM_PID" 2>/dev/null || true
    wait "$BED_SIM_PID" 2>/dev/null || true
    BED_SIM_PID=
    exec {BED_SIM_STDIN}>&-
  done
  cat "$BED_WORK/sim/ipmi_sim.log" >&2
  bed_die "ipmi_sim did not start"
}

# bed_sim_step <file> : sends each command line of the file to the ipmi_sim
# console and fails when ipmi_sim reports an error for one of them.
bed_sim_step() {
  local file=$1 line out rc=0
  exec 5<>"/dev/tcp/127.0.0.1/$BED_CONSOLE_PORT" || return 1
  # Telnet option negotiation, then the first "> " prompt.
  read -r -t 10 -d '>' out <&5 || { exec 5>&-; return 1; }
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      '' | '#'*) continue ;;
    esac
    printf '%s\n' "$line" >&5
    if ! read -r -t 10 -d '>' out <&5; then
      rc=1
      break
    fi
    printf '%s\n' "$line" >>"$BED_WORK/sim/console.log"
    printf '%s\n' "$out" >>"$BED_WORK/sim/console.log"
    case "$out" in
      *'**'*) rc=1; break ;;
    esac
  done <"$file"
  exec 5>&-
  return $rc
}

# Answers the guest's requests on its control line until killed.
bed_control_loop() {
  local line id
  exec 6<>"$BED_WORK/ctl.out" 7<>"$BED_WORK/ctl.in"
  while IFS= read -r line <&6; do
    case "$line" in
      "SIM "*)
        id=${line#SIM }
        if bed_sim_step "$BED_WORK/run/bed/cases/$id/sim"; then
          printf 'OK %s\n' "$id" >&7
        else
          printf 'FAIL %s\n' "$id" >&7
        fi
        ;;
    esac
  done
}

# Boots the guest once for all queued cases and leaves each case's results in
# $BED_WORK/out/<id>.{stdout,stderr,status}. Returns non-zero when the guest
# did not run to its end.
bed_run() {
  local budget rc
  echo "$BED_CASE_TIMEOUT" >"$BED_WORK/run/bed/case-timeout"
  (cd "$BED_WORK/run" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet) \
    >"$BED_WORK/run.cpio"
  cat "$BED_BASE" "$BED_WORK/run.cpio" >"$BED_WORK/initrd.cpio"

  bed_start_sim

  mkfifo "$BED_WORK/ctl.in" "$BED_WORK/ctl.out"
  bed_control_loop &
  BED_CTL_PID=$!

  # Outer bound on the whole boot: start-up plus every case's own limit and
  # simulator step. bed_watch_guest usually ends a stuck guest much sooner.
  budget=$((120 + BED_NCASES * (BED_CASE_TIMEOUT + 80)))
  : >"$BED_WORK/results.bin"
  # qboot, QEMU's minimal firmware, reaches the kernel sooner than SeaBIOS.
  local firmware=()
  [ -f /usr/share/qemu/qboot.rom ] && firmware=(-bios /usr/share/qemu/qboot.rom)
  timeout -s KILL "$budget" qemu-system-x86_64 \
    -machine pc -accel tcg -m 256 -no-reboot -nodefaults -display none "${firmware[@]}" \
    -kernel "$BED_KERNEL" -initrd "$BED_WORK/initrd.cpio" \
    -append "console=ttyS0 quiet panic=-1" \
    -serial "file:$BED_WORK/console.log" \
    -serial "file:$BED_WORK/results.bin" \
    -serial "pipe:$BED_WORK/ctl" \
    -chardev "socket,id=ipmi0,host=127.0.0.1,port=$BED_KCS_PORT,reconnect=10" \
    -device ipmi-bmc-extern,chardev=ipmi0,id=bmc0 \
    -device isa-ipmi-kcs,bmc=bmc0 \
    </dev/null >"$BED_WORK/qemu.log" 2>&1 &
  BED_QEMU_PID=$!
  bed_watch_guest
  wait "$BED_QEMU_PID"
  rc=$?
  BED_QEMU_PID=
  bed_stop

  if [ "$rc" -ne 0 ]; then
    bed_note "QEMU ended with status $rc"
  fi
  bed_split_results
}

# Stops a guest that does not get to its cases or stops making progress:
# every case ends within its own limit plus the waits of its simulator step.
bed_watch_guest() {
  local start=$SECONDS changed=$SECONDS size last=0
  while kill -0 "$BED_QEMU_PID" 2>/dev/null; do
    sleep 0.1
    size=$(stat -c %s "$BED_WORK/results.bin")
    if [ "$size" != "$last" ]; then
      last=$size
      changed=$SECONDS
    fi
    if [ "$size" = 0 ] && [ $((SECONDS - start)) -gt 120 ]; then
      bed_note "the guest did not reach its cases within 120s; stopping it"
      kill "$BED_QEMU_PID" 2>/dev/null
      return
    fi
    if [ $((SECONDS - changed)) -gt $((BED_CASE_TIMEOUT + 90)) ]; then
      bed_note "the guest made no progress for $((BED_CASE_TIMEOUT + 90))s; stopping it"
      kill "$BED_QEMU_PID" 2>/dev/null
      return
    fi
  done
}

# Splits results.bin into per-case files. Returns non-zero when the closing
# line is missing (the guest died or was stopped).
bed_split_results() {
  local f=$BED_WORK/results.bin size off=0 header tag id status outlen errlen
  size=$(stat -c %s "$f")
  header=$(head -n1 "$f")
  if [ "$header" != "VANTORCTL-E2E-BEGIN" ]; then
    bed_guest_failed "the guest never started its cases"
    return 1
  fi
  off=$((${#header} + 1))
  while [ "$off" -lt "$size" ]; do
    header=$(tail -c +"$((off + 1))" "$f" | head -n1)
    off=$((off + ${#header} + 1))
    read -r tag id status outlen errlen <<<"$header"
    [ "$tag" = VANTORCTL-E2E-END ] && return 0
    if [ "$tag" != VANTORCTL-E2E-CASE ] || [[ ! "$id$outlen$errlen" =~ ^[0-9]+$ ]]; then
      bed_guest_failed "unreadable result header '$header'"
      return 1
    fi
    tail -c +"$((off + 1))" "$f" | head -c "$outlen" >"$BED_WORK/out/$id.stdout"
    off=$((off + outlen))
    tail -c +"$((off + 1))" "$f" | head -c "$errlen" >"$BED_WORK/out/$id.stderr"
    off=$((off + errlen))
    printf '%s\n' "$status" >"$BED_WORK/out/$id.status"
  done
  bed_guest_failed "the guest stopped before its last case"
  return 1
}

bed_guest_failed() {
  bed_note "$1; last lines of the guest console:"
  tail -n 30 "$BED_WORK/console.log" >&2 || true
  if [ -s "$BED_WORK/qemu.log" ]; then
    bed_note "QEMU said:"
    cat "$BED_WORK/qemu.log" >&2
  fi
}
