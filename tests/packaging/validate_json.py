#!/usr/bin/python3
"""Checks rxqctl's JSON output against its schema: validate_json.py SCHEMA OUTPUT.

OUTPUT holds one JSON document or several one after another (the watch writes one per module and
pass); each must validate. Exit 0 when all do, 1 naming the first fault, 2 when python3-jsonschema
is missing (scripts/setup installs it)."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed (scripts/setup installs it)", file=sys.stderr)
    sys.exit(2)


def documents(text):
    decoder = json.JSONDecoder()
    at = 0
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at == len(text):
            return
        doc, at = decoder.raw_decode(text, at)
        yield doc


def main():
    schema_path, output_path = sys.argv[1], sys.argv[2]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    with open(output_path, encoding="utf-8") as f:
        text = f.read()
    count = 0
    try:
        for doc in documents(text):
            count += 1
            error = jsonschema.exceptions.best_match(validator.iter_errors(doc))
            if error is not None:
                where = "/".join(str(p) for p in error.absolute_path) or "(top)"
                print(f"document {count}, at {where}: {error.message}", file=sys.stderr)
                return 1
    except json.JSONDecodeError as e:
        print(f"not JSON after document {count}: {e}", file=sys.stderr)
        return 1
    if count == 0:
        print("no JSON document", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
