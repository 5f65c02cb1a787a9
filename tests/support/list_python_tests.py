"""Prints Class.test_method for every test of a unittest file, read without running it."""
import ast
import sys


def tests_of(path):
    tree = ast.parse(open(path, encoding="utf-8").read(), path)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def methods(name, seen=()):
        node = classes.get(name)
        if node is None or name in seen:
            return []
        own = [item.name for item in node.body
               if isinstance(item, ast.FunctionDef) and item.name.startswith("test")]
        inherited = [m for base in node.bases if isinstance(base, ast.Name)
                     for m in methods(base.id, seen + (name,))]
        return inherited + [m for m in own if m not in inherited]

    for name in classes:
        for method in methods(name):
            yield f"{name}.{method}"


if __name__ == "__main__":
    for test in tests_of(sys.argv[1]):
        print(test)
