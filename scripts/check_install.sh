#!/usr/bin/env bash
# scripts/check_install.sh BUILD_DIR: installs the build into a temporary prefix and checks what
# lands there as a desktop would use it: every file in its place, the launcher and the AppStream
# metadata accepted by their validators, the licence in Debian's machine-readable form, the manual page free of roff warnings and naming every
# option and key that `vandrel --help` lists and every menu item of the program, the bash completion offering those options and
# encodings the program takes, one version throughout, and usage errors ending the program with status 2. Fails on the first fault.
set -euo pipefail

fail() {
  echo "check_install: $*" >&2
  exit 1
}

[[ $# -eq 1 ]] || fail "usage: scripts/check_install.sh BUILD_DIR"
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

share=$prefix/share
program=$prefix/bin/vandrel
desktop=$share/applications/vandrel.desktop
icon=$share/icons/hicolor/scalable/apps/vandrel.svg
compressed=$share/man/man1/vandrel.1.gz
metainfo=$share/metainfo/vandrel.metainfo.xml
copyright=$share/doc/vandrel/copyright
changelog=$share/doc/vandrel/changelog.gz
completion=$share/bash-completion/completions/vandrel

[[ -x $program ]] || fail "no program at $program"
for file in "$desktop" "$icon" "$compressed" "$metainfo" "$copyright" "$changelog" "$completion"; do
  [[ -s $file ]] || fail "missing or empty: ${file#"$prefix"/}"
done
[[ ! -e $share/man/man1/vandrel.1 ]] || fail "the manual page is installed uncompressed too"
# The checks below read the page as man does, uncompressed.
manual=$prefix/vandrel.1
gzip -dc "$compressed" >"$manual" || fail "vandrel.1.gz is not a gzip file"

# Desktop entry: the validator's hints are advice, its warnings and errors are faults.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects vandrel.desktop:"$'\n'"$report"
if grep -E ': (error|warning):' <<<"$report" >&2; then
  fail "desktop-file-validate found faults in vandrel.desktop"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == "vandrel %F" ]] || fail "Exec is '$(entry Exec)', not the installed program taking several files"
[[ $(entry Icon) == vandrel ]] || fail "Icon is '$(entry Icon)', not the installed icon's name"

# The icon: well-formed SVG that draws only from itself.
xmllint --noout "$icon" || fail "vandrel.svg is not well-formed XML"
[[ $(xmllint --xpath 'local-name(/*)' "$icon") == svg ]] || fail "vandrel.svg has no svg root"
if grep -nE '(href|src)="[^#"]' "$icon" >&2; then
  fail "vandrel.svg refers to something outside itself"
fi

# AppStream: the file alone, then the tree, which also finds the launcher it names. The file keeps
# the short name menus and packages look for, not the component's reverse-DNS id, which is the one
# warning the tree check may give.
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate rejects the metadata:"$'\n'"$report"
report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) ||
  [[ $(grep -c '^  [EW]:' <<<"$report") == 1 && $report == *metainfo-filename-cid-mismatch* ]] ||
  fail "appstreamcli validate-tree rejects the installed tree:"$'\n'"$report"

# Manual page: no roff warning, no mandoc warning or error.
warnings=$(groff -man -Tutf8 -ww -z "$manual" 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
mandoc -Tlint -W warning "$manual" >&2 || fail "mandoc -Tlint finds faults in vandrel.1"
# whatis and apropos read the name and summary from the line after NAME.
[[ $(sed -n '/^\.SH NAME$/{n;p;q}' "$manual") == 'vandrel \- '?* ]] || fail "vandrel.1 has no 'NAME' line 'vandrel \\- ...'"

# The manual names what the help names: each option, and each key of the Keys section (the
# column before the description, which a key list wider than the column has on the next line; a
# comma separates several keys).
help=$("$program" --help)
text=$(groff -man -Tascii -P-cbou -rLL=400n "$manual" 2>/dev/null | tr -s ' ')
mapfile -t options < <(sed -n '/^Options:/,/^$/p' <<<"$help" | grep -oE -- '(^|[ ,])(--?[a-z-]*|\+[/A-Z]+)' | tr -d ' ,')
mapfile -t keys < <(sed -n '/^Keys:/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ].*[^ ]\)/\1/p' | sed 's/  .*//; s/, /\n/g')
[[ ${#options[@]} -ge 3 && ${#keys[@]} -ge 5 ]] || fail "could not read the options and keys from --help"
for name in "${options[@]}" "${keys[@]}"; do
  grep -qF -- "$name" <<<"$text" || fail "vandrel.1 does not mention '$name', which --help lists"
done

# The manual names every item of the program's menus, as the program itself lists them (the
# hidden option --list-menus reads the main window's menu bar, the window never shown, one
# "Menu > Item<TAB>keys" a line): an item as "Menu > Item", one of a submenu as "Menu > Submenu"
# and its own text. Each key an item has is one the help lists and the manual names.
mapfile -t menus < <(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$program" --list-menus 2>/dev/null)
[[ ${#menus[@]} -ge 10 ]] || fail "could not read the menus from vandrel --list-menus"
for entry in "${menus[@]}"; do
  path=${entry%%$'\t'*}
  if [[ $path == *' > '*' > '* ]]; then
    names=("${path% > *}" "${path##* > }")
  else
    names=("$path")
  fi
  for name in "${names[@]}"; do
    grep -qF -- "$name" <<<"$text" || fail "vandrel.1 does not name the menu item '$name'"
  done
  [[ $entry == *$'\t'?* ]] || continue
  mapfile -t itemKeys < <(sed 's/, /\n/g' <<<"${entry#*$'\t'}")
  for key in "${itemKeys[@]}"; do
    printf '%s\n' "${keys[@]}" | grep -qxF -- "$key" || fail "--help does not list '$key', the key of $path"
    grep -qF -- "$key" <<<"$text" || fail "vandrel.1 does not name '$key', the key of $path"
  done
done

# Bash completion: the words it offers for the arguments before the last, completing the last one,
# as bash itself would ask it (bash splits "--encoding=NAME" at the "=").
bash -n "$completion" || fail "bash -n rejects the completion"
complete_words() {
  # shellcheck disable=SC1090,SC2034 # the file checked; COMP_WORDS is what the function reads
  bash -c 'source "$1"; shift; COMP_WORDS=(vandrel "$@"); COMP_CWORD=$#; _vandrel; printf "%s\n" "${COMPREPLY[@]}"' \
    complete "$completion" "$@" 2>/dev/null
}
[[ $(complete_words --enc) == --encoding* ]] || fail "completing '--enc' gives '$(complete_words --enc)', not --encoding"
mapfile -t offered < <(complete_words - | sed 's/=$//')
for name in "${options[@]}"; do
  [[ $name == +* ]] && continue # a +command, which completes as a file would
  printf '%s\n' "${offered[@]}" | grep -qxF -- "$name" || fail "the completion does not offer '$name', which --help lists"
done
for name in "${offered[@]}"; do
  printf '%s\n' "${options[@]}" | grep -qxF -- "$name" || fail "the completion offers '$name', which --help does not list"
done
mapfile -t encodings < <(complete_words --encoding = "")
[[ ${#encodings[@]} -ge 6 && $(complete_words --encoding "") == $(complete_words --encoding = "") ]] ||
  fail "the completion offers no encodings after --encoding"
for name in "${encodings[@]}"; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --encoding="$name" --version >/dev/null 2>&1 ||
    fail "the completion offers the encoding '$name', which vandrel does not take"
done

# The licence in Debian's machine-readable form: its format line, a Files paragraph for every
# file, and the licence the AppStream metadata names.
[[ $(head -1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
  fail "copyright does not start with the machine-readable format's line"
grep -qx 'Files: \*' "$copyright" || fail "copyright has no 'Files: *' paragraph"
grep -q '^Copyright: .' "$copyright" || fail "copyright names no holder"
license=$(xmllint --xpath 'string(/component/project_license)' "$metainfo")
grep -qx "License: $license" "$copyright" || fail "copyright does not give the licence '$license' of the metadata"

# One version: the program's, the manual's, and the newest release in the metadata.
version=$("$program" --version | sed -n 's/^vandrel //p')
[[ -n $version ]] || fail "vandrel --version printed no version"
grep -q "^\.TH VANDREL 1 .*\"vandrel $version\"" "$manual" || fail "vandrel.1 is not for version $version"
release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
[[ $release == "$version" ]] || fail "the metadata's newest release is '$release', the program is $version"
entry=$(gzip -dc "$changelog" | head -1)
[[ $entry == "vandrel ($version) "* ]] || fail "the changelog's newest entry is '$entry', the program is $version"

# Usage errors: exit status 2 (as getopt-style tools give it, apart from 1 for a failed start),
# one line on standard error naming the fault, nothing on standard output, no display needed.
for args in "--bogus" "-x" "+0" "--encoding" "--encoding=bogus" "- -"; do
  # shellcheck disable=SC2086 # the words are the arguments
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" $args 2>"$prefix/usage.err") && status=0 || status=$?
  [[ $status == 2 ]] || fail "vandrel $args exits with $status, not 2 for a usage error"
  [[ -z $out ]] || fail "vandrel $args wrote to standard output: $out"
  [[ $(wc -l <"$prefix/usage.err") == 1 && -s $prefix/usage.err ]] || fail "vandrel $args did not say what is wrong in one line"
done

echo "check_install: the installed tree of $build is complete and valid (version $version)"
