#!/usr/bin/env bash
# The program started by "scripts/norvexa.sh run" reads its log templates from "TMPL/" in its
# own folder. This reads the run command's build targets and program path from the script and
# asks the build graph (Ninja) whether building those targets puts every template there.
#   RunCommandProgramFolderTest.sh <source folder> <configured build folder> <ninja>
set -euo pipefail
source_dir=$1
build_dir=$2
ninja=$3

run_section=$(sed -n '/^  run)/,/;;/p' "$source_dir/scripts/norvexa.sh")
release_dir=$(sed -n 's/^ *configure \([^ ]*\).*/\1/p' <<<"$run_section")
targets=$(sed -n 's/.*--target \(.*\)$/\1/p' <<<"$run_section")
program=$(sed -n 's/^ *exec \([^ ]*\).*/\1/p' <<<"$run_section")
if [[ -z $release_dir || -z $targets || -z $program ]]; then
  echo "cannot read the run command from scripts/norvexa.sh" >&2
  exit 1
fi
# The program's folder inside its build folder ("bin").
program_folder=$(dirname "${program#"$release_dir"/}")

# Every command needed to build the targets, up to date or not.
# shellcheck disable=SC2086
commands=$("$ninja" -C "$build_dir" -t commands $targets)
destination="$build_dir/$program_folder/TMPL/"
# The commands that put something there, taken once: a search of every command for each of the
# templates took minutes on a loaded machine.
placing=$(grep -F -- "$destination" <<<"$commands" || true)
missing=0
for template in "$source_dir"/TMPL/*; do
  name=${template##*/}
  if [[ $placing != *"$name"* ]]; then
    echo "not put into $destination by the run command's build: $name" >&2
    missing=1
  fi
done
exit "$missing"
