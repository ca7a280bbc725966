#!/usr/bin/env bash
# The README's commands for a teacher, run on the packages that
# tools/dist.sh left in dist/, in a fresh Debian 12 root:
#
#   bash tools/dist.sh && bash .ci/teacher.sh
#
# Makes the root with mmdebstrap (a minimal system and sudo, from the
# machine's own apt sources), adds a user who may use sudo, puts the
# packages in that user's home and runs tests/teacher/teacher_section.py,
# which types the README's command blocks and answers in that user's shell.
# The root needs the network for its packages (the commands install luit and
# man-db in it, as a teacher would). Needs root; every step is bounded in
# time, the timings are printed at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"

user=teacher
fresh="$root/build/teacher-root"

# Unmounts what an earlier run left mounted in the root, innermost first; a
# mount that a process left behind in the root still holds is let go of
# lazily, as soon as that process ends.
release_root() {
  local mount
  for mount in dev/pts dev proc; do
    if mountpoint -q "$fresh/$mount"; then
      umount "$fresh/$mount" 2>/dev/null || umount --lazy "$fresh/$mount"
    fi
  done
}
trap release_root EXIT

echo "== teacher: packages"
install_missing mmdebstrap python3
step_done install

echo "== teacher: a fresh Debian 12 root"
release_root
rm -rf --one-file-system "$fresh"
timeout 900 mmdebstrap --quiet --variant=minbase --include=sudo bookworm "$fresh"
chroot "$fresh" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$fresh/etc/sudoers.d/$user"
chmod 440 "$fresh/etc/sudoers.d/$user"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
echo "127.0.1.1 $(hostname)" >>"$fresh/etc/hosts"  # sudo looks its host up
# luit makes terminals of its own; apt and man need /proc.
mount -t proc proc "$fresh/proc"
mount --bind /dev "$fresh/dev"
mount --bind /dev/pts "$fresh/dev/pts"
cp dist/* "$fresh/home/$user/"
chroot "$fresh" chown -R "$user:$user" "/home/$user"
step_done root

echo "== teacher: the README's commands, as the new user types them"
timeout 1500 python3 tests/teacher/teacher_section.py README.md "$fresh" "$user"
step_done commands

timings_done teacher
