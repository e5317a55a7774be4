#!/usr/bin/env bash
# check_docs.sh against a small tree of its own: silent with status 0 on
# documents whose links, scripts and options all hold, and for each kind of
# fault, placed one at a time, status 1 and a line naming it.
#
#   check_docs_catches.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
checker=$1/tests/scripts/check_docs.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A program whose --help names two options.
program=$work/program
printf '#!/bin/sh\necho "  --batch    ablak nélkül"\necho "  -?, --help  súgó"\n' >"$program"
chmod +x "$program"

tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/docs" "$work/tree/scripts"
    printf '#!/bin/sh\n' >"$work/tree/scripts/run"
    chmod +x "$work/tree/scripts/run"
    printf '#!/bin/sh\n' >"$work/tree/scripts/helper"
    cat >"$work/tree/docs/more.md" <<'EOF'
# More

## Két „szó”: a vége

## Two words
EOF
}

good='# Title

## Start here

See [more](docs/more.md), [its part](docs/more.md#két-szó-a-vége),
[the other](docs/more.md#two-words) and [here](#start-here).
Run `./scripts/run`, read `scripts/helper`, type `parceldb-create --batch`.

```sh
parceldb-create --help | less     # `--nothing` after the pipe is not its option
```

| option | effect |
|---|---|
| `--batch` | no window |

A link in code is no link: `[x](nowhere.md)`.
'

tree
printf '%s' "$good" >"$work/tree/README.md"
if ! output=$("$checker" "$work/tree" "$program" 2>&1); then
    fail "sound documents were refused: $output"
fi

# One fault each: what replaces what in the sound README (tab-separated), and
# the words the checker must say.
cases=(
    $'docs/more.md)\tdocs/gone.md)\tthe link (docs/gone.md) leads to no file'
    $'#two-words)\t#three-words)\tthe link (docs/more.md#three-words) names no heading'
    $'(#start-here)\t(#start-there)\tthe link (#start-there) names no heading'
    $'./scripts/run\t./scripts/walk\t./scripts/walk is no executable script'
    $'./scripts/run\t./scripts/helper\t./scripts/helper is no executable script'
    $'scripts/helper\tscripts/helpers\tscripts/helpers does not exist'
    $'parceldb-create --batch\tparceldb-create --batch --quick\tparceldb-create --quick is not in the program\'s --help'
    $'parceldb-create --help\tparceldb-create --hep=1\tparceldb-create --hep is not in the program\'s --help'
    $'| `--batch` |\t| `--batch`, `--window` |\tparceldb-create --window is not in the program\'s --help'
)
for case in "${cases[@]}"; do
    IFS=$'\t' read -r from to said <<<"$case"
    [[ $good == *"$from"* ]] || { fail "the case '$from' changes nothing"; continue; }
    tree
    printf '%s' "${good/"$from"/"$to"}" >"$work/tree/README.md"
    if output=$("$checker" "$work/tree" "$program" 2>&1); then
        fail "'$to' was let through"
    elif [[ $output != *"$said"* ]]; then
        fail "'$to': expected \"$said\", got: $output"
    fi
done

# A file of docs/ is checked as well as README.
tree
printf '%s' "$good" >"$work/tree/README.md"
printf '[back](../README.md#nowhere)\n' >>"$work/tree/docs/more.md"
if output=$("$checker" "$work/tree" "$program" 2>&1) || [[ $output != *"docs/more.md: the link (../README.md#nowhere)"* ]]; then
    fail "a broken link in docs/ was not named: $output"
fi

[ "$failures" -eq 0 ] || exit 1
echo "check_docs.sh: the sound tree passes and $((${#cases[@]} + 1)) faults are caught"
