#!/usr/bin/env python3
"""Every include between folders must follow a link that CMake declares.

Reads the libraries and their links from the top-level CMakeLists.txt
(korvex_floor(...) calls and the few base libraries), maps each source folder
to its library, and checks every #include "folder/..." of every source file
against the links of the including library (followed transitively). Prints
one line per stray include and exits 1 when there is any.
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
root = os.path.abspath(root)
cmake = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()

links = {}    # library -> set of linked korvex libraries
folders = {}  # source folder -> library
for m in re.finditer(r'^korvex_floor\((\w+)\s+(\w+)([^)]*)\)', cmake, re.M):
    floor, family, rest = m.group(1), m.group(2), m.group(3).split()
    lib = f'korvex_{floor}_{family}'
    folders[f'{floor}/{family}'] = lib
    links[lib] = {x for x in rest if x.startswith('korvex_')}
for m in re.finditer(r'^korvex_base\((\w+)\s+(\S+)([^)]*)\)', cmake, re.M):
    lib, folder, rest = m.group(1), m.group(2), m.group(3).split()
    folders[folder] = lib
    links[lib] = {x for x in rest if x.startswith('korvex_')}
folders['catalogue'] = 'korvex_catalogue'
links['korvex_catalogue'] = {lib for lib in links if lib.startswith('korvex_items_')} | {'korvex_version'}


def reach(lib, seen=None):
    seen = set() if seen is None else seen
    for dep in links.get(lib, ()):
        if dep not in seen:
            seen.add(dep)
            reach(dep, seen)
    return seen


def owner(path):
    best = None
    for folder in folders:
        if path.startswith(folder + '/') and (best is None or len(folder) > len(best)):
            best = folder
    return best


bad = []
for floor in ('algo', 'items'):
    for family in sorted(os.listdir(os.path.join(root, floor))):
        if f'{floor}/{family}' not in folders:
            bad.append(f'{floor}/{family}: a folder without korvex_floor({floor} {family} ...) in CMakeLists.txt')
for folder, lib in sorted(folders.items()):
    allowed = reach(lib) | {lib}
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        bad.append(f'{folder}: declared in CMakeLists.txt but missing')
        continue
    for name in sorted(os.listdir(base)):
        if not name.endswith(('.h', '.cpp')):
            continue
        text = open(os.path.join(base, name), encoding='utf-8').read()
        for inc in re.findall(r'#include\s+"([^"]+)"', text):
            target = owner(inc)
            if target is None:
                continue  # generated headers, system headers
            if folders[target] not in allowed:
                bad.append(f'{folder}/{name}: includes {inc} ({folders[target]}), which {lib} does not link')
for line in bad:
    print(line)
print(f'{len(folders)} libraries checked, {len(bad)} stray includes')
sys.exit(1 if bad else 0)
