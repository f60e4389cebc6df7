# What the Wine walks share, sourced by wizard_walk.sh and install_compare.sh after they have
# sourced the Wine environment and set work (a temporary folder), win32, tool and artifacts.

# The look of the pictures. Without a window manager on the test display, Wine leaves the
# windows' frames and captions to one that is not there; Managed=N lets Wine draw them itself.
# Windows has Tahoma (the default dialog font) and Marlett (the caption buttons); Wine's own
# versions of them (Debian's fonts-wine) go into the prefix's font folder, where Wine finds
# them. Neither changes anything the installer can see; walk_cleanup undoes both.
walk_managed_key='HKCU\Software\Wine\X11 Driver'
walk_fonts_added=()
walk_set_look() {
  wine reg add "$walk_managed_key" /v Managed /d N /f >/dev/null 2>&1
  local f target
  for f in /usr/share/wine/fonts/*.ttf; do
    [ -e "$f" ] || continue
    target="$WINEPREFIX/drive_c/windows/Fonts/$(basename "$f")"
    [ -e "$target" ] && continue
    cp "$f" "$target" && walk_fonts_added+=("$target")
  done
}
walk_cleanup() {
  wine reg delete "$walk_managed_key" /v Managed /f >/dev/null 2>&1
  local f
  for f in "${walk_fonts_added[@]}"; do rm -f "$f"; done
  rm -rf "$work"
}

# A Windows path on a side as the host sees it: C:\... below the side's drive C, each name that
# exists matched without regard to case (Wine's Windows folder is C:\windows).
host_path() {  # DRIVE_C WINDOWS_PATH
  local path=$1 name match names
  # shellcheck disable=SC2141 # the names are separated by backslashes
  IFS=$'\\' read -r -a names <<<"${2#?:\\}"
  for name in "${names[@]}"; do
    match=$(find "$path" -mindepth 1 -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
    path=${match:-$path/$name}
  done
  echo "$path"
}

# Walks $work/setup.exe under Wine with the driver: its transcript in $work/wine.out, its
# status in walk_driver_status, a PNG of each page in $artifacts.
walk_under_wine() {
  rm -rf "$artifacts"
  mkdir -p "$artifacts" "$work/shots"
  (cd "$work" && timeout 100 wine "$win32/wizard_driver.exe" "$(winepath -w "$work/setup.exe")" \
    "$(winepath -w "$work/shots")") >"$work/wine.out" 2>"$work/wine.err"
  walk_driver_status=$?
  wineserver -w
  local bmp
  for bmp in "$work"/shots/*.bmp; do
    [ -e "$bmp" ] && convert "$bmp" "$artifacts/$(basename "${bmp%.bmp}").png"
  done
}

# Runs $work/setup.exe with `vizodiz run` on a fresh simulated Windows 7, 32-bit as the Wine
# prefix is, in $work/machine: the transcript in $work/sim.out.
walk_simulated() {
  "$tool" machine new "$work/machine" --windows 7 >/dev/null || exit 1
  sed -i 's/"bits": *64/"bits": 32/' "$work/machine/machine.json"
  "$tool" run "$work/setup.exe" --machine "$work/machine" >"$work/sim.out" 2>&1
}

# The transcript with what may honestly differ, on both sides alike, taken out:
# - the space available on the folder page (control 1019) is that of the real disk under Wine
#   and of the simulated drive on the machine;
# - the simulated run's first line names the machine, and the events it records that leave no
#   trace on the screen (JSON lines such as the theme properties) have nothing to compare with
#   under Wine, nor do the shortcuts the transcript names (the shortcut files are compared
#   themselves);
# - a rich text control gives its text back with every line break as carriage return and line
#   feed, whatever the text it was given held; the simulated control gives back the text as
#   it was set. Carriage returns are dropped on both sides;
# - the simulated run ends with a summary of what it changed on the machine, which has nothing
#   to compare with under Wine.
walk_normalise() {
  tr -d '\r' | sed -E -e 's/^(    \|   text 1019 )"[0-9]+ Mb"$/\1"<free> Mb"/' -e '/^running /d' -e '/^  \{/d' -e '/^  shortcut /d' |
    awk '/^what the run changed on the machine:$/ { summary = 1; next } summary && /^  / { next } { summary = 0; print }'
}
