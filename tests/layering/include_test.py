"""Every quoted include of the program's sources against the folders each folder may use.

include_test.py SOURCE_DIR GRAPH_FILE

GRAPH_FILE has a line "FOLDER: USED..." per folder, as the build writes it from the folders'
libraries; a folder may include its own headers and those of every folder it uses, directly or
through the folders they use. A file belongs to the longest folder of the graph its path begins
with (host/posix/ is host). An include that names no file of SOURCE_DIR (a system or third-party
header) is not the graph's business. Prints every include the graph does not allow, with its file
and line, and fails if there is one."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if ":" in line:
                folder, uses = line.split(":", 1)
                graph[folder.strip()] = uses.split()
    return graph


def reachable(graph, folder):
    seen, todo = set(), [folder]
    while todo:
        for used in graph.get(todo.pop(), []):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def folder_of(graph, path):
    owners = [f for f in graph if path.startswith(f + "/")]
    return max(owners, key=len) if owners else None


def source_files(root):
    for base, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".cpp", ".hpp", ".h", ".c")):
                yield os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")


def violations(root, graph):
    allowed = {folder: reachable(graph, folder) | {folder} for folder in graph}
    for path in sorted(source_files(root)):
        owner = folder_of(graph, path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match or not os.path.isfile(os.path.join(root, match.group(1))):
                    continue
                included = match.group(1)
                target = folder_of(graph, included)
                if owner is None:
                    yield f"{path}:{number}: is in no folder of the graph"
                elif target is None:
                    yield f"{path}:{number}: includes {included}, which is in no folder of the graph"
                elif target not in allowed[owner]:
                    uses = ", ".join(sorted(allowed[owner] - {owner})) or "nothing"
                    yield (f"{path}:{number}: includes {included}, but {owner} may use only "
                           f"{uses}")


def main():
    root, graph_file = sys.argv[1:3]
    graph = read_graph(graph_file)
    found = list(violations(root, graph))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
