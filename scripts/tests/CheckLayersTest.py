#!/usr/bin/env python3
"""The layer check, run once on a copy of the tree with includes planted in every folder of the
layer table at once, names each upward include planted and no other include.

The plants are made from the table the check reads (CONTRIBUTING.md), so a folder added to or
moved in the table is planted in without a change here:
  - every folder of the table gets a header of its own (LayerPlantTarget.h) and a source
    (LayerPlant.cpp) that includes the header of every other folder: refused exactly where the
    other folder's layer is above its own (a folder nested in another, such as the time-of-use
    editors' inside the series', counts as its own row, the longest folder that holds a file);
  - a source already in the folder, and a header already in it, get one include of a header
    already in the nearest layer above that has one;
  - the plant of a folder also includes the nearest layer above by a path relative to itself;
  - a folder's tests/ (when it is no row of its own) counts as the folder: its plant includes
    its own folder's layer and the nearest above.

usage: CheckLayersTest.py SOURCE_TREE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROW = re.compile(r'^\|\s*(\d+)\s*\|([^|]*)\|')
FOLDER = re.compile(r'`([^`]+/)`')
FAULT = re.compile(r'^(\S+) \(layer \d+, [^)]*\) includes (\S+) \(layer \d+, [^)]*\)$')
SUMMARY = re.compile(r'^\d+ include\(s\) against the layers of CONTRIBUTING\.md$')
PLANT = 'LayerPlant.cpp'
TARGET = 'LayerPlantTarget.h'


def fail(message):
    print(f'FAIL: {message}')
    sys.exit(1)


def copy_sources(source, tree):
    """Copies the sources and the layer table, as git knows them (no build folders), and
    returns the sources' paths."""
    listed = subprocess.run(
        ['git', 'ls-files', '-z', '--cached', '--others', '--exclude-standard', '--',
         '*.h', '*.hpp', '*.cpp', 'CONTRIBUTING.md'],
        cwd=source, check=True, capture_output=True).stdout.decode().split('\0')
    copied = []
    for path in filter(None, listed):
        if not os.path.isfile(os.path.join(source, path)):
            continue  # deleted in the work tree
        os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
        shutil.copyfile(os.path.join(source, path), os.path.join(tree, path))
        copied.append(path)
    return sorted(p for p in copied if p.endswith(('.h', '.hpp', '.cpp')))


def table_of(contributing):
    """{folder: layer} from the rows under "## Where things live", read here apart from the
    check so that a row the check drops is missed, not left unplanted."""
    layers = {}
    section = False
    with open(contributing, encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                section = line.strip() == '## Where things live'
            elif section and ROW.match(line):
                number, folders = ROW.match(line).groups()
                for folder in FOLDER.findall(folders):
                    layers[folder] = int(number)
    return layers


def folder_of(path, layers):
    """The longest folder of the table that holds the path."""
    holding = [folder for folder in layers if path.startswith(folder)]
    return max(holding, key=len) if holding else None


def plant(tree, path, includes):
    """Appends an include of each name to the file (made when missing)."""
    os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(tree, path), 'a', encoding='utf-8') as f:
        f.write('\n' + ''.join(f'#include "{name}"\n' for name in includes))


def main():
    source = os.path.abspath(sys.argv[1])
    check = os.path.join(source, 'scripts', 'check_layers.py')
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, 'tree')
        sources = copy_sources(source, tree)
        layers = table_of(os.path.join(tree, 'CONTRIBUTING.md'))
        if not layers:
            fail('no layer table in CONTRIBUTING.md')

        # The files already in the tree, by the folder of the table they belong to.
        existing = {}
        for path in sources:
            folder = folder_of(path, layers)
            if folder is not None:
                existing.setdefault(folder, []).append(path)

        def real_header_above(number):
            """A header already in the tree of the nearest layer above `number` that has one."""
            for above in sorted({n for n in layers.values() if n > number}):
                for folder in sorted(f for f, n in layers.items() if n == above):
                    headers = [p for p in existing.get(folder, []) if p.endswith('.h')]
                    if headers:
                        return headers[0]
            return None

        def target_above(number):
            """The planted header of a folder of the nearest layer above `number`."""
            above = [n for n in layers.values() if n > number]
            if not above:
                return None
            folder = sorted(f for f, n in layers.items() if n == min(above))[0]
            return folder + TARGET

        expected = set()   # (file, include) the check must name
        allowed = set()    # (file, include) it must not name
        plants = {}

        def add(path, name, upward):
            plants.setdefault(path, []).append(name)
            (expected if upward else allowed).add((path, name))

        for folder, number in layers.items():
            plant(tree, folder + TARGET, [])
        for folder, number in sorted(layers.items()):
            path = folder + PLANT
            for other, other_number in sorted(layers.items()):
                add(path, other + TARGET, other_number > number)
            above = target_above(number)
            if above is not None:
                relative = os.path.relpath(above, folder)
                if relative.startswith('..'):
                    add(path, relative, True)
            real_above = real_header_above(number)
            if real_above is not None:
                own = existing.get(folder, [])
                for suffix in ('.cpp', '.h'):
                    mine = [p for p in own if p.endswith(suffix)]
                    if mine:
                        add(mine[0], real_above, True)
            tests = folder + 'tests/'
            if tests not in layers and os.path.isdir(os.path.join(tree, tests)):
                test_path = tests + PLANT
                add(test_path, folder + TARGET, False)
                if above is not None:
                    add(test_path, above, True)

        for path, includes in plants.items():
            plant(tree, path, includes)

        run = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)

    if run.returncode == 0:
        fail(f'the check passed {len(expected)} upward includes planted:\n{run.stdout}')
    named = set()
    for line in run.stderr.splitlines():
        match = FAULT.match(line)
        if match:
            named.add((match.group(1), match.group(2)))
        elif not SUMMARY.match(line):
            fail(f'the check reported what was not planted: {line}')
    missed = sorted(expected - named)
    refused = sorted(named & allowed)
    unplanted = sorted(named - expected - allowed)
    for path, name in missed:
        print(f'missed: {path} -> {name}')
    for path, name in refused:
        print(f'refused: {path} -> {name} (not upward)')
    for path, name in unplanted:
        print(f'named but not planted (an upward include of the tree itself?): {path} -> {name}')
    if missed or refused or unplanted:
        fail('the check does not name exactly the upward includes planted')
    print(f'the layer check names each of {len(expected)} upward includes planted in '
          f'{len(layers)} folders and none of {len(allowed)} others')


if __name__ == '__main__':
    main()
