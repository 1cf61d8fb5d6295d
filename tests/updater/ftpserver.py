"""Loopback FTP server for the updater tests.

Usage: ftpserver.py ROOT [BYTES_PER_SECOND]
Serves ROOT read-only to the updater's fixed account on an ephemeral port of 127.0.0.1,
prints that port on the first line of stdout and serves until killed.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    authorizer.add_user("ftpacct", "Jb4nqTe8wYx", root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    if len(sys.argv) > 2:
        dtp = ThrottledDTPHandler
        dtp.write_limit = int(sys.argv[2])
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
