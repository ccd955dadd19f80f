#!/usr/bin/env python3
"""Writes default_state.json, the state text of a new instance, from the
parameter table in parameters.txt (index|name|kind|default|...): every
parameter's default under its name, in index order, compact, keys sorted, each
value a floating-point number."""
import json
import pathlib

here = pathlib.Path(__file__).parent
params = []
for line in (here / "parameters.txt").read_text().splitlines():
    fields = line.split("|")
    params.append({"name": fields[1], "value": float(fields[3])})
document = {"params": params, "version": "2.0.0"}
text = json.dumps(document, separators=(",", ":"), ensure_ascii=False)
(here / "default_state.json").write_bytes(text.encode("utf-8"))
print(len(text.encode("utf-8")))
