#!/usr/bin/env python3
"""Writes the 44 factory preset files under resources/presets/<bank>/<title>.CorvantisPreset.

Run once by hand when the factory presets change; the files it writes are committed, and the
build packs them into the archive that the program carries (pack_factory_presets.py).
Each file is UTF-8 without byte-order mark with CR LF after every row, as the program's own
preset writer produces it.
"""

import pathlib
import sys

COLUMNS = ("algoa", "algob", "algoc", "algod", "blendx", "blendy", "dk", "hpf", "lpf", "mix", "srr", "vol")

# Row order A keeps the selectors first, order B puts them last.
ORDER_A = ("algoa", "algob", "algoc", "algod", "blendx", "blendy", "bp", "dk", "hpf", "lpf", "mix", "srr", "vol")
ORDER_B = ("blendx", "blendy", "bp", "dk", "hpf", "lpf", "mix", "srr", "vol", "algoa", "algob", "algoc", "algod")

EDITOR_ROW = '  <editor sizeX="600" sizeY="775" patchA="2" patchB="3" patchC="6" patchD="9"/>'

# (bank, title, rows, values in COLUMNS order); "bp" is "0.0" in every file.
PRESETS = (
    ('Factory', 'Classic', 'A', ('0.0', '0.0', '1.0', '2.0', '50.0', '50.0', '50.0', '80.0', '10000.0', '50.0', '100.0', '1.995000123977661')),
    ('Factory', 'Default', 'A', ('4.0', '5.0', '8.0', '9.0', '50.0', '50.0', '50.0', '20.0', '20000.0', '50.0', '100.0', '1.413000106811523')),
    ('Factory', 'Lo-Fi', 'A', ('1.0', '1.0', '10.0', '9.0', '12.5', '12.5', '25.0', '120.0', '4200.0', '100.0', '50.0', '1.413000106811523')),
    ('Factory', 'Shimmer', 'A', ('6.0', '7.0', '8.0', '8.0', '50.0', '50.0', '67.0', '60.0', '5000.0', '50.0', '100.0', '1.995000123977661')),
    ('Factory', 'Space', 'A', ('3.0', '3.0', '5.0', '4.0', '50.0', '25.0', '75.0', '160.0', '8000.0', '50.0', '100.0', '1.778000116348267')),
    ('Quorvel', 'Guitar - Broken Cosmospeaker - INSERT', 'A', ('3.0', '9.0', '10.0', '0.0', '46.86999893188477', '95.25999450683594', '0.8999999761581421', '100.0', '3713.10009765625', '44.0', '1.350000023841858', '1.413000106811523')),
    ('Quorvel', 'Guitar - Lush Space - BUS', 'A', ('5.0', '3.0', '2.0', '2.0', '28.82999992370605', '70.11000061035156', '14.27999973297119', '90.0', '4000.0', '100.0', '100.0', '1.413000106811523')),
    ('Quorvel', 'Lo-Fi - Dry Crush - BUS', 'A', ('11.0', '9.0', '11.0', '11.0', '100.0', '100.0', '0.0', '80.0', '4620.0', '100.0', '46.22999954223633', '1.121999979019165')),
    ('Quorvel', 'Melodic - Vintage Gritty Reflections - BUS', 'B', ('1.0', '0.0', '11.0', '11.0', '58.64999771118164', '100.0', '25.0', '200.0', '3100.0', '100.0', '67.0', '1.585000038146973')),
    ('Quorvel', 'Vocal - Dark Space - BUS', 'A', ('5.0', '1.0', '11.0', '11.0', '43.96999740600586', '100.0', '14.0', '70.0', '7000.0', '100.0', '100.0', '1.259000062942505')),
    ('Talvor Lab', 'Ambient - Cold Outer Space', 'B', ('2.0', '1.0', '5.0', '4.0', '75.0', '50.0', '89.0', '120.0', '4000.0', '70.0', '97.0', '1.995000123977661')),
    ('Talvor Lab', 'Ambient - Shimmer Down', 'B', ('4.0', '8.0', '5.0', '3.0', '55.0', '55.0', '75.0', '80.0', '1800.0', '67.0', '75.0', '1.995000123977661')),
    ('Talvor Lab', 'Ambient - Shimmer Up', 'B', ('6.0', '7.0', '4.0', '5.0', '60.0', '60.0', '93.0', '320.0', '3300.0', '67.0', '93.0', '2.239000082015991')),
    ('Talvor Lab', 'Ambient - Shimmer UpDown', 'B', ('6.0', '8.0', '5.0', '4.0', '50.0', '60.0', '85.0', '160.0', '3200.0', '60.0', '90.0', '2.239000082015991')),
    ('Talvor Lab', 'Drums - Bright Space', 'B', ('2.0', '4.0', '1.0', '1.0', '60.62999725341797', '21.64999961853027', '7.079999923706055', '160.0', '12000.0', '33.0', '100.0', '1.995000123977661')),
    ('Talvor Lab', 'Drums - Cymbal Trails', 'B', ('6.0', '4.0', '1.0', '1.0', '57.09000015258789', '36.21999740600586', '52.0', '1800.0', '8000.0', '33.0', '83.0', '1.413000106811523')),
    ('Talvor Lab', 'Drums - Dark Space', 'B', ('2.0', '0.0', '1.0', '1.0', '50.0', '25.0', '33.0', '60.0', '2200.0', '18.0', '100.0', '2.51200008392334')),
    ('Talvor Lab', 'Drums - Deep Space Pad', 'B', ('0.0', '8.0', '1.0', '2.0', '60.0', '50.0', '83.0', '90.0', '3200.0', '37.0', '67.0', '2.818000078201294')),
    ('Talvor Lab', 'Drums - Factory Floor', 'B', ('2.0', '0.0', '1.0', '1.0', '50.0', '50.0', '80.0', '220.0', '2400.0', '37.0', '97.0', '2.818000078201294')),
    ('Talvor Lab', 'Drums - Hall', 'B', ('0.0', '1.0', '4.0', '11.0', '75.58999633789062', '65.75', '3.0', '300.0', '11000.0', '20.0', '100.0', '1.413000106811523')),
    ('Talvor Lab', 'Drums - Hangar', 'B', ('5.0', '5.0', '1.0', '0.0', '52.36000061035156', '29.1299991607666', '65.0', '400.0', '7800.0', '46.0', '100.0', '1.995000123977661')),
    ('Talvor Lab', 'Drums - Percussion Space Echos', 'B', ('0.0', '8.0', '1.0', '3.0', '25.0', '50.0', '75.0', '160.0', '5000.0', '63.0', '60.0', '3.162000179290771')),
    ('Talvor Lab', 'Generator - Dark Matter', 'B', ('10.0', '1.0', '10.0', '3.0', '40.0', '65.0', '91.0', '35.0', '3004.0', '100.0', '3.0', '2.818000078201294')),
    ('Talvor Lab', 'Generator - High Drone', 'B', ('6.0', '7.0', '4.0', '8.0', '50.0', '65.0', '100.0', '2002.0', '9000.0', '100.0', '100.0', '2.950000047683716')),
    ('Talvor Lab', 'Generator - Low Drone', 'B', ('7.0', '6.0', '3.0', '8.0', '40.0', '55.0', '96.0', '40.0', '700.0', '100.0', '34.0', '2.239000082015991')),
    ('Talvor Lab', 'Generator - Midfreque Drone', 'B', ('7.0', '6.0', '3.0', '8.0', '50.0', '50.0', '91.0', '325.0', '2800.0', '100.0', '57.0', '3.162000179290771')),
    ('Talvor Lab', 'Generator - Space Octave', 'B', ('7.0', '6.0', '1.0', '1.0', '30.0', '70.0', '97.5', '3600.0', '16000.0', '75.0', '100.0', '3.162000179290771')),
    ('Talvor Lab', 'Generator - Space Sub', 'B', ('1.0', '1.0', '8.0', '8.0', '50.0', '33.0', '5.0', '20.0', '400.0', '40.0', '77.0', '2.239000082015991')),
    ('Talvor Lab', 'Lo-Fi - Bad Radio', 'B', ('0.0', '10.0', '10.0', '9.0', '56.0', '42.0', '0.0', '600.0', '2800.0', '100.0', '31.0', '2.818000078201294')),
    ('Talvor Lab', 'Lo-Fi - Crushed Particles', 'B, editor', ('2.0', '0.0', '3.0', '6.0', '55.0', '67.0', '31.0', '200.0', '1900.0', '75.0', '13.0', '2.239000082015991')),
    ('Talvor Lab', 'Lo-Fi - Dictaphone Hall', 'B', ('1.0', '0.0', '10.0', '9.0', '40.0', '30.0', '0.0', '200.0', '3800.0', '85.0', '80.68000030517578', '1.778000116348267')),
    ('Talvor Lab', 'Lo-Fi - Lost Definition', 'B', ('1.0', '0.0', '10.0', '9.0', '53.0', '46.0', '33.0', '40.0', '3800.0', '100.0', '27.0', '2.51200008392334')),
    ('Talvor Lab', 'Lo-Fi - Noisy Hall', 'B', ('1.0', '10.0', '10.0', '0.0', '15.0', '63.0', '6.0', '222.0', '2800.0', '40.0', '75.0', '2.239000082015991')),
    ('Talvor Lab', 'Lo-Fi - Sparkle', 'B', ('0.0', '2.0', '10.0', '9.0', '9.059999465942383', '17.31999969482422', '0.0', '40.0', '4603.0', '100.0', '72.55999755859375', '1.0')),
    ('Talvor Lab', 'Lo-Fi - Starnoiser', 'B', ('7.0', '6.0', '10.0', '3.0', '55.0', '43.0', '59.0', '2000.0', '3000.0', '100.0', '23.0', '3.981000185012817')),
    ('Talvor Lab', 'Lo-Fi - Weak Signal', 'B', ('3.0', '0.0', '10.0', '6.0', '45.0', '55.0', '92.0', '500.0', '4000.0', '80.0', '12.0', '2.818000078201294')),
    ('Talvor Lab', 'Melodic - Classic Space', 'B', ('2.0', '1.0', '5.0', '0.0', '43.0', '38.0', '9.329999923706055', '250.0', '6400.0', '43.0', '100.0', '1.995000123977661')),
    ('Talvor Lab', 'Melodic - Dreamy Space', 'B', ('0.0', '1.0', '4.0', '6.0', '56.0', '67.0', '67.0', '140.0', '3600.0', '40.0', '75.0', '3.162000179290771')),
    ('Talvor Lab', 'Melodic - Galactic Orchestra 1', 'B', ('8.0', '6.0', '4.0', '7.0', '50.0', '50.0', '91.0', '180.0', '1003.0', '70.0', '100.0', '1.778000116348267')),
    ('Talvor Lab', 'Melodic - Galactic Orchestra 2', 'B', ('8.0', '6.0', '5.0', '7.0', '25.0', '75.0', '36.32999801635742', '120.0', '2900.0', '60.0', '63.0', '1.778000116348267')),
    ('Talvor Lab', 'Melodic - Lo-Fi Journey', 'B', ('2.0', '0.0', '10.0', '9.0', '35.04000091552734', '54.32999801635742', '78.0', '80.0', '2200.0', '70.0', '33.0', '1.413000106811523')),
    ('Talvor Lab', 'Melodic - Mystic Galaxy', 'B', ('2.0', '0.0', '1.0', '5.0', '50.0', '50.0', '93.0', '150.0', '1800.0', '63.0', '61.0', '2.818000078201294')),
    ('Talvor Lab', 'Melodic - Radiation Noise', 'B', ('3.0', '0.0', '6.0', '7.0', '40.0', '60.0', '67.0', '1700.0', '5600.0', '80.0', '43.0', '2.818000078201294')),
    ('Talvor Lab', 'Melodic - Warm Pad', 'B', ('2.0', '0.0', '1.0', '7.0', '60.0', '50.0', '80.0', '320.0', '2200.0', '72.0', '70.0', '2.818000078201294')),
)

ROOT_TAG = "CorvantisIdentifier2"


def preset_text(rows, values):
    """The preset file's text for one table row."""
    value_of = dict(zip(COLUMNS, values))
    value_of["bp"] = "0.0"
    order = ORDER_A if rows == "A" else ORDER_B
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<%s>" % ROOT_TAG]
    for parameter in order:
        lines.append('  <PARAM id="%s" value="%s"/>' % (parameter, value_of[parameter]))
        if parameter == "vol" and rows.endswith("editor"):
            lines.append(EDITOR_ROW)
    lines.append("</%s>" % ROOT_TAG)
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def main():
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "resources" / "presets"
    for bank, title, rows, values in PRESETS:
        assert rows in ("A", "B", "B, editor") and len(values) == len(COLUMNS)
        folder = target / bank
        folder.mkdir(parents=True, exist_ok=True)
        (folder / (title + ".CorvantisPreset")).write_bytes(preset_text(rows, values))

    # The table lists every bank's titles in the order the archive keeps them.
    for bank in ("Factory", "Quorvel", "Talvor Lab"):
        titles = [title for b, title, _, _ in PRESETS if b == bank]
        assert titles == sorted(titles, key=lambda t: (t + ".CorvantisPreset").lower()), bank


if __name__ == "__main__":
    main()
