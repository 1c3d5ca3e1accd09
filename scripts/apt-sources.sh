# Sourced by the scripts that fetch from Debian's archive themselves. Prints the Debian archives
# among this machine's apt sources, one URI a line without a trailing slash, in both of apt's
# formats (one-line lists and deb822 .sources); the security archive is not one of them.
debian_archives() {
  local file
  {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f $file ]] && sed -n -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -f $file ]] && sed -n -E 's/^URIs:[[:space:]]*//Ip' "$file" | tr ' ' '\n'
    done
    :
  } | grep -E '/debian/?$' | sed 's|/*$||' | awk '!seen[$0]++'
}
