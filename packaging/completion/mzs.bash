# bash completion for mzs. The commands and each command's options are read from the
# tool's own help, so a command or option added to mzs completes without a change here.

# The commands listed under "Subcommands:" in `mzs --help`.
_mzs_commands() {
  "$1" --help 2>/dev/null | awk '/^Subcommands:/ { listed = 1; next }
                                 listed && /^  [a-z]/ { print $1 }'
}

# The options of command $2: help lines that start with a dash ("  -o,--output TEXT").
_mzs_options() {
  "$1" "$2" --help 2>/dev/null | awk '/^ +-/ { n = split($1, names, ",")
                                              for (i = 1; i <= n; i++) print names[i] }'
}

_mzs() {
  local tool=${COMP_WORDS[0]} current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]} command="" positionals=0 i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -o | --output | --under | --before | --after) ((i++)) ;;  # takes the next word
      --branch | --icon | --template | --mode) ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=${COMP_WORDS[i]}
        else
          ((positionals++))
        fi
        ;;
    esac
  done
  COMPREPLY=()
  if [[ -z $command || $command == help && $positionals -eq 0 && $current != -* ]]; then
    if [[ $current == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$current")
    else
      mapfile -t COMPREPLY < <(compgen -W "$(_mzs_commands "$tool")" -- "$current")
    fi
    return
  fi
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_mzs_options "$tool" "$command")" -- "$current")
    return
  fi
  compopt -o filenames 2>/dev/null
  case $previous in
    --under | --before | --after) return ;;  # an entry number
    -o | --output)
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
  esac
  if ((positionals == 0)); then
    # The book: .mzs files and the folders that may hold them.
    mapfile -t COMPREPLY < <(compgen -d -- "$current"; compgen -f -X '!*.[mM][zZ][sS]' -- "$current")
  elif [[ $command == add ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
  fi
}
complete -F _mzs mzs
