"""Validates catalogs against the catalog's JSON Schema: validate_catalog.py SCHEMA json|jsonl FILE.

json: every line of FILE is one whole document; jsonl: every line is one record."""
import json
import sys

import jsonschema


def main():
    schema_path, kind, path = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    if not lines:
        print("no catalog to validate")
        return 1
    for number, line in enumerate(lines, 1):
        value = json.loads(line)
        if kind == "json" and "format" not in value:
            print(f"line {number}: not a catalog document")
            return 1
        if kind == "jsonl" and "record" not in value:
            print(f"line {number}: not a JSON Lines record")
            return 1
        errors = list(validator.iter_errors(value))
        if errors:
            for error in errors[:5]:
                print(f"line {number}: {error.message} at {list(error.absolute_path)}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
