# Bash completion for mis: its options, its commands and their file arguments.
# Installed as share/bash-completion/completions/mis, where bash-completion
# loads it the first time `mis` is completed; it needs nothing from
# bash-completion itself, so `source` works too.

# Adds the folders and the files that match one of the PATTERNs (globs,
# extended ones too) to the offers. Names are read one a line, never split on
# spaces nor globbed. The shell's own extglob setting is left as it was.
_mis_files() {
  local cur=$1 pattern extglob
  shift
  extglob=$(shopt -p extglob)
  shopt -s extglob
  compopt -o filenames 2>/dev/null
  mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -d -- "$cur")
  for pattern; do
    mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -f -X "!$pattern" -- "$cur")
  done
  eval "$extglob"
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
      export) _mis_words '--force --help' "$cur" ;;
      import) _mis_words '--force --sheet --help' "$cur" ;;
    esac
    return
  fi

  # The word after --sheet names a worksheet, which only the workbook knows.
  [[ ${COMP_WORDS[COMP_CWORD - 1]} == --sheet ]] && return

  # Which operand the cursor is on: the words before it that are no option
  # ("-" alone is one: standard output) and no sheet's name.
  local i operand=0
  for ((i = 2; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == --sheet ]]; then
      i=$((i + 1))
    elif [[ ${COMP_WORDS[i]} != -?* ]]; then
      operand=$((operand + 1))
    fi
  done

  # Data files end in .dat, workbooks in .xlsx or .ods, CSV files in .csv and
  # text exports in .txt, whatever the case; the records rescued from a
  # session that was ended are data files too, named after the one loaded
  # with .save and maybe a number. export writes .xlsx and CSV; import reads
  # both workbooks.
  local data='*.[dD][aA][tT]' csv='*.[cC][sS][vV]' text='*.[tT][xX][tT]'
  local xlsx='*.[xX][lL][sS][xX]' ods='*.[oO][dD][sS]'
  local rescued='*.save?(.+([0-9]))'
  case $command:$operand in
    list:0 | stats:0 | export:0) _mis_files "$cur" "$data" "$rescued" ;;
    export:1) _mis_files "$cur" "$xlsx" "$csv" ;;
    import:0) _mis_files "$cur" "$xlsx" "$ods" "$csv" "$text" ;;
    import:1) _mis_files "$cur" "$data" ;;
    help:0) _mis_words 'list stats export import' "$cur" ;;
  esac
}

complete -F _mis mis
