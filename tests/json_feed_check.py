#!/usr/bin/env python3
"""webtally json on the sample BBS of every layout and on sample BBSes whose
record files are random bytes: both files parse as strict JSON in UTF-8 and
validate against the installed schemas, and no user's real name appears.

Usage: json_feed_check.py WEBTALLY WEBTALLY_SETUP SCHEMA_DIR
Exits 77 (skipped) without python3-jsonschema.
"""
import json
import os
import random
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed: skipped")
    sys.exit(77)

webtally, setup, schema_dir = (os.path.abspath(a) for a in sys.argv[1:4])
schemas = {}
for name in ("board", "users"):
    with open(os.path.join(schema_dir, name + ".schema.json"), encoding="utf-8") as f:
        schemas[name] = json.load(f)
    jsonschema.Draft7Validator.check_schema(schemas[name])

# The users' real names, a counted text of 36 characters at offset 37 of
# each record of USERS.DAT (512 bytes a record in Y2K, 562 in 1.19).
RECORD_SIZES = {"y2k": 512, "y2k-bbs": 512, "1.19": 562}


def real_names(users_dat, record_size):
    names = set()
    with open(users_dat, "rb") as f:
        data = f.read()
    for at in range(0, len(data) - record_size + 1, record_size):
        length = min(data[at + 37], 36)
        name = data[at + 38:at + 38 + length].decode("cp437").strip()
        if len(name) >= 4:
            names.add(name.lower())
    return names


def find(root, name):
    for directory, _, files in os.walk(root):
        for f in files:
            if f.upper() == name:
                return os.path.join(directory, f)
    return None


def run_json(bbs, what, zone=None):
    # The kept callers of a 1.19 board go to a state directory of the
    # check's own, not to the home of whoever runs it.
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(bbs, "state"))
    env.pop("TZ", None)
    if zone is not None:
        env["WEBTALLY_BOARD_ZONE"] = zone
    result = subprocess.run([webtally, "json"], cwd=bbs, capture_output=True, env=env)
    if result.returncode != 0:
        sys.exit(f"{what}: webtally json ended with {result.returncode}:\n{result.stdout.decode(errors='replace')}")
    documents = {}
    for name in ("board", "users"):
        path = os.path.join(bbs, "WWW", name + ".json")
        with open(path, "rb") as f:
            raw = f.read()

        def refuse(constant):
            raise ValueError(f"not JSON: {constant}")

        try:
            documents[name] = json.loads(raw.decode("utf-8", errors="strict"), parse_constant=refuse)
            jsonschema.validate(documents[name], schemas[name])
        except (ValueError, jsonschema.ValidationError) as e:
            sys.exit(f"{what}: {name}.json: {e}")
    return documents, raw_texts(bbs)


def raw_texts(bbs):
    texts = ""
    for name in ("board", "users"):
        with open(os.path.join(bbs, "WWW", name + ".json"), encoding="utf-8") as f:
            texts += f.read().lower()
    return texts


def check_agreement(board, users, zone, what):
    """The counts and the newest moment agree with the lists; every moment
    carries the zone's offset."""
    nodes = board["nodes"]
    if board["bbs"]["nodesInUse"] != sum(1 for n in nodes if n["inUse"]):
        sys.exit(f"{what}: nodesInUse is not the nodes in use")
    if board["bbs"]["usersListed"] != len(users["users"]):
        sys.exit(f"{what}: usersListed is not the users listed")
    if len({tuple(n) for n in nodes}) > 1:
        sys.exit(f"{what}: nodes of more than one shape")
    moments = [m for c in board["lastCallers"] for m in (c["logon"], c["logoff"]) if m]
    moments += [n["since"] for n in nodes if n["inUse"] and n["since"]]
    if board["asOf"] != (max(moments) if moments else None):
        sys.exit(f"{what}: asOf {board['asOf']} is not the newest moment shown")
    moments += [u["lastOn"] for u in users["users"] if u["lastOn"]]
    if not moments or any(not m.endswith(zone) for m in moments):
        sys.exit(f"{what}: moments without the offset {zone}")


checked = 0
with tempfile.TemporaryDirectory() as scratch:
    for layout in RECORD_SIZES:
        bbs = os.path.join(scratch, layout)
        subprocess.run([setup, "sample", "--layout", layout, bbs], check=True, capture_output=True)
        documents, text = run_json(bbs, f"the {layout} sample", "+02:00")
        if not documents["users"]["users"] or not documents["board"]["lastCallers"]:
            sys.exit(f"the {layout} sample: empty lists")
        check_agreement(documents["board"], documents["users"], "+02:00", f"the {layout} sample")
        for name in real_names(find(bbs, "USERS.DAT"), RECORD_SIZES[layout]):
            if name in text:
                sys.exit(f"the {layout} sample: the real name {name!r} is in the feed")
        checked += 1

    # Record files of random bytes, some with a partial record at the end.
    rng = random.Random(20)
    for seed in range(24):
        layout = list(RECORD_SIZES)[seed % len(RECORD_SIZES)]
        bbs = os.path.join(scratch, f"random{seed}")
        subprocess.run([setup, "sample", "--layout", layout, "--users", "5", "--callers", "5", "--days", "5",
                        "--bbses", "5", "--nodes", "5", bbs], check=True, capture_output=True)
        for directory, _, files in os.walk(os.path.join(bbs, "BBS")):
            for f in files:
                upper = f.upper()
                if upper == "RENEGADE.DAT" or not (upper.endswith(".DAT") or upper.endswith(".BBS")):
                    continue
                path = os.path.join(directory, f)
                size = os.path.getsize(path) + rng.choice([0, 0, 1, 100])
                with open(path, "wb") as out:
                    out.write(bytes(rng.getrandbits(8) for _ in range(size)))
        run_json(bbs, f"random record files {seed} ({layout})")
        checked += 1

print(f"{checked} boards: board.json and users.json valid")
