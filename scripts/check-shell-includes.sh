#!/usr/bin/env bash
# The framework floor stands on nothing above it: src/shell/ includes only shell/ headers,
# and src/shell/view/ only shell/ and Qt. Prints each include that reaches higher.
set -euo pipefail
cd "$(dirname "$0")/.."
upward=$(grep -rnE '^#include "' src/shell | grep -vE ':#include "shell/' || true)
if [ -n "$upward" ]; then
  echo "src/shell/ includes headers from outside the framework:"
  echo "$upward"
  exit 1
fi
echo "src/shell/ includes only its own headers"
