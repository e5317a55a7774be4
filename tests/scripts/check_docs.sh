#!/usr/bin/env bash
# Checks what the documents point at: every relative link of README.md and
# docs/*.md (or the Markdown files given) reaches a file, and its #anchor a
# heading there; every scripts/… path they quote exists, and every
# ./scripts/… command is an executable file; every --option quoted after
# `parceldb-create` in code, or in the first column of a table, is one the
# program's --help names. Prints one FAIL line per fault; exit status 1 if any.
#
#   check_docs.sh TREE PROGRAM [FILE.md…]     (FILEs relative to TREE)
set -euo pipefail
export LC_ALL=C.UTF-8
tree=$1 program=$2
shift 2
cd "$tree"
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(README.md docs/*.md)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

help_text=$("$program" --help) || { echo "FAIL: $program --help failed" >&2; exit 1; }
declare -A known_options=()
while read -r option; do known_options[$option]=1; done < <(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help_text")

# A file's prose and its code, apart: fenced blocks are code; elsewhere an
# inline code span (which may wrap onto the next line) is code and is blanked
# out of the prose, so that a link-like text in code is no link.
split_markdown() {
    awk -v want="$2" '
        /^[[:space:]]*```/ { fenced = !fenced; next }
        fenced { if (want == "code") print; next }
        {
            pending = (pending == "") ? $0 : pending " " $0
            if (gsub(/`/, "`", pending) % 2) next
            line = pending; pending = ""
            prose = ""; code = ""
            while (match(line, /`[^`]*`/)) {
                prose = prose substr(line, 1, RSTART - 1) " "
                code = code substr(line, RSTART + 1, RLENGTH - 2) "\n"
                line = substr(line, RSTART + RLENGTH)
            }
            prose = prose line
            if (want == "prose") print prose; else if (code != "") printf "%s", code
        }' "$1"
}

# The anchors of a file's headings, as GitHub makes them: lower case, no
# punctuation but - and _, blanks as -, a repeated one numbered -1, -2, ….
anchors() {
    local heading slug
    declare -A seen=()
    while IFS= read -r heading; do
        slug=$(sed -E 's/^#+[[:space:]]*//; s/[[:space:]]+$//; s/.*/\L&/; s/[^[:alnum:] _-]//g; s/ /-/g' <<<"$heading")
        if [ -n "${seen[$slug]+x}" ]; then
            seen[$slug]=$((seen[$slug] + 1))
            echo "$slug-${seen[$slug]}"
        else
            seen[$slug]=0
            echo "$slug"
        fi
    done < <(awk '/^[[:space:]]*```/ { fenced = !fenced; next } !fenced && /^#+ /' "$1")
}

check_links() {
    local file=$1 dir target path anchor
    dir=$(dirname "$file")
    while IFS= read -r target; do
        case $target in http://* | https://* | mailto:*) continue ;; esac
        path=${target%%#*}
        anchor=""
        [ "$path" = "$target" ] || anchor=${target#*#}
        if [ -z "$path" ]; then path=$file; else path=$dir/$path; fi
        if [ ! -e "$path" ]; then
            fail "$file: the link ($target) leads to no file"
        elif [ -n "$anchor" ] && ! grep -qxF -- "$anchor" <(anchors "$path"); then
            fail "$file: the link ($target) names no heading of $path"
        fi
    done < <(split_markdown "$file" prose | grep -oE '\]\([^)[:space:]]+\)' | sed -E 's/^\]\((.*)\)$/\1/')
}

check_scripts() {
    local file=$1 quoted
    while IFS= read -r quoted; do
        quoted=${quoted#[^./s]}
        case $quoted in
        ./scripts/*) [ -f "$quoted" ] && [ -x "$quoted" ] || fail "$file: $quoted is no executable script" ;;
        *) [ -e "$quoted" ] || fail "$file: $quoted does not exist" ;;
        esac
    done < <(grep -oE '(^|[^A-Za-z0-9_./-])(\./)?scripts/[A-Za-z0-9_.-]*[A-Za-z0-9_-]' "$file")
}

check_options() {
    local file=$1 option
    while IFS= read -r option; do
        option=${option%%[=[]*}
        [ -n "${known_options[$option]+x}" ] || fail "$file: parceldb-create $option is not in the program's --help"
    done < <({
        # Commands: the words after parceldb-create up to the end of the command.
        split_markdown "$file" code | grep -oE '(^|[[:space:]/])parceldb-create( [^|;&<>)#]*)?' |
            grep -oE '[[:space:]]--[a-z][a-z0-9-]*(\[?=[^[:space:]]*)?' | sed -E 's/^[[:space:]]+//'
        # Option tables: the options in a row's first column.
        grep -E '^\|' "$file" | sed -E 's/\\\|//g' | cut -d '|' -f 2 | grep -oE '`--[a-z][^`]*`' | tr -d '`'
    })
}

for file in "${files[@]}"; do
    [ -f "$file" ] || { fail "$file is missing"; continue; }
    check_links "$file"
    check_scripts "$file"
    check_options "$file"
done
[ "$failures" -eq 0 ] || { echo "$failures fault(s) in the documents" >&2; exit 1; }
