#!/usr/bin/env bash
# Sourced by the scripts that run a list of checks and go on after one fails, to tell them all:
#   step TEXT   names the checks that follow
#   fail TEXT   says on standard error what failed, and counts it in failures
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }
