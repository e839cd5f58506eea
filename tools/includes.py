#!/usr/bin/env python3
"""Prints the layers of the sources' own includes: one node per file stem (tables.h and
tables.cpp are one node), an arrow for each #include "..." of another file of the folder, and
each node on the floor one above the highest that it includes, so that the files that include
nothing of the folder stand on floor 1. Then the height, the deepest chain, and the count of
nodes and arrows. An include that runs back up (a cycle) is printed instead and fails.

    python3 tools/includes.py [--max FLOORS] [FOLDER]

FOLDER is src/ beside this script's folder unless given. With --max, a house higher than
FLOORS fails too. The exit status is 1 on a failure, 2 on a wrong command line.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = ('.h', '.cpp')


def stem(name):
    return os.path.splitext(name)[0]


def read_graph(folder):
    """The arrows from each stem to the stems it includes, itself left out."""
    names = sorted(n for n in os.listdir(folder) if n.endswith(SOURCE_ENDINGS))
    graph = {stem(n): set() for n in names}
    for name in names:
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            # Only the folder's own files: third_party's headers are reached by the include path.
            if target in names and stem(target) != stem(name):
                graph[stem(name)].add(stem(target))
    return graph


def find_cycle(graph):
    """A cycle as the list of its stems, first repeated at the end, or None."""
    state = {}  # absent: not seen, 1: on the current path, 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    sys.setrecursionlimit(max(1000, 4 * len(graph)))
    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def floors(graph):
    """Each stem's floor, and the stem below it on its deepest chain (None on floor 1)."""
    floor, below = {}, {}

    def place(node):
        if node in floor:
            return floor[node]
        best, under = 0, None
        for nxt in sorted(graph[node]):
            if place(nxt) > best:
                best, under = floor[nxt], nxt
        floor[node], below[node] = best + 1, under
        return floor[node]

    for node in graph:
        place(node)
    return floor, below


def main(args):
    limit = None
    if args[:1] == ['--max']:
        if len(args) < 2 or not args[1].isdigit():
            print('usage: includes.py [--max FLOORS] [FOLDER]', file=sys.stderr)
            return 2
        limit, args = int(args[1]), args[2:]
    if len(args) > 1:
        print('usage: includes.py [--max FLOORS] [FOLDER]', file=sys.stderr)
        return 2
    folder = args[0] if args else os.path.join(os.path.dirname(__file__), '..', 'src')

    graph = read_graph(folder)
    cycle = find_cycle(graph)
    if cycle:
        print('includes.py: an include runs back up: ' + ' -> '.join(cycle), file=sys.stderr)
        return 1

    floor, below = floors(graph)
    height = max(floor.values(), default=0)
    for level in range(height, 0, -1):
        print('%d: %s' % (level, ' '.join(sorted(n for n in graph if floor[n] == level))))
    top = sorted(n for n in graph if floor[n] == height)[0] if graph else None
    chain = []
    while top:
        chain.append(top)
        top = below[top]
    print()
    print('%d floors, %d nodes, %d arrows, none back up' %
          (height, len(graph), sum(len(t) for t in graph.values())))
    print('deepest: ' + ' -> '.join(chain))
    if limit is not None and height > limit:
        print('includes.py: the includes stand %d floors high, more than %d' % (height, limit),
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
