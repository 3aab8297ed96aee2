# shellcheck shell=bash disable=SC2034  # root and jobs are for the stages
# The opening every stage of ./test shares. Sourced by tools/test-stages/*.sh
# (it lies in lib/ so that ./test does not run it as a stage): stops at the
# first failure, works from the repository's root, and sets
#   root   the repository, as an absolute path
#   jobs   how many build jobs: GLIMMORA_JOBS, else one a processor
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
cd "$root"
jobs="${GLIMMORA_JOBS:-$(nproc)}"
