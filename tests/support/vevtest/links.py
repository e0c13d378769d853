"""The sample session links (tests/support/session-links.txt), which the C++
test of the link codec and the page's Node tests read too."""

import json
import os
from typing import NamedTuple

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session-links.txt")


class SampleLink(NamedTuple):
    kind: str      # good, broken or newer
    name: str
    value: str     # what follows "#r=" in a link
    script: bytes  # what a good link carries; b"" for the others


def sample_links():
    samples = []
    with open(SAMPLES, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, name, value = line.split()[:3]
            quote = line.find('"')
            script = json.loads(line[quote:]).encode("latin-1") if quote >= 0 else b""
            samples.append(SampleLink(kind, name, value, script))
    return samples
