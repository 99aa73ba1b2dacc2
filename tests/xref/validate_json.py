"""Validates one JSON document against a JSON Schema: validate_json.py SCHEMA FILE."""
import json
import sys

import jsonschema


def main():
    schema_path, path = sys.argv[1:3]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    with open(path, encoding="utf-8") as f:
        value = json.load(f)
    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(value))
    for error in errors[:5]:
        print(f"{error.message} at {list(error.absolute_path)}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
