#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers and their folders are read from the table under "## Where things live" in
CONTRIBUTING.md: each row names its layer number first and its folders in backticks. A file
belongs to the layer of the longest folder that holds it; tests and benchmarks are checked
like any other file. Only quoted includes that name a file of the tree are checked.

usage: check_layers.py [ROOT]   (ROOT: the source tree, by default the one holding this script)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ROW = re.compile(r'^\|\s*(\d+)\s*\|([^|]*)\|')
FOLDER = re.compile(r'`([^`]+/)`')
SKIPPED = {'.git', 'build', '.cache'}


def read_layers(contributing):
    """{folder: (layer number, layer name)} from the layer table."""
    layers = {}
    in_section = False
    with open(contributing, encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                in_section = line.strip() == '## Where things live'
                continue
            match = ROW.match(line) if in_section else None
            if not match:
                continue
            number = int(match.group(1))
            for folder in FOLDER.findall(match.group(2)):
                layers[folder] = number
    return layers


def layer_of(path, layers):
    best = None
    for folder, number in layers.items():
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return (best, layers[best]) if best else (None, None)


def sources(root):
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED and not d.startswith('build'))
        for name in sorted(files):
            if name.endswith(('.h', '.hpp', '.cpp')):
                yield os.path.relpath(os.path.join(directory, name), root)


def check(root):
    contributing = os.path.join(root, 'CONTRIBUTING.md')
    layers = read_layers(contributing)
    if not layers:
        return [f'{contributing}: no layer table under "## Where things live"'], 0
    faults = []
    checked = 0
    for path in sources(root):
        folder, number = layer_of(path, layers)
        if folder is None:
            faults.append(f'{path}: in no layer of the table')
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = included
            if not os.path.isfile(os.path.join(root, target)):
                target = os.path.normpath(os.path.join(os.path.dirname(path), included))
                if not os.path.isfile(os.path.join(root, target)):
                    continue
            checked += 1
            to_folder, to_number = layer_of(target, layers)
            if to_folder is not None and to_number > number:
                faults.append(f'{path} (layer {number}, {folder}) includes {included} '
                              f'(layer {to_number}, {to_folder})')
    return faults, checked


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    faults, checked = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f'{len(faults)} include(s) against the layers of CONTRIBUTING.md', file=sys.stderr)
        return 1
    print(f'layers: {checked} includes checked, none upward')
    return 0


if __name__ == '__main__':
    sys.exit(main())
