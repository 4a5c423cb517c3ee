"""A local SMTP server for the tests, on Debian's aiosmtpd.

Listens on 127.0.0.1 at a free port and prints "READY <port>" once it accepts connections. Every message
it takes is parsed with Python's own e-mail parser (a second, independent reader of our MIME) and written
to <out>/<n>.json: the envelope, whether the session was on TLS, the login, the decoded headers, body and
attachments, and the raw message. Runs until its stdin closes.

Run it with /usr/bin/python3: the python3 first on PATH may be another build without aiosmtpd.
"""
import argparse
import base64
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        if isinstance(raw, str):
            raw = raw.encode("utf-8")
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain", "html"))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": session.auth_data.login.decode("utf-8") if isinstance(session.auth_data, LoginPassword) else "",
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "subject": str(msg["subject"]),
            "date": str(msg["date"]),
            "body_type": body.get_content_type() if body else "",
            "body": body.get_content() if body else "",
            "attachments": [
                {
                    "filename": part.get_filename() or "",
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
                }
                for part in msg.iter_attachments()
            ],
            "raw": raw.decode("latin-1"),
        }
        self.count += 1
        path = os.path.join(self.out, "%d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.rename(path + ".tmp", path)   # readers never see half a file
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--cert", default="", help="offer STARTTLS with this certificate and insist on it")
    parser.add_argument("--key", default="")
    args = parser.parse_args()
    # Refused logins and handshakes are what some tests are about; the test reports the outcome.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    kwargs = {}
    if args.user:
        kwargs.update(authenticator=authenticator, auth_require_tls=False)
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(tls_context=context, require_starttls=True)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Recorder(args.out), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
