#!/usr/bin/python3
"""scripts/free-port on a machine with many open client connections: the port it prints must be one
the kernel does not lend to outgoing connections, and one a server can bind."""
import resource, socket, subprocess, sys, unittest

FREE_PORT = sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/free-port"
CONNECTIONS = 400


def ephemeral_range():
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low, high = (int(v) for v in f.read().split())
    return low, high


def check(port):
    return subprocess.run([FREE_PORT, "--check", str(port)]).returncode == 0


class FreePortTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        wanted = 2 * CONNECTIONS + 64
        if soft != resource.RLIM_INFINITY and soft < wanted:
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))
        cls.sockets = []
        cls.listener = cls.keep(socket.create_server(("127.0.0.1", 0), backlog=CONNECTIONS))
        cls.clients = [cls.keep(socket.create_connection(cls.listener.getsockname())) for _ in range(CONNECTIONS)]
        for _ in cls.clients:
            cls.keep(cls.listener.accept()[0])
        # Bound and never listening: a connect finds nothing there, the server's bind fails all the same.
        cls.bound = cls.keep(socket.socket())
        cls.bound.bind(("127.0.0.1", 0))

    @classmethod
    def tearDownClass(cls):
        for s in cls.sockets:
            s.close()

    @classmethod
    def keep(cls, s):
        cls.sockets.append(s)
        return s

    def held_ports(self):
        return {s.getsockname()[1] for s in self.sockets}

    def test_chosen_ports_are_outside_the_ephemeral_range_and_bindable(self):
        low, high = ephemeral_range()
        held = self.held_ports()
        for _ in range(20):
            out = subprocess.run([FREE_PORT], capture_output=True, text=True, check=True).stdout
            port = int(out)
            with self.subTest(port=port):
                self.assertTrue(1024 <= port <= 65535)
                self.assertFalse(low <= port <= high, f"{port} is in the ephemeral range {low}-{high}")
                self.assertNotIn(port, held)
                with socket.socket() as s:
                    s.bind(("127.0.0.1", port))

    def test_check_tells_a_held_port_from_a_free_one(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            released = probe.getsockname()[1]
        cases = [
            ("listening", self.listener.getsockname()[1], False),
            ("local end of a client connection", self.clients[CONNECTIONS // 2].getsockname()[1], False),
            ("bound, not listening", self.bound.getsockname()[1], False),
            ("released", released, True),
        ]
        for name, port, free in cases:
            with self.subTest(name):
                self.assertEqual(check(port), free)


if __name__ == "__main__":
    unittest.main()
