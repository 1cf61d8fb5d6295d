"""Loopback FTP server for the updater tests.

Usage: ftpserver.py ROOT [--rate BYTES_PER_SECOND] [--cut-after BYTES] [--endless]
                        [--only NAME]
Serves ROOT read-only to the updater's fixed account on an ephemeral port of 127.0.0.1,
prints that port on the first line of stdout and serves until killed.

--rate sends each download in small steady pieces at that many bytes per second;
--cut-after closes a download's data connection once that many bytes have gone, as a line
that drops would; --endless answers the size query with 1 TiB and sends the file again and
again without end, as a hostile server would; --only applies them to the file of that name
alone.
"""
import argparse
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

# Pieces per second of a throttled download: small enough for a steady trickle.
PIECES_PER_SECOND = 10
# The size an endless file claims.
ENDLESS_SIZE = 1 << 40


class EndlessFile:
    """A file that starts again from its beginning whenever it ends."""

    def __init__(self, file):
        self._file = file
        self.name = file.name

    @property
    def closed(self):
        return self._file.closed

    def read(self, size):
        data = self._file.read(size)
        if not data:
            self._file.seek(0)
            data = self._file.read(size) or b"\0" * size
        return data

    def close(self):
        self._file.close()


class EndlessFS(AbstractedFS):
    endless = False
    only = None

    def _is_endless(self, path):
        return self.endless and (self.only is None or os.path.basename(path) == self.only)

    def getsize(self, path):
        return ENDLESS_SIZE if self._is_endless(path) else super().getsize(path)

    def open(self, filename, mode):
        file = super().open(filename, mode)
        return EndlessFile(file) if self._is_endless(filename) else file


class ShapedDTPHandler(DTPHandler):
    rate = 0
    cut_after = 0
    only = None

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self._resume = None

    def use_sendfile(self):
        return False

    def _shaped(self):
        if self.only is None:
            return True
        return self.file_obj is not None and os.path.basename(self.file_obj.name) == self.only

    def send(self, data):
        if not self._shaped():
            return super().send(data)
        if self.cut_after:
            data = data[:max(0, self.cut_after - self.tot_bytes_sent)]
            if not data:
                # The rest of the file is still queued, so the client is told 426.
                self.handle_close()
                return 0
        if self.rate:
            data = data[:max(1, self.rate // PIECES_PER_SECOND)]
        sent = super().send(data)
        if self.rate and sent:
            self._pause(sent / self.rate)
        return sent

    def _pause(self, seconds):
        def resume():
            self._resume = None
            if not self._closed:
                self.add_channel(events=self.ioloop.WRITE)

        self.del_channel()
        self._resume = self.ioloop.call_later(seconds, resume, _errback=self.handle_error)

    def close(self):
        if self._resume is not None and not self._resume.cancelled:
            self._resume.cancel()
        super().close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--cut-after", type=int, default=0)
    parser.add_argument("--endless", action="store_true")
    parser.add_argument("--only")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user("ftpacct", "Jb4nqTe8wYx", args.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    ShapedDTPHandler.rate = args.rate
    ShapedDTPHandler.cut_after = args.cut_after
    ShapedDTPHandler.only = args.only
    handler.dtp_handler = ShapedDTPHandler
    EndlessFS.endless = args.endless
    EndlessFS.only = args.only
    handler.abstracted_fs = EndlessFS
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
