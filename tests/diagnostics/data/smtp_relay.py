#!/usr/bin/python3
"""A mail relay for the issue-report tests: SMTP over TLS from the first byte (aiosmtpd), AUTH PLAIN
against one account, every accepted message written to the output folder as <n>.eml with its
envelope in <n>.json. Prints "READY <port>" once it listens; runs until its standard input closes."""

import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def main():
    cert, key, out_dir, user, password = sys.argv[1:6]
    count = [0]

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            base = os.path.join(out_dir, str(count[0]))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = mechanism == "PLAIN" and auth_data.login == user.encode() and auth_data.password == password.encode()
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    # The controller wants its port up front: a free one is asked of the system first.
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=context,
                            authenticator=authenticator, auth_require_tls=False, server_hostname="relay.test")
    controller.start()
    print("READY %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
