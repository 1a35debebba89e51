#!/usr/bin/env bash
# Writes the fuzzer's seed corpus: real sessions over the sample class, each
# the data file's bytes, "@@\n", then what the user types (see session_fuzz.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
mkdir -p "$out"
class=examples/class.dat

seed() {  # NAME FILE TYPED [FAILING-NODE [FAILING-FILE-OPERATION]]
  { [ -z "${4:-}" ] || printf '!%s\n' "$4"; [ -z "${5:-}" ] || printf '#%s\n' "$5"
    cat "$2"; printf '@@\n'; printf '%b' "$3"; } >"$out/$1"
}

# The sequential list: every menu, every query, every edit, the export, a
# password change, then a new initialisation into the linked list.
seed seq-tour "$class" '1\nd\npw\npw\n0\n1\n1\nTom\n1\n2023005\n2\n60\n90\n3\n4\nout\n5\n2\npw\n1 0\nS9 Li\n1\n77\n2\n3\n1\n3\n2\nS8 Wu\n0\n66\n4\n3\npw\n1\nnew\nnew\n3\n3\nnew\n2 2\nd\nq\nq\n4\n'
# The linked list: the same, its binary export loaded back into the table.
seed linked-tour "$class" '2\nd\npw\npw\n1\n1\nAlice\n2\n0\n100\n3\n4\no\n5\n2\npw\n1 12\nS9 Li\n1\n77\n2\n1\n1\n3\n1\nS7 Ma\n0\n50\n4\n3\npw\n2 1\no\npw\npw\n1\n3\n5\n4\n'
# The end-to-end transcript's input.
seed end-to-end "$class" '2\nd\nsecret\nsecret\n1\n1\nWu\n2\n90\n100\n3\n5\n2\nsecret\n1\n2 S003 Ma\n1\n70\n4\n1\n4\nnew.dat\n5\n4\n'
# Long answers: a file name of thousands of bytes, a number of many digits.
long=$(head -c 4200 /dev/zero | tr '\0' 'x')
seed long-file-name "$class" "1\\n$long\\nd\\npw\\npw\\n4\\n"
seed long-number "$class" "2\\nd\\npw\\npw\\n2\\npw\\n1\\n0\\n$long\\nS1\\nn\\n1\\n5\\n4\\n4\\n"
# No memory for a node: the head node (back to the choice), a record at
# loading, a record at insertion (then one that works).
seed no-head-node "$class" '2\n1\nd\npw\npw\n4\n' 1
seed no-node-loading "$class" '2\nd\npw\npw\n1\n3\n5\n4\n' 3
seed no-node-insert "$class" '2\nd\npw\npw\n2\npw\n1\n0\n1\n0\nS1 a\n1\n50\n4\n1\n3\n5\n4\n' 14
# Files that fail: the data file's first read, then the write and the
# rename of exports over an earlier export.
seed failed-read "$class" '2\nd\nd\npw\npw\n4\n' '' 3
seed failed-write "$class" '1\nd\npw\npw\n1\n4\no\n4\no\n5\n4\n' '' 20
seed failed-rename "$class" '2\nd\npw\npw\n1\n4\no\n4\no\n5\n4\n' '' 23
# Wrong answers everywhere: choice, file name, passwords, menus, positions,
# gender and score, the delete confirmation, reversed and empty ranges.
seed wrong-answers "$class" '0\n3 1\nx\n1\n\nnone\n.\nd\na\nb\npw\npw\n9\n1\n0\n6\n2\n80\n70\n2\n101\n200\n1\nzzz\n5\n2\nbad\n2\npw\n1\n-1\n1 99\n2\n0\n2\n1\n7\nx\n0\n3\n0\n3\n1\nS12345678901\nS1\nNAME4567890\nN\n2\nx\n1\n-1\n101\nx\n100\n4\n3\nbad\n3\npw\n0\n1\na\nb\na\na\n3\n4\n'
# An empty file in both lists: the edits and queries with no records.
seed empty-file '/dev/null' '1\nd\n\n\n1\n1\nx\n2\n0\n100\n3\n4\ne\n5\n2\n\n2\n1\n3\n1\n1\n0\nS1 a\n1\n5\n2\n1\n4\n3\n\n2\n2\nd\n\n\n2\n\n2\n1\n1\n0\nS1 a\n0\n5\n4\n1\n3\n4\ne\n5\n4\n'
# Odd records: no zero byte in the text fields, bytes after it, gender 2 and
# 255, scores -32768 and 32767, a trailing piece of a record.
printf '\x01\x00\x00\x80NNNNNNNNNNNMMMMMMMMMM\x02\x00\x80''\x02\x00\x00\x00ab\x00junk!!!!c\x00xyzxyzxy\xff\xff\x7f''\xff\xff\xff\xffS1\x00\x00\x00\x00\x00\x00\x00\x00\x00n\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00''tail' >"${TMPDIR:-/tmp}/odd.dat"
seed odd-records "${TMPDIR:-/tmp}/odd.dat" '2\nd\npw\npw\n1\n1\nNNNNNNNNNNN\n1\nab\n2\n-32768\n32767\n3\n4\no\n5\n2\npw\n2\n1\n1\n3\n1\nS2 b\n1\n50\n4\n3\npw\n2\n1\nd\npw\npw\n1\n3\n5\n2\npw\n1\n0\nS0 z\n0\n9\n4\n4\n'
rm -f "${TMPDIR:-/tmp}/odd.dat"
# More than 200 records: the table fills at loading, refuses an insertion,
# takes one after a deletion; the linked list takes them all.
for _ in $(seq 17); do cat "$class"; done >"${TMPDIR:-/tmp}/full.dat"
seed full-table "${TMPDIR:-/tmp}/full.dat" '1\nd\npw\npw\n2\npw\n1\n2\n200\n1\n1\n0\nS1 a\n1\n1\n4\n1\n3\n5\n3\npw\n2 2\nd\npw\npw\n2\npw\n1 204\nS2 b\n0\n2\n4\n1\n3\n5\n4\n'
rm -f "${TMPDIR:-/tmp}/full.dat"

# The workbook fuzzer's seeds (see workbook_fuzz.cpp): the fixtures' parts,
# to be zipped by the fuzzer, beside the fixtures themselves, which run.sh
# gives it as they are.
out=fuzz/workbook-corpus
mkdir -p "$out"
fixtures=tests/records/fixtures
part() { unzip -p "$fixtures/$1" "$2"; }
sep=$'\n@@\n'
{ printf '@xlsx\n'; part class.xlsx xl/worksheets/sheet1.xml; printf '%s' "$sep"
  part class.xlsx xl/sharedStrings.xml; printf '%s' "$sep"; part class.xlsx xl/styles.xml
  printf '%s' "$sep"; part class.xlsx xl/workbook.xml; printf '%s' "$sep"
  part class.xlsx xl/_rels/workbook.xml.rels; } >"$out/class-xlsx-parts"
{ printf '@ods\n'; part class.ods content.xml; } >"$out/class-ods-content"
# Inline strings, formulas, booleans, errors, dates and repeats, small.
printf '@xlsx\n<worksheet><sheetData><row r="2"><c r="B2" t="inlineStr"><is><r><t>Li</t></r><r><t> Ming</t></r></is></c><c t="str"><f>A1</f><v>x</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c s="1"><v>45000</v></c><c t="s"><v>0</v></c></row></sheetData></worksheet>\n@@\n<sst><si><t>a_x000D_b</t><rPh><t>p</t></rPh></si></sst>\n@@\n<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0000000"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>' >"$out/xlsx-cells"
printf '@ods\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="Sheet1"><table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>007</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b<text:tab/><text:line-break/></text:p><text:p>c</text:p></table:table-cell></table:table-row></table:table><table:table table:name="Sheet2"/></office:spreadsheet></office:body></office:document-content>' >"$out/ods-cells"
