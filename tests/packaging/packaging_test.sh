#!/usr/bin/env bash
# Tests of what the package installs beside the programs: the options of velkaro2-cli --help
# in its man page and completions, bash completion's replies, the desktop files, the icon.
# Usage: packaging_test.sh TEST ARGUMENTS...   (the tests are the functions below)
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# True when FILE holds OPTION as a whole word: "--currency-order" is not found inside
# "--negative-currency-order", nor "-h" inside "--help".
has_word() {
  grep -Eq -- "(^|[^A-Za-z0-9-])$2([^A-Za-z0-9-]|\$)" "$1"
}

# Every option that `velkaro2-cli --help` lists appears in the man page and in the bash, zsh
# and fish completions. Options are the leading words of help lines that start with "-".
options_documented() {
  local cli=$1 manual=$2 bash_file=$3 zsh_file=$4 fish_file=$5
  shift 5  # what is left starts the program: the emulator of a cross build
  local -a options
  mapfile -t options < <("$@" "$cli" --help | sed -nE 's/^ +(-.*)/\1/p' | sed -E 's/ {2,}.*//' |
    grep -oE '(^|, )--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^, //')
  [ "${#options[@]}" -ge 10 ] || fail "only ${#options[@]} options found in --help: ${options[*]}"

  # The page as text: roff's font changes and escaped hyphens undone.
  local text
  text=$(mktemp)
  trap "rm -f '$text'" EXIT
  sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$manual" >"$text"

  local missing=() option fish_form
  for option in "${options[@]}"; do
    has_word "$text" "$option" || missing+=("$option in the man page")
    has_word "$bash_file" "$option" || missing+=("$option in the bash completion")
    has_word "$zsh_file" "$option" || missing+=("$option in the zsh completion")
    case $option in
      --*) fish_form="-l ${option#--}" ;;
      *) fish_form="-s ${option#-}" ;;
    esac
    has_word "$fish_file" "$fish_form" || missing+=("$option in the fish completion")
  done
  [ "${#missing[@]}" -eq 0 ] || fail "missing: $(printf '\n  %s' "${missing[@]}")"
  echo "options_documented: ${#options[@]} options: ${options[*]}"
}

# Asks the bash completion of velkaro2-cli for a command line's last word, the way bash does
# (bash makes "=" a word of its own); prints the replies on one line.
bash_replies() {
  local line=$1
  local -a words
  read -ra words <<<"${line//=/ = }"
  [[ $line == *' ' ]] && words+=('')
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _velkaro2_cli velkaro2-cli "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
  echo "${COMPREPLY[*]}"
}

bash_completion_replies() {
  # shellcheck source=/dev/null
  source /usr/share/bash-completion/bash_completion
  # shellcheck source=/dev/null
  source "$1"
  local cases=(
    # after "velkaro2-cli "          expected replies
    '--dis'                          '--display'
    '--display '                     'general exponent fixed number currency -- ex fx nu cu'
    '--display e'                    'exponent ex'
    '--display=f'                    'fixed fx'
    '--digits 1'                     '1 10 11 12 13 14 15 16 17 18'
    '--currency-order '              '0 1 2 3'
    '--negative-currency-order 1'    '1 10 11 12 13 14 15'
    '--locale POSI'                  'POSIX'
    '--currency-symbol E'            ''
    '--c'                            '--currency-symbol --currency-order --cells --current --cents'
    '--cu'                           '--currency-symbol --currency-order --current'
    '--current '                     ''
    '--sep'                          '--separator'
    '--separator s'                  'semicolon'
    '1+2 --r'                        '--rad'
    '-- --r'                         ''
    '1+'                             ''
  )
  local i got expected failures=0
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    expected=${cases[i + 1]}
    got=$(bash_replies "velkaro2-cli ${cases[i]}")
    if [ "$got" != "$expected" ]; then
      echo "FAIL: 'velkaro2-cli ${cases[i]}<TAB>' offers '$got', expected '$expected'" >&2
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -eq 0 ] || exit 1
  echo "bash_completion_replies: $((${#cases[@]} / 2)) cases"
}

desktop_entry() {
  desktop-file-validate "$1"
}

# The fictional ".example" domain of the application id is not among the validator's known
# top-level domains; that notice alone is demoted, every other one fails the test.
software_centre_listing() {
  appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic "$1"
}

# The window's built-in icon is the SVG picture drawn at the built-in icon's size.
window_icon() {
  local svg=$1 png=$2 size drawn
  size=$(identify -format '%w' "$png")
  drawn=$(mktemp --suffix=.png)
  trap "rm -f '$drawn'" EXIT
  rsvg-convert --width="$size" --height="$size" --output="$drawn" "$svg"
  compare -metric AE "$drawn" "$png" null: 2>/dev/null ||
    fail "$png differs from $svg drawn at ${size}x$size: draw it again with rsvg-convert"
}

"$@"
