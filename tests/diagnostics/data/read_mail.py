#!/usr/bin/python3
"""Reads one received mail with Python's email package and prints what the issue-report test checks
as JSON: the decoded headers, the MIME structure, the HTML part's text and the longest raw line."""

import email
import email.policy
import json
import sys

raw = open(sys.argv[1], "rb").read()
message = email.message_from_bytes(raw, policy=email.policy.default)
parts = []
for part in message.walk():
    if part.is_multipart():
        continue
    parts.append({
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
        "text": part.get_content(),
    })
print(json.dumps({
    "subject": str(message["Subject"]),
    "from": str(message["From"]),
    "to": str(message["To"]),
    "reply_to": str(message["Reply-To"]),
    "header_names": list(message.keys()),
    "multipart": message.is_multipart(),
    "boundary": message.get_boundary(),
    "defects": [type(d).__name__ for d in message.defects],
    "parts": parts,
    "longest_line": max(len(line) for line in raw.split(b"\r\n")),
    "bare_line_feeds": raw.replace(b"\r\n", b"").count(b"\n"),
}))
