"""Writes the game's music into assets/audio/: every track synthesised with sox from the note
lists below. Run: python3 make_music.py (needs sox with its Ogg Vorbis format: the Debian packages
sox and libsox-fmt-all). The .ogg files are committed; nothing in the build runs this.

A track is a few voices of notes over a chord progression. Each voice is rendered note by note,
the voices are mixed, and the mix is played twice through the reverb and cut to its second copy:
the reverb tail of the last bar then rings into the first, so the track loops without a seam.
"""

import os
import shutil
import subprocess
import sys
import tempfile

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, ".."))

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'A4' → 69, 'C#5' → 73, 'Bb3' → 58."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_NAMES[letter] + shift


def hz(name):
    return 440.0 * 2 ** ((midi(name) - 69) / 12)


def sox(*args):
    subprocess.run(["sox", *map(str, args)], check=True)


class Voice:
    """One line of notes, each (beat length, note name or None for a rest)."""

    def __init__(self, wave, volume, attack, release, effects=()):
        self.wave, self.volume, self.attack, self.release = wave, volume, attack, release
        self.effects = list(effects)
        self.notes = []

    def add(self, beats, *names):
        self.notes.append((beats, names))
        return self

    def render(self, folder, stem, beat_seconds):
        parts = []
        for i, (beats, names) in enumerate(self.notes):
            seconds = beats * beat_seconds
            path = os.path.join(folder, f"{stem}-{i:04d}.wav")
            if not names or names[0] is None:
                sox("-n", "-r", RATE, "-c", 1, path, "trim", 0, f"{seconds:.5f}")
            else:
                synth = ["synth", f"{seconds:.5f}"]
                for name in names:
                    synth += [self.wave, f"{hz(name):.3f}"]
                release = min(self.release, seconds * 0.9)
                sox("-r", RATE, "-c", len(names), "-n", path, *synth, "remix", "-",
                    "fade", "q" if self.attack < 0.05 else "h", f"{self.attack:.3f}",
                    f"{seconds:.5f}", f"{release:.3f}", "vol", self.volume / max(1, len(names)))
            parts.append(path)
        out = os.path.join(folder, f"{stem}.wav")
        # Concatenate in groups: a voice may have more notes than sox opens at once.
        chunks = []
        for start in range(0, len(parts), 200):
            chunk = os.path.join(folder, f"{stem}-chunk{start}.wav")
            sox(*parts[start:start + 200], chunk)
            chunks.append(chunk)
        sox(*chunks, out, *self.effects)
        return out


def track(name, bpm, voices, reverb=50, quality=0):
    beat = 60.0 / bpm
    folder = tempfile.mkdtemp(prefix="tb-music-")
    try:
        rendered = [v.render(folder, f"v{i}", beat) for i, v in enumerate(voices)]
        lengths = [sum(b for b, _ in v.notes) for v in voices]
        assert len(set(lengths)) == 1, f"{name}: voices differ in length {lengths}"
        seconds = lengths[0] * beat
        mix = os.path.join(folder, "mix.wav")
        sox("-m", *rendered, mix) if len(rendered) > 1 else shutil.copy(rendered[0], mix)
        twice = os.path.join(folder, "twice.wav")
        sox(mix, mix, twice)
        wet = os.path.join(folder, "wet.wav")
        sox(twice, "-c", 2, wet, "remix", "1", "1", "reverb", reverb, 50, 90, 100, 8, "0",
            "trim", f"{seconds:.5f}", "lowpass", 6500, "gain", "-n", "-3")
        target = os.path.join(OUT, f"{name}.ogg")
        sox(wet, "-C", quality, target)
        print(f"{target}: {seconds:.1f} s, {os.path.getsize(target) // 1024} KB")
    finally:
        shutil.rmtree(folder)


def arpeggio(voice, chords, pattern, step):
    """Each chord (a list of note names) for len(pattern) * step beats, its notes in pattern order."""
    for chord in chords:
        for index in pattern:
            voice.add(step, chord[index] if index is not None else None)
    return voice


def held(voice, chords, beats):
    for chord in chords:
        voice.add(beats, *chord)
    return voice


def melody(voice, notes):
    for beats, name in notes:
        voice.add(beats, name)
    return voice


def menu_theme():
    # C – Am – F – G, twice, a music-box tune over a harp and a soft organ pad.
    chords = [["C3", "E3", "G3", "C4"], ["A2", "E3", "A3", "C4"], ["F2", "C3", "F3", "A3"], ["G2", "D3", "G3", "B3"]] * 2
    harp = arpeggio(Voice("pluck", 0.55, 0.005, 0.4), chords, [0, 1, 2, 3, 2, 1, 2, 3], 0.5)
    pad = held(Voice("triangle", 0.22, 0.6, 1.2, ["lowpass", 1400, "tremolo", 4, 20]),
               [c[1:] for c in chords], 4)
    bass = held(Voice("sine", 0.5, 0.05, 0.8), [[c[0]] for c in chords], 4)
    tune = melody(Voice("sine", 0.32, 0.01, 0.9, ["overdrive", 3, "lowpass", 3000]), [
        (1.5, "E5"), (0.5, "D5"), (2, "C5"), (1.5, "C5"), (0.5, "B4"), (2, "A4"),
        (1, "A4"), (1, "C5"), (2, "F5"), (1, "D5"), (1, "B4"), (2, "G4"),
        (1.5, "E5"), (0.5, "F5"), (2, "G5"), (1, "E5"), (1, "C5"), (2, "A4"),
        (1, "F4"), (1, "A4"), (2, "C5"), (3, "B4"), (1, None)])
    track("menu-theme", 84, [harp, pad, bass, tune])


def night_archive_stacks():
    # A minor, slow: a music box among the shelves, a low drone, a few bell notes.
    chords = [["A2", "E3", "A3", "C4", "E4"], ["F2", "C3", "F3", "A3", "C4"],
              ["C3", "G3", "C4", "E4", "G4"], ["E2", "B2", "E3", "G#3", "B3"]] * 2
    box = arpeggio(Voice("pluck", 0.5, 0.005, 0.5, ["highpass", 300]), chords,
                   [2, 3, 4, 3, 1, 3, 4, None], 0.5)
    drone = held(Voice("sawtooth", 0.12, 1.2, 1.5, ["lowpass", 500, "tremolo", 0.5, 30]),
                 [c[:2] for c in chords], 4)
    bell = melody(Voice("sine", 0.28, 0.005, 2.5), [
        (4, "E5"), (4, "C5"), (4, "G5"), (2, "B4"), (2, "G#4"),
        (4, "A4"), (4, "C5"), (2, "E5"), (2, "D5"), (4, "B4")])
    track("night-archive-stacks", 70, [box, drone, bell], reverb=70)


def night_archive_clocktower():
    # D minor, driving: the clock's tick on every beat, an ostinato, a restless line.
    chords = [["D2", "A2", "D3", "F3"], ["Bb1", "F2", "Bb2", "D3"], ["G1", "D2", "G2", "Bb2"], ["A1", "E2", "A2", "C#3"]] * 2
    ostinato = arpeggio(Voice("sawtooth", 0.28, 0.005, 0.15, ["lowpass", 900]), chords,
                        [0, 2, 1, 2, 0, 2, 1, 3], 0.5)
    tick = Voice("square", 0.16, 0.001, 0.03, ["highpass", 2500])
    for _ in range(len(chords) * 4):
        tick.add(0.125, "C7").add(0.875, None)
    pad = held(Voice("triangle", 0.22, 0.4, 1.0, ["lowpass", 1600]), [c[2:] for c in chords], 4)
    line = melody(Voice("triangle", 0.3, 0.02, 0.3), [
        (1, "A4"), (1, "D5"), (1.5, "F5"), (0.5, "E5"), (2, "D5"), (1, "F5"), (1, "E5"),
        (1, "D5"), (1, "Bb4"), (2, "G4"), (1, "A4"), (1, "C#5"), (2, "E5"),
        (1, "A4"), (1, "D5"), (1.5, "F5"), (0.5, "G5"), (2, "A5"), (1, "G5"), (1, "F5"),
        (1, "D5"), (1, "Bb4"), (2, "D5"), (1, "C#5"), (1, "E5"), (2, "A4")])
    track("night-archive-clocktower", 104, [ostinato, tick, pad, line], reverb=35)


def night_archive_dawn():
    # F major, unhurried: morning light after the long night.
    chords = [["F2", "C3", "F3", "A3"], ["C2", "G2", "C3", "E3"], ["D2", "A2", "D3", "F3"], ["Bb1", "F2", "Bb2", "D3"],
              ["F2", "C3", "F3", "A3"], ["G2", "D3", "G3", "Bb3"], ["Bb1", "F2", "Bb2", "D3"], ["C2", "G2", "C3", "E3"]]
    harp = arpeggio(Voice("pluck", 0.5, 0.005, 0.6), chords, [0, 1, 2, 3, 2, 3, 2, 1], 0.5)
    strings = held(Voice("sawtooth", 0.13, 0.8, 1.2, ["lowpass", 1100, "tremolo", 5, 10]),
                   [c[2:] for c in chords], 4)
    flute = melody(Voice("sine", 0.34, 0.08, 0.5, ["tremolo", 5.5, 15]), [
        (2, "C5"), (1, "A4"), (1, "C5"), (3, "G4"), (1, "E4"), (2, "F4"), (1, "A4"), (1, "D5"),
        (4, "D5"), (2, "C5"), (1, "F5"), (1, "E5"), (2, "D5"), (2, "Bb4"), (2, "D5"), (1, "C5"),
        (1, "Bb4"), (4, "G4")])
    track("night-archive-dawn", 76, [harp, strings, flute], reverb=60)


def summer_seaside():
    # G major, bright: a ukulele strum, a bouncing bass, a whistled tune, waves of shaker.
    chords = [["G3", "B3", "D4", "G4"], ["E3", "G3", "B3", "E4"], ["C3", "E3", "G3", "C4"], ["D3", "F#3", "A3", "D4"]] * 2
    uke = Voice("pluck", 0.5, 0.003, 0.2)
    for chord in chords:
        for beats in (0.75, 0.75, 0.5, 0.5, 0.75, 0.75):
            uke.add(beats, *chord)
    bass = Voice("triangle", 0.5, 0.01, 0.2, ["lowpass", 700])
    for root, fifth in [("G2", "D3"), ("E2", "B2"), ("C2", "G2"), ("D2", "A2")] * 2:
        bass.add(1, root).add(0.5, None).add(0.5, root).add(1, fifth).add(1, root)
    shaker = Voice("whitenoise", 0.07, 0.005, 0.05, ["highpass", 6000])
    for _ in range(len(chords) * 8):
        shaker.add(0.25, "C4").add(0.25, None)
    whistle = melody(Voice("sine", 0.3, 0.02, 0.2, ["tremolo", 6, 12]), [
        (1, "B4"), (1, "D5"), (1, "G5"), (1, "F#5"), (1.5, "E5"), (0.5, "D5"), (2, "B4"),
        (1, "C5"), (1, "E5"), (1, "G5"), (1, "E5"), (2, "D5"), (2, None),
        (1, "B4"), (1, "D5"), (1, "G5"), (1, "A5"), (1.5, "G5"), (0.5, "E5"), (2, "B4"),
        (1, "C5"), (1, "B4"), (1, "A4"), (1, "F#4"), (3, "G4"), (1, None)])
    track("summer-seaside", 112, [uke, bass, shaker, whistle], reverb=25)


def summer_evening():
    # D major, slow: lanterns over the bay, a piano-like harp and a warm pad.
    chords = [["D3", "A3", "D4", "F#4"], ["B2", "F#3", "B3", "D4"], ["G2", "D3", "G3", "B3"], ["A2", "E3", "A3", "C#4"]] * 2
    harp = arpeggio(Voice("pluck", 0.48, 0.004, 0.7), chords, [0, 2, 3, 1, 2, 3, 2, 1], 0.5)
    pad = held(Voice("triangle", 0.2, 1.0, 1.4, ["lowpass", 1200, "tremolo", 3, 15]),
               [c[1:] for c in chords], 4)
    tune = melody(Voice("sine", 0.3, 0.04, 0.8), [
        (3, "F#5"), (1, "E5"), (2, "D5"), (2, "B4"), (3, "D5"), (1, "C#5"), (4, "A4"),
        (3, "F#5"), (1, "G5"), (2, "A5"), (2, "F#5"), (2, "E5"), (2, "C#5"), (4, "D5")])
    track("summer-evening", 72, [harp, pad, tune], reverb=65)


TRACKS = {f.__name__.replace("_", "-"): f for f in (
    menu_theme, night_archive_stacks, night_archive_clocktower, night_archive_dawn, summer_seaside,
    summer_evening)}

if __name__ == "__main__":
    if shutil.which("sox") is None:
        sys.exit("make_music.py needs sox: apt-get install -y sox libsox-fmt-all")
    for name in sys.argv[1:] or TRACKS:
        TRACKS[name]()
