# Sourced by scripts/in-debian and `make clean`. A Debian system under build/ behaves like a
# machine only with this machine's /proc, /sys, /dev and /dev/pts mounted into it, and a `rm -rf`
# that walks through one of those deletes this machine's own device nodes and files: whatever
# removes a tree first asks refuse_if_mounted, and whatever mounts unmounts on every way out.

# The mount points at or below $1, deepest first, as /proc/mounts names them (octal escapes
# decoded).
mounts_under() {
  local dir
  dir=$(realpath -m "$1")
  awk -v dir="$dir" '{
      point = $2
      while (match(point, /\\[0-7][0-7][0-7]/)) {
        code = substr(point, RSTART + 1, 3)
        point = substr(point, 1, RSTART - 1) sprintf("%c", (substr(code,1,1)*64 + substr(code,2,1)*8 + substr(code,3,1))) substr(point, RSTART + 4)
      }
      if (point == dir || index(point, dir "/") == 1) print point
    }' /proc/mounts | tac
}

refuse_if_mounted() {
  local left
  left=$(mounts_under "$1")
  [[ -z $left ]] && return 0
  echo "refusing to remove $1: these are still mounted under it (this machine's own /dev, /sys or /proc may be among them):" >&2
  echo "$left" >&2
  echo "unmount them first (umount, deepest first)" >&2
  return 1
}

# What makes $1 behave like a machine: the root bound on itself (WebKit's sandbox makes / a slave
# mount, which only a mount point can be), then /proc, /sys, /dev, /dev/pts and a /dev/shm of its
# own. Any failure unmounts what was mounted.
mount_system() {
  local root
  root=$(realpath "$1")
  bind "$root" "$root" &&
    mount -t proc proc "$root/proc" &&
    bind /sys "$root/sys" &&
    bind /dev "$root/dev" &&
    bind /dev/pts "$root/dev/pts" &&
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" ||
    { unmount_system "$root"; return 1; }
}

# Private, so that nothing mounted inside (the /dev/shm above) reaches this machine's own
# folders on a system where mounts are shared.
bind() {
  mount --bind "$1" "$2" && mount --make-private "$2"
}

# Ends what still runs inside $1 (only programs this machine started in that tree have their root
# there), then unmounts everything under it, deepest first, and checks that nothing is left.
unmount_system() {
  local root pid point left
  root=$(realpath -m "$1")
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null
  done
  while read -r point; do
    [[ -n $point ]] || continue
    umount "$point" 2>/dev/null || umount --lazy "$point"
  done < <(mounts_under "$root")
  left=$(mounts_under "$root")
  if [[ -n $left ]]; then
    echo "still mounted under $root:" >&2
    echo "$left" >&2
    return 1
  fi
}
