#!/usr/bin/env bash
# Installs, builds, then starts the server and the client on the embedded
# default account set (data in build/data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/bin/server &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
sleep 1
./build/bin/Pqorvu
