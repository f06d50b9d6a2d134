# bash completion for velkaro2-cli: its options and their fixed values, and the installed
# locales for --locale. Other words are expressions, so nothing is offered for them.

_velkaro2_cli() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --display)
      COMPREPLY=($(compgen -W 'general exponent fixed number currency -- ex fx nu cu' -- "$cur"))
      return ;;
    --digits)
      COMPREPLY=($(compgen -W '{0..18}' -- "$cur"))
      return ;;
    --locale)
      COMPREPLY=($(compgen -W '$(locale -a 2>/dev/null)' -- "$cur"))
      return ;;
    --currency-order)
      COMPREPLY=($(compgen -W '{0..3}' -- "$cur"))
      return ;;
    --negative-currency-order)
      COMPREPLY=($(compgen -W '{0..15}' -- "$cur"))
      return ;;
    --cells)
      _filedir
      return ;;
    --separator)
      COMPREPLY=($(compgen -W 'comma semicolon tab' -- "$cur"))
      return ;;
    --decimal-separator | --thousands-separator | --currency-symbol | --current)
      return ;;
  esac
  $split && return

  # After "--" every word is an expression.
  local i
  for ((i = 1; i < cword; i++)); do
    [[ ${words[i]} == -- ]] && return
  done

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--json --rad --display --digits --swap --locale
      --decimal-separator --thousands-separator --currency-symbol --currency-order
      --negative-currency-order --cells --separator --current --cents -h --help -V --version' \
      -- "$cur"))
  fi
} && complete -F _velkaro2_cli velkaro2-cli
