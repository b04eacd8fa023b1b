"""Particle description files in the usual emitter-key property-list format."""

GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 1, 770, 771


def _emitter(**kw):
    e = {
        "emitterType": 0, "maxParticles": 60, "duration": -1.0, "particleLifespan": 1.0,
        "particleLifespanVariance": 0.3, "startParticleSize": 24.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0, "angle": 90.0, "angleVariance": 180.0,
        "speed": 120.0, "speedVariance": 40.0, "gravityx": 0.0, "gravityy": 0.0, "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0, "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0, "maxRadius": 0.0, "maxRadiusVariance": 0.0,
        "minRadius": 0.0, "minRadiusVariance": 0.0, "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE,
        "textureFileName": "particle_sparkle.png",
    }
    colours = kw.pop("colours", ((1, 0.6, 0.8, 1), (0.2, 0.2, 0.2, 0), (1, 0.4, 0.7, 0), (0, 0, 0, 0)))
    for prefix, c in zip(("startColor", "startColorVariance", "finishColor", "finishColorVariance"), colours):
        for ch, v in zip(("Red", "Green", "Blue", "Alpha"), c):
            e[prefix + ch] = float(v)
    e.update(kw)
    return e


EMITTERS = {
    # the tap sparkle: a short pink burst, restarted at every tap
    "valentineparticle.plist": _emitter(maxParticles=40, duration=0.25, particleLifespan=0.7, speed=160,
                                        startParticleSize=26, finishParticleSize=4),
    # a tool done: hearts and sparkles flying out of the touched item
    "ToolCompleteParticle.plist": _emitter(maxParticles=70, duration=0.3, particleLifespan=1.1, speed=260,
                                           speedVariance=80, gravityy=-180, startParticleSize=34,
                                           finishParticleSize=10, textureFileName="particle_heart.png",
                                           colours=((1, 0.3, 0.5, 1), (0, 0.3, 0.3, 0), (1, 0.8, 0.9, 0),
                                                    (0, 0, 0, 0))),
    # a phase done: a shower of hearts falling from the top of the screen
    "PhaseCompleteParticle.plist": _emitter(maxParticles=160, duration=1.5, particleLifespan=2.6,
                                            particleLifespanVariance=0.6, angle=270, angleVariance=35, speed=240,
                                            speedVariance=90, gravityy=-220, sourcePositionVariancex=420,
                                            startParticleSize=40, startParticleSizeVariance=14,
                                            finishParticleSize=18, rotatePerSecond=90,
                                            rotatePerSecondVariance=60, textureFileName="particle_heart.png",
                                            blendFuncDestination=GL_ONE_MINUS_SRC_ALPHA,
                                            colours=((1, 0.35, 0.55, 1), (0, 0.35, 0.35, 0), (1, 0.6, 0.8, 0.3),
                                                     (0, 0, 0, 0))),
    # hearts rising gently behind the couple on the main screen
    "heart.plist": _emitter(maxParticles=18, particleLifespan=3.0, particleLifespanVariance=0.8, angle=90,
                            angleVariance=25, speed=60, speedVariance=20, sourcePositionVariancex=160,
                            sourcePositionVariancey=30, startParticleSize=30, startParticleSizeVariance=10,
                            finishParticleSize=14, textureFileName="particle_heart.png",
                            blendFuncDestination=GL_ONE_MINUS_SRC_ALPHA,
                            colours=((1, 0.3, 0.45, 0.9), (0, 0.2, 0.2, 0.1), (1, 0.6, 0.75, 0), (0, 0, 0, 0))),
    # slow twinkles in the garden
    "MainScreen_particle.plist": _emitter(maxParticles=12, particleLifespan=1.6, particleLifespanVariance=0.5,
                                          speed=12, speedVariance=8, sourcePositionVariancex=45,
                                          sourcePositionVariancey=45, startParticleSize=22, finishParticleSize=2,
                                          rotatePerSecond=120,
                                          colours=((1, 1, 0.8, 1), (0, 0, 0.2, 0), (1, 0.8, 0.9, 0), (0, 0, 0, 0))),
}


def _value(v):
    if isinstance(v, str):
        return "<string>%s</string>" % v
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    return "<real>%s</real>" % repr(float(v))


def plist(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for k in sorted(d):
        lines.append("\t<key>%s</key>" % k)
        lines.append("\t" + _value(d[k]))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines).encode("utf-8")


def build_all(*_):
    return [(name, plist(e)) for name, e in sorted(EMITTERS.items())]
