# fish completion for velkaro2-cli: its options and their fixed values, and the installed
# locales for --locale. Other words are expressions, so no file names are offered.

complete -c velkaro2-cli -f
complete -c velkaro2-cli -s h -l help -d 'Show a summary of the options'
complete -c velkaro2-cli -s V -l version -d 'Show the version'
complete -c velkaro2-cli -l json -d 'Print one JSON object per input'
complete -c velkaro2-cli -l rad -d 'Radian mode'
complete -c velkaro2-cli -l display -x -d 'Display mode' -a '
  general\t"General display"   --\t"General display"
  exponent\t"Exponent display" ex\t"Exponent display"
  fixed\t"Fixed decimals"      fx\t"Fixed decimals"
  number\t"Thousands separators" nu\t"Thousands separators"
  currency\t"Currency"         cu\t"Currency"'
complete -c velkaro2-cli -l digits -x -d 'Digit count or the digits box text' -a '(seq 0 18)'
complete -c velkaro2-cli -l swap -d 'Exchange commas and dots in the result'
complete -c velkaro2-cli -l locale -x -d 'Take the number settings from a locale' -a '(locale -a)'
complete -c velkaro2-cli -l decimal-separator -x -d 'Decimal separator'
complete -c velkaro2-cli -l thousands-separator -x -d 'Thousands separator'
complete -c velkaro2-cli -l currency-symbol -x -d 'Currency symbol'
complete -c velkaro2-cli -l currency-order -x -a '0 1 2 3' \
  -d 'Order of a positive amount and its symbol'
complete -c velkaro2-cli -l negative-currency-order -x -a '(seq 0 15)' \
  -d 'Order of a negative amount, its sign and its symbol'
complete -c velkaro2-cli -l cells -r -F -d 'Lend a table of cells read from a CSV file'
complete -c velkaro2-cli -l separator -x -a 'comma semicolon tab' -d 'The separator of the CSV file'
complete -c velkaro2-cli -l current -x -d 'The current cell, A1 to Z99'
complete -c velkaro2-cli -l cents -d 'Ranges round each cell to cents'
