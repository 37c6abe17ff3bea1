#!/usr/bin/env python3
"""Adds a MIDI region of notes to a MIDI track of a saved Ardour 7 session.

    add_midi_region.py SESSION_DIR SESSION_NAME TRACK NOTE@BEAT [NOTE@BEAT ...]

Each NOTE@BEAT strikes MIDI note NOTE at quarter-note BEAT from the start of
the session (for example 36@2 or 38@4.125). The notes are written as a
Standard MIDI File into the session's interchange folder; the file becomes a
source of the session and one region on the track's playlist, starting at 0.
Run it while Ardour has the session closed.
"""
import argparse
import os
import struct
import xml.etree.ElementTree as ET

TICKS_PER_BEAT = 1920  # Ardour's own beat resolution, so beat positions stay exact


def strike(text):
    note, _, beat = text.partition("@")
    note, beat = int(note), float(beat)
    if not 0 <= note <= 127 or beat < 0:
        raise argparse.ArgumentTypeError("'%s' is not NOTE@BEAT with NOTE 0..127 and BEAT >= 0" % text)
    return note, beat


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_file(strikes, velocity, duration):
    events = []
    for note, beat in strikes:
        on = round(beat * TICKS_PER_BEAT)
        events.append((on, 1, bytes([0x90, note, velocity])))
        events.append((on + round(duration * TICKS_PER_BEAT), 0, bytes([0x80, note, 0])))
    events.sort(key=lambda e: (e[0], e[1]))  # a note-off before a note-on at the same tick
    track, now = b"", 0
    for tick, _, message in events:
        track += variable_length(tick - now) + message
        now = tick
    track += variable_length(0) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT)
    return header + b"MTrk" + struct.pack(">I", len(track)) + track


def playlist_of(root, track_name):
    for route in root.iter("Route"):
        if route.get("name") == track_name and route.get("midi-playlist"):
            for playlist in root.iter("Playlist"):
                if playlist.get("id") == route.get("midi-playlist"):
                    return playlist
    raise SystemExit("no MIDI track named '%s' in the session" % track_name)


def add_region(session_dir, session_name, track_name, strikes, velocity, duration):
    session_file = os.path.join(session_dir, session_name + ".ardour")
    tree = ET.parse(session_file)
    root = tree.getroot()
    playlist = playlist_of(root, track_name)

    source_name = track_name + "-strikes.mid"
    midi_dir = os.path.join(session_dir, "interchange", session_name, "midifiles")
    os.makedirs(midi_dir, exist_ok=True)
    with open(os.path.join(midi_dir, source_name), "wb") as f:
        f.write(midi_file(strikes, velocity, duration))

    # New objects take ids above the session's counter, which Ardour continues from.
    counter = int(root.get("id-counter"))
    source_id, region_id = str(counter + 1), str(counter + 2)
    root.set("id-counter", str(counter + 3))

    ET.SubElement(root.find("Sources"), "Source", {
        "name": source_name, "type": "midi", "flags": "", "id": source_id, "origin": ""})
    # Times: "b" + ticks is musical time, "a" + superclock audio time; length "LEN@POSITION".
    length_ticks = round((max(beat for _, beat in strikes) + duration + 1) * TICKS_PER_BEAT)
    ET.SubElement(playlist, "Region", {
        "name": track_name + "-strikes", "type": "midi", "id": region_id,
        "start": "b0", "length": "b%d@a0" % length_ticks, "position": "a0",
        "source-0": source_id, "master-source-0": source_id,
        "muted": "0", "opaque": "1", "whole-file": "0", "layering-index": "0"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("session_dir")
    parser.add_argument("session_name")
    parser.add_argument("track")
    parser.add_argument("strikes", nargs="+", type=strike, metavar="NOTE@BEAT")
    parser.add_argument("--velocity", type=int, default=100, choices=range(1, 128), metavar="1..127")
    parser.add_argument("--duration", type=float, default=0.25, help="note length in beats")
    args = parser.parse_args()
    add_region(args.session_dir, args.session_name, args.track, args.strikes, args.velocity, args.duration)


if __name__ == "__main__":
    main()
