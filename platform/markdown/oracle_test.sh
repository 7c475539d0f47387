#!/bin/sh
# Usage: oracle_test.sh <markdown_dump> <folder for the npm packages>
set -eu
dump=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$dir/node_modules/commonmark-spec/package.json" ] ||
   [ ! -f "$dir/node_modules/mdast-util-from-markdown/package.json" ]; then
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-save --no-audit --no-fund \
    commonmark-spec@0.31.2 mdast-util-from-markdown@2.1.0 >&2
fi
exec node "$here/oracle.mjs" "$dump" "$dir"
