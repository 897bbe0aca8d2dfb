#!/usr/bin/env python3
"""Draws the particle pictures and writes the particle demo's effect file.

- The engine's built-in particle spot (a 32 x 32 white disc whose alpha falls
  off from about 240 at the centre to 0 at the edge) goes into
  frameworks/engine/fw/2d/particles/ParticleSpotImage.cpp as PNG bytes.
- samples/particles-demo/res/ring.plist is a radius-mode particle property
  list whose texture, a soft white ring, is embedded as Base64 text of a
  gzip stream, the way the particle editors store it.

Run it again after changing a shape:

    python3 tools/sample-art/make_particle_art.py

Only the standard library is used.
"""
import base64
import gzip
import math
import os
import plistlib

from make_sample_art import ROOT, png_bytes, render



def spot(size=32):
    centre = size / 2.0

    def shade(x, y):
        t = math.hypot(x - centre, y - centre) / centre
        if t >= 1.0:
            return None
        return (255, 255, 255, round(240 * (1.0 - t) ** 2))

    return render(size, shade)


def ring(size=32):
    centre = size / 2.0

    def shade(x, y):
        d = math.hypot(x - centre, y - centre) / centre
        glow = max(0.0, 1.0 - abs(d - 0.7) / 0.3)
        if glow <= 0.0:
            return None
        return (255, 255, 255, round(255 * glow))

    return render(size, shade)


def write_spot_source():
    data = png_bytes(32, 32, spot())
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    source = (
        "// The built-in particle picture: a 32 x 32 white spot whose alpha falls off\n"
        "// from the centre to the edge, as PNG bytes. Written by\n"
        "// tools/sample-art/make_particle_art.py; do not edit.\n"
        "#include \"2d/particles/ParticleSpotImage.h\"\n\n"
        "namespace fw {\n\n"
        "const unsigned char kParticleSpotPng[] = {\n" + "\n".join(lines) + "\n};\n\n"
        "const size_t kParticleSpotPngSize = sizeof(kParticleSpotPng);\n\n"
        "} // namespace fw\n")
    path = os.path.join(ROOT, "frameworks", "engine", "fw", "2d", "particles", "ParticleSpotImage.cpp")
    with open(path, "w") as out:
        out.write(source)
    print("wrote %s (%d PNG bytes)" % (os.path.relpath(path, ROOT), len(data)))


def write_ring_plist():
    picture = gzip.compress(png_bytes(32, 32, ring()), 9, mtime=0)
    effect = {
        "configName": "ring",
        "maxParticles": 300,
        "duration": -1.0,
        "emitterType": 1,
        "angle": 90.0,
        "angleVariance": 360.0,
        "particleLifespan": 2.0,
        "particleLifespanVariance": 0.5,
        # Additive: the ring glows where particles overlap.
        "blendFuncSource": 770.0,
        "blendFuncDestination": 1,
        "startColorRed": 0.3, "startColorGreen": 0.9, "startColorBlue": 1.0, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.1, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 0.6, "finishColorGreen": 0.2, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 28.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 8.0, "finishParticleSizeVariance": 2.0,
        "sourcePositionx": 480.0, "sourcePositiony": 320.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "maxRadius": 110.0, "maxRadiusVariance": 10.0,
        "minRadius": 20.0, "minRadiusVariance": 5.0,
        "rotatePerSecond": 120.0, "rotatePerSecondVariance": 30.0,
        # No such file: the picture comes from the embedded data.
        "textureFileName": "ring.png",
        "textureImageData": base64.b64encode(picture).decode("ascii"),
    }
    path = os.path.join(ROOT, "samples", "particles-demo", "res", "ring.plist")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        plistlib.dump(effect, out, fmt=plistlib.FMT_XML, sort_keys=True)
    print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


def main():
    write_spot_source()
    write_ring_plist()


if __name__ == "__main__":
    main()
