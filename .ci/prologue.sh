# What a CI step script starts with, sourced after `set -euo pipefail`: no
# standard input (nothing may wait for a terminal), the checkout as the
# working folder ($root), apt-get without questions, and the helpers
# step_done (timing.sh) and install_missing (install-missing.sh).
exec </dev/null
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export DEBIAN_FRONTEND=noninteractive
source "$root/.ci/timing.sh"
source "$root/.ci/install-missing.sh"
