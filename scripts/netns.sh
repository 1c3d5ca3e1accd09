# Sourced by the test and benchmark runners. Whatever listens on loopback (a scripted model
# service on 11434, a web server on port 80, the driver of the app) runs in a network namespace
# of its own with only lo up, so it never meets a real service of this machine: `unshare -n` as
# root, else `unshare -rn` where user namespaces are allowed. `netns` stays empty where neither is.
netns=()
if [[ $(id -u) -eq 0 ]] && unshare -n true 2>/dev/null; then
  netns=(unshare -n)
elif unshare -rn true 2>/dev/null; then
  netns=(unshare -rn)
fi
in_netns() {
  "${netns[@]}" sh -c 'ip link set lo up && exec "$@"' sh "$@"
}
