#!/usr/bin/env bash
# The keys are written for players twice: in README's "How to play", and in the ReadMe.txt
# that the release package carries. Both must list the same keys with the same effects, in
# the same order.
#   bash PlayersKeysAgree.sh <README.md> <ReadMe.txt>
set -u
README=$1 READ_ME=$2

# "keys<TAB>effect" for each row of the table under README's "## How to play".
keys_of_readme() {
    awk '/^## / { inside = ($0 == "## How to play") }
         inside && /^\| / && !/^\| Key \|/ { split($0, cell, / *\| */); print cell[2] "\t" cell[3] }' "$1"
}

# "keys<TAB>effect" for each line of the read-me's "Keys" section: the keys, two spaces or
# more, the effect.
keys_of_read_me() {
    tr -d '\r' <"$1" | awk 'inside && /^$/ { exit }
         inside { sub(/^ +/, ""); gap = match($0, /  +/); print substr($0, 1, gap - 1) "\t" substr($0, gap + RLENGTH) }
         previous == "Keys" && /^-+$/ { inside = 1 }
         { previous = $0 }'
}

readme_keys=$(keys_of_readme "$README")
read_me_keys=$(keys_of_read_me "$READ_ME")
if [ -z "$readme_keys" ] || [ -z "$read_me_keys" ]; then
    echo "FAIL: no keys found in ${README} (table under \"## How to play\") or ${READ_ME} (section \"Keys\")" >&2
    exit 1
fi
if [ "$readme_keys" != "$read_me_keys" ]; then
    echo "FAIL: the keys of $README and $READ_ME differ:" >&2
    diff <(echo "$readme_keys") <(echo "$read_me_keys") >&2
    exit 1
fi
echo "the keys agree: $(echo "$readme_keys" | wc -l) rows"
