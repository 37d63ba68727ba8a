#!/usr/bin/env bash
# Runs the README's main command on a fresh machine: a Debian 12 minbase system made with
# debootstrap, a clone of this checkout's committed state in it, and `bash scripts/run-main.sh`
# run there as a new user would run it, then the README's examples after it (readme-examples.sh:
# its commands, the install and `man -l`, a printer added by model that prints). A package the
# main job or an example needs that the main set of install-deps.sh leaves out fails here, where
# a machine set up for the tests would hide it.
#
# The compiler cache is bound in (so a second run rebuilds little); the minbase system itself
# (plain Debian, nothing of ours) is kept as a tarball in QEL_FRESH_CACHE and unpacked anew
# for each run.
#
# Exit status: 0 the main command passed, 1 it failed (the log's tail is printed), 3 skipped
# (no root, no debootstrap, or the package registry could not be reached), with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
cache=${QEL_FRESH_CACHE:-/var/cache/qelkpx2-fresh}
work=${QEL_FRESH_WORK:-/var/tmp}

skip() { echo "fresh machine: skipped: $*"; exit 3; }

[ "$(id -u)" = 0 ] || skip "making a system with debootstrap and chroot needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (install-deps.sh test brings it)"

# The registry this machine is set up with, as apt reads it (deb822 or one-line sources).
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
if [ -z "$mirror" ]; then
  mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null || true)
fi
[ -n "$mirror" ] || skip "no Debian package registry is configured in /etc/apt"

sys=$(mktemp -d "$work/qelfresh.XXXXXX")
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  # A bind mount shares its file system's device number, so nothing is removed while anything
  # is still mounted below the system (the compiler cache and /dev are).
  if awk -v d="$sys/" 'index($2, d) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
    echo "fresh machine: $sys still has mounts; left in place" >&2
  else
    rm -rf "$sys"
  fi
}
trap cleanup EXIT

tarball=$cache/minbase-bookworm.tar.gz
mkdir -p "$cache"
if [ ! -s "$tarball" ]; then
  echo "fresh machine: debootstrap --variant=minbase bookworm from $mirror"
  if ! debootstrap --variant=minbase bookworm "$sys/base" "$mirror" >"$sys/debootstrap.log" 2>&1; then
    tail -n 20 "$sys/debootstrap.log"
    if grep -qiE 'Failed getting release file|Temporary failure|Could not resolve|Connection refused' "$sys/debootstrap.log"; then
      skip "the package registry $mirror could not be reached"
    fi
    echo "fresh machine: debootstrap failed" >&2
    exit 1
  fi
  tar -C "$sys/base" -czf "$tarball.part" . && mv "$tarball.part" "$tarball"
  rm -rf --one-file-system "$sys/base"
fi
root=$sys/root
mkdir -p "$root"
tar -C "$root" -xzf "$tarball"

# What a new machine has: the network's name service, the kernel's file systems, a home folder.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666 ;;
  esac
  mounts+=("$root/$m")
done
# The compiler cache of this machine, shared by content (the system's compiler has another
# install time than this machine's).
ccache_dir=${CCACHE_DIR:-$HOME/.cache/ccache}
mkdir -p "$ccache_dir" "$root/var/cache/ccache"
mount --bind "$ccache_dir" "$root/var/cache/ccache"
mounts+=("$root/var/cache/ccache")

# The committed state of this checkout, cloned as a user clones it.
git clone -q --no-hardlinks "$src" "$root/root/qelkpx2"

echo "fresh machine: bash scripts/run-main.sh in the new system"
log=$sys/run-main.log
start=$SECONDS
if ! chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 \
     PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
     CCACHE_DIR=/var/cache/ccache CCACHE_COMPILERCHECK=content CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}" \
     bash -c 'cd /root/qelkpx2 && bash scripts/run-main.sh && bash scripts/readme-examples.sh build' >"$log" 2>&1; then
  echo "fresh machine: the README's main command failed in a new Debian 12 minbase system; the log's end:" >&2
  tail -n 60 "$log" >&2
  exit 1
fi
tail -n 3 "$log"
echo "fresh machine: the README's main command passed ($((SECONDS - start)) s)"
