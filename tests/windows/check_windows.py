#!/usr/bin/env python3
"""The Windows build's checks under wine, started by scripts/test-windows
inside a private network namespace with a wine prefix and an X display.

Each check prints one line, "ok" or "FAILED" with the reason; the exit code
is the number of failures."""

import argparse
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import wave

failures = []


def report(name, ok, detail=""):
    print(("ok      " if ok else "FAILED  ") + name + (": " + detail if detail else ""), flush=True)
    if not ok:
        failures.append(name)


def win_path(path):
    """A Linux path as a Windows program names it (wine's Z: drive)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(program, args, env=None, timeout=180, cwd=None, unset=()):
    environment = dict(os.environ)
    environment.update(env or {})
    for name in unset:
        environment.pop(name, None)
    return subprocess.run(["wine", program] + args, capture_output=True, env=environment,
                          timeout=timeout, cwd=cwd)


def text(data):
    return data.decode("utf-8", "replace").replace("\r\n", "\n")


def linux(program, args, env=None, timeout=180):
    environment = dict(os.environ)
    environment.update(env or {})
    return subprocess.run([program] + args, capture_output=True, env=environment, timeout=timeout)


def firmware(path, program, config):
    header = b"NVF" + struct.pack("<HHII", 2, 5, len(program), len(config))
    with open(path, "wb") as f:
        f.write(header + program + config)


class Simulator:
    """norvane-exchange-sim (the Linux build) on loopback, driven over stdin."""

    def __init__(self, binary, arguments, launcher=()):
        self.process = subprocess.Popen(list(launcher) + [binary, "--discovery-port", "0"] + arguments,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.ports = {}
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            line = self.process.stdout.readline().strip()
            if not line:
                break
            words = line.split()
            if len(words) == 2 and words[1].isdigit():
                self.ports[words[0]] = int(words[1])
            if line == "ready":
                return
        raise RuntimeError("the simulator did not start")

    def query(self, line):
        self.process.stdin.write(line + "\n")
        lines = []
        while True:
            got = self.process.stdout.readline()
            if not got:
                return lines
            got = got.strip()
            if got == "ok " + line:
                return lines
            lines.append(got)

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(5)
        except Exception:
            self.process.kill()


def check_help(stage, cli_linux):
    cli = os.path.join(stage, "norvane-cli.exe")
    for language, env, marker in (("English", {"LANGUAGE": "en", "LC_ALL": "en_US.UTF-8"}, "Usage"),
                                  ("Polish", {"LANGUAGE": "pl", "LC_ALL": "pl_PL.UTF-8"}, "Użycie")):
        run = wine(cli, ["--help"], env)
        out = text(run.stdout)
        reference = text(linux(cli_linux, ["--help"], {"LANGUAGE": env["LANGUAGE"], "LC_ALL": "C"}).stdout)
        first = reference.splitlines()[0] if reference else ""
        report("norvane-cli --help in " + language, run.returncode == 0 and first in out,
               "exit %d, first line %r" % (run.returncode, out.splitlines()[0] if out else ""))


def check_info(stage, cli_linux, out):
    path = os.path.join(out, "fw.nvf")
    rng = random.Random(7)
    firmware(path, bytes(rng.randrange(256) for _ in range(24 * 300)), bytes(rng.randrange(256) for _ in range(5000)))
    run = wine(os.path.join(stage, "norvane-cli.exe"), ["info", win_path(path)], {"LANGUAGE": "en"})
    got = text(run.stdout).replace(win_path(path), "FILE")
    reference = text(linux(cli_linux, ["info", path], {"LANGUAGE": "en", "LC_ALL": "C"}).stdout).replace(path, "FILE")
    report("norvane-cli info", run.returncode == 0 and got == reference,
           "the same as on Linux" if got == reference else "differs:\n" + got + "\n--- Linux:\n" + reference)
    return path


def samples(path):
    with wave.open(path, "rb") as w:
        return (w.getframerate(), w.getsampwidth(), w.getnchannels()), w.readframes(w.getnframes())


def check_voice(stage, cli_linux, out):
    # Another letter case names the input itself on Windows: refused, and
    # so are the devices a name can mean there.
    source = os.path.join(out, "case.wav")
    subprocess.run(["sox", "-n", "-r", "8000", "-b", "16", source, "synth", "0.3", "sine", "440"], check=True)
    with open(source, "rb") as f:
        before = f.read()
    for target, says in ((win_path(os.path.join(out, "CASE.WAV")), "refusing to write"), ("NUL", "not a plain file")):
        run = wine(os.path.join(stage, "norvane-cli.exe"), ["voice", win_path(source), target], {"LANGUAGE": "en"})
        with open(source, "rb") as f:
            kept = f.read() == before
        report("norvane-cli voice refuses %s as the output of case.wav" % target.split("\\")[-1],
               run.returncode == 1 and says in text(run.stderr) and kept,
               "exit %d: %s" % (run.returncode, text(run.stderr).strip()[-300:]))

    mp3 = os.path.join(out, "tone.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", mp3, "synth", "2.5", "sine", "440", "sine", "660",
                    "gain", "-9"], check=True)
    made_linux = os.path.join(out, "voice-linux.wav")
    made_windows = os.path.join(out, "voice-windows.wav")
    linux(cli_linux, ["voice", mp3, made_linux, "--gain", "6"], {"LANGUAGE": "en", "LC_ALL": "C"})
    run = wine(os.path.join(stage, "norvane-cli.exe"),
               ["voice", win_path(mp3), win_path(made_windows), "--gain", "6"], {"LANGUAGE": "en"})
    if run.returncode != 0 or not os.path.exists(made_windows):
        report("norvane-cli voice MP3 to WAV", False, text(run.stderr).strip())
        return
    (fmt, data) = samples(made_windows)
    (fmt_linux, data_linux) = samples(made_linux)
    differences = [abs(a - b) for a, b in zip(data, data_linux)]
    same = sum(1 for d in differences if d == 0)
    ok = fmt == (8000, 1, 1) and fmt == fmt_linux and len(data) == len(data_linux) and max(differences + [0]) <= 1
    report("norvane-cli voice MP3 to 8 kHz 8-bit mono WAV", ok,
           "%d Hz, %d byte(s), %d channel(s), %d samples, %d identical to the Linux build's, largest difference %d"
           % (fmt[0], fmt[1], fmt[2], len(data), same, max(differences + [0])))


def check_voice_unicode_names(stage, cli_linux, out):
    """SoX gets the file names through the ANSI code page unless its manifest
    makes that UTF-8: names with letters outside every Western code page."""
    folder = os.path.join(out, "głosy żółw")
    os.makedirs(folder, exist_ok=True)
    mp3 = os.path.join(folder, "zapowiedź łódź.mp3")
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", mp3, "synth", "1", "sine", "500", "gain", "-9"], check=True)
    made = os.path.join(folder, "wynik ęą.wav")
    reference = os.path.join(out, "voice-unicode-linux.wav")
    linux(cli_linux, ["voice", mp3, reference], {"LANGUAGE": "en", "LC_ALL": "C"})
    run = wine(os.path.join(stage, "norvane-cli.exe"), ["voice", win_path(mp3), win_path(made)], {"LANGUAGE": "en"})
    same = os.path.exists(made) and os.path.exists(reference) and samples(made) == samples(reference)
    report("norvane-cli voice with Polish letters in the names (SoX's UTF-8 code page)", run.returncode == 0 and same,
           "exit %d, %s%s" % (run.returncode, "the same as the Linux build's" if same else "output DIFFERS or missing",
                              "" if run.returncode == 0 else ": " + text(run.stderr).strip()[-400:]))


def check_manifests(stage):
    """Every program says how Windows should treat it; SoX in a file beside it."""
    wanted = [b"<longPathAware", b">UTF-8</activeCodePage>", b"PerMonitorV2", b'level="asInvoker"']
    missing = []
    for name in ("norvane-service.exe", "norvane-cli.exe", "norvane-ftp.exe", "sox.exe.manifest"):
        with open(os.path.join(stage, name), "rb") as f:
            data = f.read()
        missing += ["%s: %s" % (name, w.decode()) for w in wanted if w not in data]
    report("application manifests (long paths, UTF-8, per-monitor DPI, as invoker)", not missing, ", ".join(missing))


def check_replace(build, stage, out):
    """The replacing move against other programs holding the files."""
    scratch = os.path.join(out, "replace")
    os.makedirs(scratch, exist_ok=True)
    run = wine(os.path.join(build, "bin", "norvane-replace-check.exe"), [win_path(scratch)],
               {"WINEPATH": win_path(stage)})
    lines = text(run.stdout).strip().splitlines()
    for line in lines:
        print("        " + line, flush=True)
    report("the replacing move on Windows (%d cases)" % len(lines), run.returncode == 0 and len(lines) > 0,
           "" if run.returncode == 0 else "exit %d %s" % (run.returncode, text(run.stderr).strip()[-300:]))


def check_playback(build, stage, out, repo):
    """An 8000 Hz, 8-bit message through both players under wine, to a
    private test sound server (wine's PulseAudio driver): the output's
    monitor must hear the message, at its length and level."""
    if not shutil.which("parecord") or not shutil.which("sox"):
        report("playback of an 8 kHz message", False, "parecord or sox is not installed")
        return
    started = subprocess.run([os.path.join(repo, "scripts", "start-test-audio")], capture_output=True)
    if started.returncode != 0:
        report("playback of an 8 kHz message", False, "no test sound server: " + text(started.stderr).strip())
        return
    audio = {}
    for line in text(started.stdout).splitlines():
        if line.startswith("export "):
            key, _, value = line[len("export "):].partition("=")
            audio[key] = value.strip("'")
    try:
        message = os.path.join(out, "play-8k.wav")
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-b", "8", "-e", "unsigned-integer", message,
                        "synth", "0.4", "sine", "440", "vol", "0.5"], check=True)
        before = hashlib.sha256(open(message, "rb").read()).hexdigest()
        for face in ("player", "device"):
            raw = os.path.join(out, "play-%s.raw" % face)
            env = dict(os.environ)
            env.update(audio)
            recorder = subprocess.Popen(["parecord", "--raw", "--device=norvane_null.monitor", "--format=s16le",
                                         "--rate=44100", "--channels=1", "--latency-msec=20", raw], env=env)
            for _ in range(100):
                if os.path.exists(raw) and os.path.getsize(raw) > 0:
                    break
                time.sleep(0.05)
            run = wine(os.path.join(build, "bin", "norvane-play-check.exe"), [win_path(message), face],
                       dict(audio, WINEPATH=win_path(stage)), timeout=60)
            time.sleep(0.5)
            recorder.terminate()
            recorder.wait()
            data = open(raw, "rb").read()
            samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
            # Where the tone sounds: within 2 ms of a sample above 0.1.
            near = 88
            loud = bytearray(len(samples))
            for i, v in enumerate(samples):
                if abs(v) > 3277:
                    loud[max(0, i - near):i + near + 1] = b"\1" * len(loud[max(0, i - near):i + near + 1])
            total = sum(loud)
            seconds = max(0, total - 2 * near) / 44100.0
            peak = max((abs(v) for v in samples), default=0) / 32768.0
            detail = "%s; exit %d, %.3f s heard, peak %.2f" % (text(run.stdout).strip(), run.returncode, seconds, peak)
            report("an 8 kHz 8-bit message through the %s is heard whole" % ("sound player" if face == "player"
                                                                              else "wave device"),
                   run.returncode == 0 and abs(seconds - 0.4) < 0.015 and abs(peak - 0.5) < 0.03, detail)
        report("playing leaves the message as it was",
               hashlib.sha256(open(message, "rb").read()).hexdigest() == before)
    finally:
        subprocess.run([os.path.join(repo, "scripts", "start-test-audio"), "--stop", audio.get("NORVANE_TEST_AUDIO_DIR", "")],
                       capture_output=True)


def verify_signature(path, ca):
    arguments = ["osslsigncode", "verify", "-in", path]
    if ca:
        arguments[2:2] = ["-CAfile", ca]
    run = subprocess.run(arguments, capture_output=True, text=True)
    return run.returncode == 0 and "Signature verification: ok" in run.stdout


def check_signing(build, stage, ca):
    unsigned = []
    count = 0
    for folder, _, names in os.walk(stage):
        for name in names:
            if name.lower().endswith((".exe", ".dll")):
                count += 1
                if not verify_signature(os.path.join(folder, name), ca):
                    unsigned.append(os.path.relpath(os.path.join(folder, name), stage))
    setups = [os.path.join(build, f) for f in os.listdir(build) if f.endswith("-setup.exe")]
    unsigned += [os.path.basename(f) for f in setups if not verify_signature(f, ca)]
    report("signatures of %d programs and DLLs and the installer (osslsigncode verify)" % count,
           count > 0 and setups and not unsigned, "not signed: " + ", ".join(unsigned) if unsigned else "")


def check_update(stage, sim_binary, out, fw_path):
    with open(fw_path, "rb") as f:
        image = f.read()
    program_size, config_size = struct.unpack("<II", image[7:15])
    program, config = image[15:15 + program_size], image[15 + program_size:]
    record = os.path.join(out, "programmed.bin")
    sim = Simulator(sim_binary, ["--exchange", "CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2", "--loader-port", "0",
                                 "--restart-port", "0", "--ftp-port", "0", "--back-after", "100",
                                 "--program-size", str(program_size), "--record", record])
    try:
        settings = os.path.join(out, "norvane-service.INI")
        with open(settings, "w") as f:
            f.write("[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=%d\nAddress=127.0.0.1\nBootLoaderPort=%d\n"
                    "RestartPort=%d\n[Ftp]\nPort=%d\n"
                    % (sim.ports["discovery"], sim.ports["loader"], sim.ports["restart"], sim.ports["ftp"]))
        cli = os.path.join(stage, "norvane-cli.exe")
        env = {"LANGUAGE": "en"}

        sim.query("loader-on")
        run = wine(cli, ["--settings", win_path(settings), "program", win_path(fw_path)], env)
        sim.query("save")
        written = open(record, "rb").read() if os.path.exists(record) else b""
        report("norvane-cli program against the simulator", run.returncode == 0 and written == program,
               "exit %d, %d of %d bytes the same%s" % (run.returncode, len(written) if written == program else 0,
                                                        len(program),
                                                        "" if run.returncode == 0 else ": " + text(run.stderr)[-400:]))
        sim.query("loader-off")
        os.remove(record)

        run = wine(cli, ["--settings", win_path(settings), "update", win_path(fw_path), "--exchange", "CENTRALA 1"],
                   env, timeout=300)
        sim.query("save")
        written = open(record, "rb").read() if os.path.exists(record) else b""
        uploads = [line for line in sim.query("uploads") if line.startswith("upload ")]
        sha = hashlib.sha256(config).hexdigest()
        uploaded = any(line.split()[-1].lower() == sha and line.split()[-2] == str(len(config)) for line in uploads)
        report("norvane-cli update against the simulator (restart, program, run, find again, FTP)",
               run.returncode == 0 and written == program and uploaded,
               "exit %d, program %s, upload %s%s" % (run.returncode, "byte for byte" if written == program else "DIFFERS",
                                                    "byte for byte" if uploaded else "MISSING " + repr(uploads),
                                                    "" if run.returncode == 0 else ": " + text(run.stderr)[-600:]))
    finally:
        sim.stop()


class Networks:
    """Networks around the PC, which is the private namespace this script
    runs in: each network a namespace of its own held by a sleeping child,
    joined to the PC by a veth pair and reached with nsenter. Nothing here
    can reach a real network."""

    def __init__(self):
        self.holders = []
        self.links = []

    @staticmethod
    def ip(*args):
        subprocess.run(["ip"] + list(args), check=True)

    def inside(self, n):
        return ["nsenter", "-t", str(self.holders[n].pid), "-n", "--"]

    def add(self):
        holder = subprocess.Popen(["unshare", "-n", "sleep", "900"])
        mine = os.readlink("/proc/self/ns/net")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                if os.readlink("/proc/%d/ns/net" % holder.pid) != mine:
                    break
            except OSError:
                pass
            time.sleep(0.02)
        self.holders.append(holder)
        n = len(self.holders) - 1
        subprocess.run(self.inside(n) + ["ip", "link", "set", "lo", "up"], check=True)
        return n

    def link(self, here, here_address, n, there, there_addresses, there_mac=None):
        self.ip("link", "add", here, "type", "veth", "peer", "name", there, "netns", str(self.holders[n].pid))
        self.links.append(here)
        self.ip("addr", "add", here_address, "dev", here)
        self.ip("link", "set", here, "up")
        if there_mac:
            # The far end is the exchange itself: its frames carry the MAC
            # it reports, as a real exchange's do (the PC's ARP table is
            # checked against it before the restart).
            subprocess.run(self.inside(n) + ["ip", "link", "set", there, "address", there_mac], check=True)
        for address in there_addresses:
            subprocess.run(self.inside(n) + ["ip", "addr", "add", address, "dev", there], check=True)
        subprocess.run(self.inside(n) + ["ip", "link", "set", there, "up"], check=True)

    def close(self):
        for name in self.links:
            subprocess.run(["ip", "link", "del", name], stderr=subprocess.DEVNULL)
        for holder in self.holders:
            holder.kill()
            holder.wait()


def tx_packets(interface):
    """Packets the PC has sent out of `interface` (this namespace's count:
    /sys shows the namespace it was mounted in)."""
    with open("/proc/self/net/dev") as f:
        for line in f:
            name, _, counts = line.partition(":")
            if name.strip() == interface:
                return int(counts.split()[9])
    return -1


def check_default_path(stage, sim_binary, out, fw_path, laptop):
    """A whole update with the settings a real installation has (no
    addresses in them): broadcast discovery out of every network, the boot
    loader through its multicast group. The PC has the exchanges' LAN, and
    on a laptop also an office network holding the default route."""
    shape = "a laptop (the exchanges' LAN, and an office network with the default route)" if laptop \
        else "a PC with one network"
    name = "norvane-cli update with default settings on " + shape
    with open(fw_path, "rb") as f:
        image = f.read()
    program_size, config_size = struct.unpack("<II", image[7:15])
    program, config = image[15:15 + program_size], image[15 + program_size:]
    record = os.path.join(out, "default-path-%d.bin" % laptop)
    networks = Networks()
    sim = None
    try:
        lan = networks.add()
        networks.link("lan0", "10.77.0.1/24", lan, "ex0", ["10.77.0.2/24"], there_mac="00:1a:2b:3c:4d:01")
        # The simulated loader joins its group where the route leads.
        subprocess.run(networks.inside(lan) + ["ip", "route", "add", "default", "dev", "ex0"], check=True)
        if laptop:
            office = networks.add()
            networks.link("wlan0", "10.88.0.1/24", office, "ap0", ["10.88.0.254/24"])
            Networks.ip("route", "add", "default", "via", "10.88.0.254")
        sim = Simulator(sim_binary, ["--listen", "0.0.0.0", "--discovery-port", "30303",
                                     "--exchange", "CENTRALA 1,00:1A:2B:3C:4D:01,10.77.0.2",
                                     "--loader-address", "10.77.0.2", "--loader-port", "16388",
                                     "--group", "230.10.10.11", "--restart-port", "80", "--ftp-port", "21",
                                     "--back-after", "100", "--program-size", str(program_size), "--record", record],
                        launcher=networks.inside(lan))
        settings = os.path.join(out, "default-settings.INI")
        open(settings, "w").close()
        sent_before = {i: tx_packets(i) for i in networks.links}
        run = wine(os.path.join(stage, "norvane-cli.exe"),
                   ["--settings", win_path(settings), "-v", "update", win_path(fw_path), "--exchange", "CENTRALA 1"],
                   {"LANGUAGE": "en"}, timeout=300)
        sent = {i: tx_packets(i) - sent_before[i] for i in networks.links}
        sim.query("save")
        written = open(record, "rb").read() if os.path.exists(record) else b""
        uploads = [line for line in sim.query("uploads") if line.startswith("upload ")]
        stats = " ".join(sim.query("stats"))
        sha = hashlib.sha256(config).hexdigest()
        uploaded = any(line.split()[-1].lower() == sha and line.split()[-2] == str(len(config)) for line in uploads)
        err = text(run.stderr)
        # "discovery query: ethernet_2 (lan0) 10.77.0.1/24: sent"
        asked = [a for a in (["10.77.0.1/24", "10.88.0.1/24"] if laptop else ["10.77.0.1/24"])
                 if any(line.startswith("discovery query: ") and a + ": sent" in line for line in err.splitlines())]
        every = len(asked) == (2 if laptop else 1) and all(n > 0 for n in sent.values())
        report(name, run.returncode == 0 and written == program and uploaded and every,
               "exit %d, program %s, upload %s, discovery from %s, packets out %s, simulator %s%s"
               % (run.returncode, "byte for byte" if written == program else "DIFFERS",
                  "byte for byte" if uploaded else "MISSING " + repr(uploads), ", ".join(asked) or "NOWHERE",
                  sent, stats, "" if run.returncode == 0 and every else ":\n" + err[-1500:]))
    finally:
        if sim is not None:
            sim.stop()
        networks.close()


def check_pace(stage, sim_binary, out, repo):
    """A benchmark, not a pass mark: the tool's programming pace under wine
    against a plain Winsock stop-and-wait client (bench/windows) under the
    same wine in the same run, both into the simulator's loader on
    loopback."""
    chunks = 2400
    rng = random.Random(11)
    program = bytes(rng.randrange(256) for _ in range(24 * chunks))
    fw_path = os.path.join(out, "pace.nvf")
    firmware(fw_path, program, b"CONFIG")
    plain = os.path.join(out, "plain_loader_client.exe")
    built = subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-O2", "-std=c11",
                            os.path.join(repo, "bench", "windows", "plain_loader_client.c"), "-o", plain, "-lws2_32"],
                           capture_output=True)
    if built.returncode != 0:
        report("programming pace under wine", False, "the plain client did not build: " + text(built.stderr)[-300:])
        return

    def loader():
        sim = Simulator(sim_binary, ["--exchange", "CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2", "--loader-port", "0",
                                     "--restart-port", "0", "--ftp-port", "0", "--program-size", str(len(program))])
        sim.query("loader-on")
        return sim

    sim = loader()
    try:
        run = wine(plain, ["127.0.0.1", str(sim.ports["loader"]), str(chunks)])
        words = text(run.stdout).split()
        plain_seconds = float(words[1]) if run.returncode == 0 and len(words) == 2 else None
    finally:
        sim.stop()
    def tool(unset):
        sim = loader()
        try:
            settings = os.path.join(out, "pace.INI")
            with open(settings, "w") as f:
                f.write("[Net]\nDiscoveryAddress=127.0.0.1\nAddress=127.0.0.1\nBootLoaderPort=%d\n"
                        % sim.ports["loader"])
            run = wine(os.path.join(stage, "norvane-cli.exe"),
                       ["--settings", win_path(settings), "program", win_path(fw_path)],
                       {"LANGUAGE": "en"}, timeout=600, unset=unset)
            # "Programmed 57600 bytes in 4.2 s (0 re-sent) ..."
            found = [line.split() for line in text(run.stdout).splitlines() if line.startswith("Programmed ")]
            return float(found[0][4]) if run.returncode == 0 and found else None
        finally:
            sim.stop()

    # The command-line tool on Windows waits for messages with no display
    # behind them. Under wine with an X display every such wait also asks
    # the X server (wine's X11 driver), which the plain client, waiting in
    # recv, never does: that share is wine's alone and is shown apart.
    tool_seconds = tool(("DISPLAY",))
    x_seconds = tool(()) if os.environ.get("DISPLAY") else None
    if plain_seconds is None or tool_seconds is None:
        report("programming pace under wine", False, "plain client %s, tool %s" % (plain_seconds, tool_seconds))
        return
    ratio = plain_seconds / max(tool_seconds, 0.05)
    report("programming pace under wine (%d chunks)" % chunks, True,
           "the tool %.1f s (%.0f us a chunk), a plain Winsock client %.2f s (%.0f us a round trip): "
           "the tool's pace is %.2f of the plain client's%s%s"
           % (tool_seconds, 1e6 * tool_seconds / chunks, plain_seconds, 1e6 * plain_seconds / chunks, ratio,
              "" if ratio >= 0.5 else "; TARGET MISSED (0.5)",
              "" if x_seconds is None else
              "; with wine's X11 driver behind the message waits (DISPLAY set) the tool takes %.1f s "
              "(%.0f us a chunk)" % (x_seconds, 1e6 * x_seconds / chunks)))


def check_screenshots(build, stage, linux_bin, out):
    """The real window under wine, with Windows' own platform plugin on the X
    display, through every tab and page, against the Linux simulator (wine cannot read a Linux program's output,
    so the simulator is started here and its ports handed over)."""
    folder = os.path.join(out, "screenshots-run")
    shutil.copytree(stage, folder)
    shutil.copy(os.path.join(build, "bin", "norvane-screenshots.exe"), folder)
    pictures = os.path.join(out, "screenshots")
    sim = Simulator(os.path.join(linux_bin, "norvane-exchange-sim"),
                    ["--loader-port", "0", "--restart-port", "0", "--ftp-port", "0", "--back-after", "300",
                     "--program-size", str(24 * 2000), "--exchange", "CENTRALA BIURO,00:1A:2B:3C:4D:01,127.0.0.2",
                     "--exchange", "CENTRALA HALA,00:1A:2B:3C:4D:02,127.0.0.3",
                     "--exchange", "MAGAZYN,00:1A:2B:3C:4D:03,127.0.0.4"])
    try:
        env = {"LANGUAGE": "pl", "LC_ALL": "pl_PL.UTF-8",
               "NORVANE_SIM_PORTS": ",".join("%s=%d" % (k, sim.ports[k])
                                             for k in ("discovery", "loader", "restart", "ftp"))}
        run = wine(os.path.join(folder, "norvane-screenshots.exe"), ["-platform", "windows", win_path(pictures)],
                   env, timeout=400)
    finally:
        sim.stop()
    made = sorted(os.listdir(pictures)) if os.path.isdir(pictures) else []
    report("the window's pages under wine (Windows platform plugin)", run.returncode == 0 and len(made) >= 10,
           "%d pictures in %s%s" % (len(made), pictures,
                                    "" if run.returncode == 0 else ": " + text(run.stderr)[-600:]))


def check_window_on_display(stage, out, dpi=96):
    """The window with Windows' own platform plugin on the X display, at
    Windows' scaling of `dpi` (96 is 100 %)."""
    subprocess.run(["wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], capture_output=True)
    subprocess.run(["wineserver", "-k"])
    process = subprocess.Popen(["wine", os.path.join(stage, "norvane-service.exe")], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    shown = False
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not shown:
        time.sleep(1)
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        shown = "Norvane" in tree or "norvane" in tree.lower()
    picture = os.path.join(out, "window-on-display.png" if dpi == 96 else "window-on-display-%d-dpi.png" % dpi)
    if shown:
        time.sleep(3)
        xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
        pnm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True).stdout
        with open(picture, "wb") as f:
            f.write(subprocess.run(["pnmtopng"], input=pnm, capture_output=True).stdout)
    report("the window opens on the display (Windows platform plugin, %d %%)" % (dpi * 100 // 96), shown,
           picture if os.path.exists(picture) else "")
    process.kill()
    subprocess.run(["wineserver", "-k"])


def old_installer(build, stage, out):
    """An earlier version's installer: the command-line tool and a DLL the
    current version no longer has."""
    folder = os.path.join(out, "old-version")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "old-only.dll"), "wb") as f:
        f.write(b"MZ left by the earlier version")
    files = os.path.join(folder, "files.nsh")
    with open(files, "w") as f:
        f.write('!macro InstallFiles\n  SetOutPath "$INSTDIR"\n  File "%s"\n  File "%s"\n!macroend\n'
                '!macro UninstallFiles\n  Delete "$INSTDIR\\norvane-cli.exe"\n  Delete "$INSTDIR\\old-only.dll"\n'
                '!macroend\n' % (os.path.join(stage, "norvane-cli.exe"), os.path.join(folder, "old-only.dll")))
    setup = os.path.join(folder, "norvane-service-1.0-setup.exe")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "windows",
                          "norvane-service.nsi")
    subprocess.run(["makensis", "-V1", "-DVERSION=1.0", "-DFILES=" + files, "-DOUTFILE=" + setup,
                    '-XSetCompressor /FINAL zlib', script], check=True)
    return setup


def netsh_calls(log):
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def firewall_order_faults(calls, folder):
    """Each program's rules are deleted (all of them, by program) before its
    rule is added, and only Windows' own netsh is run."""
    faults = [c for c in calls if not c.lower().startswith('"c:\\windows\\system32\\netsh.exe"')]
    for program in ("norvane-service.exe", "norvane-cli.exe", "norvane-ftp.exe"):
        path = 'program="%s\\%s"' % (folder, program)
        deletes = [i for i, c in enumerate(calls) if " delete rule name=all " in c and path in c]
        adds = [i for i, c in enumerate(calls) if " add rule " in c and path in c]
        if not deletes or len(adds) != 1 or max(deletes) > adds[0]:
            faults.append("%s: deletes at %s, adds at %s" % (program, deletes, adds))
    return faults


def check_installer(build, stage, out, fw_path, ca):
    setups = [f for f in os.listdir(build) if f.endswith("-setup.exe")]
    if not setups:
        report("the installer", False, "no installer in " + build)
        return
    setup = os.path.join(build, setups[0])
    prefix = os.environ["WINEPREFIX"]
    target = os.path.join(prefix, "drive_c", "Norvane")
    installed = os.path.join(target, "norvane-cli.exe")
    menu = os.path.join(prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                        "Norvane Service.lnk")
    # netsh answering as Windows' does, and writing down what it was asked.
    netsh = os.path.join(prefix, "drive_c", "windows", "system32", "netsh.exe")
    shutil.copy(netsh, netsh + ".wine")
    shutil.copy(os.path.join(build, "bin", "norvane-fake-netsh.exe"), netsh)
    log = os.path.join(out, "netsh.log")
    # system32 holds wine's own netsh, which wine prefers unless told.
    env = {"NORVANE_FAKE_NETSH_LOG": win_path(log),
           "WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "") + ";netsh.exe=n"}

    def install(program, extra=None):
        if os.path.exists(log):
            os.remove(log)
        run = wine(program, ["/S", "/D=C:\\Norvane"], dict(env, **(extra or {})), timeout=300)
        subprocess.run(["wineserver", "-w"])
        return run.returncode

    # An earlier version first, with the technician's own settings beside it.
    code = install(old_installer(build, stage, out))
    own = os.path.join(target, "norvane-service.INI")
    with open(own, "w") as f:
        f.write("[Net]\nDiscoveryAddress=127.0.0.1\n")
    report("an earlier version installed", code == 0 and os.path.exists(os.path.join(target, "old-only.dll")),
           "exit %d" % code)

    code = install(setup)
    calls = netsh_calls(log)
    left_over = os.path.exists(os.path.join(target, "old-only.dll"))
    report("the installer over an earlier version, silently (/S)",
           code == 0 and os.path.exists(installed) and os.path.exists(menu) and not left_over
           and os.path.exists(own),
           "exit %d, programs %s, Start menu %s, the earlier version's DLL %s, own settings %s"
           % (code, "there" if os.path.exists(installed) else "MISSING", "there" if os.path.exists(menu) else "MISSING",
              "LEFT" if left_over else "gone", "kept" if os.path.exists(own) else "LOST"))
    faults = firewall_order_faults(calls, "C:\\Norvane")
    report("the installer deletes its programs' firewall rules before adding them (%d netsh calls)" % len(calls),
           not faults, "; ".join(faults))
    if not os.path.exists(installed):
        return
    run = wine("C:\\Norvane\\norvane-cli.exe", ["info", win_path(fw_path)], {"LANGUAGE": "en"})
    report("the installed norvane-cli", run.returncode == 0 and "SHA-256" in text(run.stdout),
           text(run.stdout).strip().splitlines()[-1] if run.stdout else text(run.stderr)[-300:])
    uninstaller = os.path.join(target, "uninstall.exe")
    report("the uninstaller is signed", verify_signature(uninstaller, ca))

    # The tool running from the folder: the installer does nothing.
    running = subprocess.Popen(["wine", "C:\\Norvane\\norvane-cli.exe", "--settings", win_path(own), "discover",
                                "--wait", "120000"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        before = os.stat(installed).st_mtime_ns
        code = install(setup) if running.poll() is None else -1
        report("the installer refuses while the tool runs",
               code == 2 and os.stat(installed).st_mtime_ns == before and not netsh_calls(log),
               "exit %d, %d netsh calls" % (code, len(netsh_calls(log))))
    finally:
        running.kill()
        subprocess.run(["wineserver", "-k"])

    # netsh refusing the rules: said, and the exit code says it.
    code = install(setup, {"NORVANE_FAKE_NETSH_REFUSE": "1"})
    report("the installer reports rules netsh refused (exit code 3)", code == 3 and os.path.exists(installed),
           "exit %d" % code)

    # The technician's own settings beside the programs outlive the uninstall.
    if os.path.exists(log):
        os.remove(log)
    run = wine("C:\\Norvane\\uninstall.exe", ["/S"], env, timeout=300)
    subprocess.run(["wineserver", "-w"])
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and os.path.exists(installed):
        time.sleep(1)
    left = sorted(os.listdir(target)) if os.path.isdir(target) else []
    deleted = [c for c in netsh_calls(log) if " delete rule name=all " in c]
    report("the uninstaller removes what it installed, and only that, and its programs' firewall rules",
           left == ["norvane-service.INI"] and not os.path.exists(menu) and len(deleted) == 3,
           "left: %s, %d rule deletions by program" % (left, len(deleted)))
    shutil.move(netsh + ".wine", netsh)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sign-ca", default="")
    parser.add_argument("--only", action="append", default=[])
    a = parser.parse_args()
    linux_bin = os.path.join(a.linux, "bin")
    cli_linux = os.path.join(linux_bin, "norvane-cli")
    only = set(a.only)

    def wanted(name):
        return not only or name in only

    fw = None
    if wanted("help"):
        check_help(a.stage, cli_linux)
    if wanted("info") or wanted("update") or wanted("installer"):
        fw = check_info(a.stage, cli_linux, a.out)
    if wanted("voice"):
        check_voice(a.stage, cli_linux, a.out)
        check_voice_unicode_names(a.stage, cli_linux, a.out)
        check_manifests(a.stage)
        check_playback(a.build, a.stage, a.out,
                       os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)))
    if wanted("replace"):
        check_replace(a.build, a.stage, a.out)
    if wanted("signing"):
        check_signing(a.build, a.stage, a.sign_ca)
    if wanted("update"):
        check_update(a.stage, os.path.join(linux_bin, "norvane-exchange-sim"), a.out, fw)
    if wanted("default-path"):
        fw = fw or check_info(a.stage, cli_linux, a.out)
        check_default_path(a.stage, os.path.join(linux_bin, "norvane-exchange-sim"), a.out, fw, laptop=False)
        check_default_path(a.stage, os.path.join(linux_bin, "norvane-exchange-sim"), a.out, fw, laptop=True)
    if wanted("pace"):
        repo = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
        check_pace(a.stage, os.path.join(linux_bin, "norvane-exchange-sim"), a.out, repo)
    if wanted("screenshots"):
        check_screenshots(a.build, a.stage, linux_bin, a.out)
    if wanted("window"):
        for dpi in (96, 120, 144):
            check_window_on_display(a.stage, a.out, dpi)
    if wanted("installer"):
        check_installer(a.build, a.stage, a.out, fw, a.sign_ca)
    print("%d check(s) failed: %s" % (len(failures), ", ".join(failures)) if failures else "All Windows checks passed.")
    return min(len(failures), 100)


if __name__ == "__main__":
    sys.exit(main())
