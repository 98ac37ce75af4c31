#!/usr/bin/env python3
"""Renders every template of the hub's discovery configs against the payloads the watch published
on each config's state topic, good and failed, with Jinja2 as the hub renders them.

Input: a JSON file {"configs": {config topic: config}, "payloads": {state topic: [payload, ...]}}.
Exit 0 when every template gives what the hub needs, 1 with one line per fault, 77 without Jinja2.
"""
import json
import math
import sys

try:
    import jinja2
except ImportError:
    print("python3-jinja2 is not installed")
    sys.exit(77)

# Strict: a template that touches a key the payload lacks fails here, where the hub would log or
# render nothing.
env = jinja2.Environment(undefined=jinja2.StrictUndefined)
env.filters["bitwise_and"] = lambda value, other: int(value) & int(other)


def render(template, payload):
    return env.from_string(template).render(value_json=payload, value=json.dumps(payload)).strip()


def check(topic, config, payload, faults):
    where = f"{topic} on {json.dumps(payload)[:120]}"
    try:
        state = render(config["value_template"], payload)
        available = [render(a["value_template"], payload) for a in config["availability"]
                     if a.get("topic") == config["state_topic"] and "value_template" in a]
    except Exception as e:  # noqa: BLE001 - any template error is a fault to report
        faults.append(f"{where}: {type(e).__name__}: {e}")
        return
    if available != ["offline" if payload["failed"] else "online"]:
        faults.append(f"{where}: availability renders {available}")
    if payload["failed"]:
        if state != "":
            faults.append(f"{where}: a failed reading renders {state!r}, not nothing")
        return
    field = config["value_template"].split("value_json.")[-1].split()[0].rstrip(")")
    value = payload[field]
    if "/binary_sensor/" in topic:
        bit = int(config["value_template"].split("bitwise_and(")[1].split(")")[0])
        on = bool(int(value) & bit) if value is not None else False
        if "6183" in config["device"]["model"]:
            on = not on  # a 6183's bytes are active low
        expected = config.get("payload_on", "ON") if on else config.get("payload_off", "OFF")
        if state != expected:
            faults.append(f"{where}: renders {state!r}, expected {expected!r}")
    elif value is None:
        if state != "None":
            faults.append(f"{where}: a missing value renders {state!r}")
    else:
        try:
            ok = math.isclose(float(state), float(value), rel_tol=1e-9, abs_tol=1e-9)
        except ValueError:
            ok = False
        if not ok:
            faults.append(f"{where}: renders {state!r}, expected {value}")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    faults = []
    for topic, config in sorted(data["configs"].items()):
        payloads = data["payloads"].get(config["state_topic"], [])
        kinds = {p["failed"] for p in payloads}
        if kinds != {False, True}:
            faults.append(f"{topic}: no good and failed payloads on {config['state_topic']} ({len(payloads)} payloads)")
        for payload in payloads:
            check(topic, config, payload, faults)
    for fault in faults[:50]:
        print(fault)
    print(f"{len(data['configs'])} configs, {sum(len(p) for p in data['payloads'].values())} payloads, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
