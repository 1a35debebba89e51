# Bash completion for mis: its options, its commands and their file arguments.
# Installed as share/bash-completion/completions/mis, where bash-completion
# loads it the first time `mis` is completed; it needs nothing from
# bash-completion itself, so `source` works too.

# Adds the folders and the files that match one of the PATTERNs (plain
# globs) to the offers. Names are read one a line, never split on spaces nor
# globbed.
_mis_files() {
  local cur=$1 pattern
  shift
  compopt -o filenames 2>/dev/null
  mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -d -- "$cur")
  for pattern; do
    mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -f -X "!$pattern" -- "$cur")
  done
}

_mis_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

_mis() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()

  if ((COMP_CWORD == 1)); then
    if [[ $cur == -* ]]; then
      _mis_words '-h --help --version' "$cur"
    else
      _mis_words 'list stats export import help' "$cur"
    fi
    return
  fi

  local command=${COMP_WORDS[1]}
  if [[ $cur == -* ]]; then
    case $command in
      list | stats) _mis_words '--help' "$cur" ;;
      export | import) _mis_words '--force --help' "$cur" ;;
    esac
    return
  fi

  # Which operand the cursor is on: the words before it that are no option
  # ("-" alone is one: standard output).
  local i operand=0
  for ((i = 2; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -?* ]] || operand=$((operand + 1))
  done

  # Data files end in .dat, CSV files in .csv and text exports in .txt,
  # whatever the case.
  local data='*.[dD][aA][tT]' csv='*.[cC][sS][vV]' text='*.[tT][xX][tT]'
  case $command:$operand in
    list:0 | stats:0 | export:0) _mis_files "$cur" "$data" ;;
    export:1) _mis_files "$cur" "$csv" ;;
    import:0) _mis_files "$cur" "$csv" "$text" ;;
    import:1) _mis_files "$cur" "$data" ;;
    help:0) _mis_words 'list stats export import' "$cur" ;;
  esac
}

complete -F _mis mis
