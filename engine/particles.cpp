// Particle systems: a property-list emitter description, a simulation stepped
// by the node's per-frame update, and one batched draw of all particles.
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/log.h"
#include "engine/plist.h"
#include "engine/random.h"

namespace eng {

// --- types ---------------------------------------------------------------

struct ParticleSystem::Config {
    // Each Var field is a half-range: a value is drawn as base + Var * m11(), so life 1 with
    // lifeVar 0.25 gives 0.75 to 1.25 seconds.
    int emitterType = 0;  // 0 gravity, 1 radius
    int maxParticles = 50;
    // Seconds of emission; a negative value means the system never stops by itself.
    float duration = -1;
    float emissionRate = 0;  // per second; 0 = maxParticles / life
    float life = 1, lifeVar = 0;
    // A negative finishSize keeps the particle at its starting size for its whole life.
    float startSize = 20, startSizeVar = 0, finishSize = 5, finishSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 0}, finishColorVar{0, 0, 0, 0};
    // Degrees; emitOne converts to radians.
    float angle = 90, angleVar = 0;
    // Half the width and height of the box around the emitter in which particles are born.
    Vec2 posVar;
    // gravity mode
    Vec2 gravity;
    float speed = 60, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radius mode
    float maxRadius = 100, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    std::string textureFile;
    BlendFunc blend = BlendFunc::alpha();
};

namespace {

// What a system shows when its file is missing or unreadable: a small
// sparkle in every direction.
ParticleSystem::Config fallbackConfig() {
    // The defaults give life 1 and 50 particles, so about 50 births a second, here with speeds of
    // 40 to 80 in random directions.
    ParticleSystem::Config c;
    c.lifeVar = 0.25f;
    c.angleVar = 360;
    c.speedVar = 20;
    return c;
}

// One live particle. The delta fields are rates per second, fixed at birth by emitOne, so update
// only has to add rate * dt.
struct Particle {
    Vec2 start;  // emitter position in the parent's space at birth
    Vec2 pos;    // offset from it, in the system's own units
    // Velocity in units per second, used in gravity mode only.
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode only. Both angle and degPerSec hold radians, since emitOne converts them before
    // storing.
    float angle = 0, degPerSec = 0, radius = 0, deltaRadius = 0;
    float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
    // Red, green, blue, alpha in 0..1, and their change per second.
    float c[4] = {1, 1, 1, 1}, dc[4] = {0, 0, 0, 0};
    // Seconds left to live, counting down; update drops the particle once this reaches 0.
    float life = 0;
};

// Small private generator: particles must not shift the game's own random
// sequence frame by frame, yet stay reproducible under a seeded run.
struct Rng {
    // Must never be 0: the xorshift steps below would then return 0 forever.
    uint32_t s = 0x9E3779B9u;
    float next01() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and 1 is
        // never reached.
        return float(s >> 8) / float(1u << 24);
    }
    // From -1 up to but not including 1, the factor applied to every variance.
    float m11() { return next01() * 2 - 1; }
};

bool validFactor(double v) {
    // Written as a negated test so that NaN fails too; the range check also has to come before the
    // cast to long, which is undefined for values that do not fit.
    if (!(v >= 0 && v <= 0xFFFF)) return false;  // every factor is a small GL enum
    switch (long(v)) {
        case kZero:
        case kOne:
        case kSrcColor:
        case kOneMinusSrcColor:
        case kSrcAlpha:
        case kOneMinusSrcAlpha:
        case kDstAlpha:
        case kOneMinusDstAlpha:
        case kDstColor:
        // The switch sees the truncated value, so a number with a fraction could match a factor;
        // comparing back refuses it.
        case kOneMinusDstColor: return double(long(v)) == v;
        default: return false;
    }
}

// A soft round dot, used when the file names no usable texture.
Texture* defaultDot() {
    // Built on the first call and then shared by every system that needs it; the static reference
    // keeps the returned raw pointer valid.
    static Ptr<Texture> dot = [] {
        const int n = 32;
        std::vector<uint8_t> px(size_t(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875, so
                // the dot is symmetric.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Corner pixels lie further than 1 from the centre, so without the clamp their
                // alpha would be negative and, once squared, visible again.
                float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
                // White, so that the particle's own colour decides the tint.
                p[0] = p[1] = p[2] = 255;
                // Squaring softens the edge: halfway out a is 0.5, which gives alpha 64 rather
                // than 128.
                p[3] = uint8_t(std::lround(a * a * 255));
            }
        return Texture::fromPixels(n, n, std::move(px), "particle-dot");
    }();
    return dot.get();
}

}  // namespace

struct ParticleSystem::State {
    std::vector<Particle> particles;
    // elapsed is the time spent emitting, compared with duration; emitCounter is the time not yet
    // turned into births.
    float elapsed = 0, emitCounter = 0;
    Rng rng;
    Ptr<Texture> tex;
    // Scratch buffers for draw, kept between frames so their storage is reused.
    std::vector<Vertex> verts;
    std::vector<uint16_t> idx;
};

namespace {

// Reads the emitter keys; wrong-typed keys keep their defaults and are
// reported together in one line.
void readConfig(const PlistDict& d, ParticleSystem::Config& c, const std::string& file) {
    // Only the three keys below are reported when absent; other keys fall back to their defaults
    // silently.
    std::vector<std::string> wrong, missing;
    for (const char* key : {"maxParticles", "particleLifespan", "duration"})
        if (!d.count(key)) missing.push_back(key);
    // Writes out and returns true only for a usable number; otherwise out keeps its default, and a
    // key that is present but unusable is added to wrong.
    auto num = [&](const char* key, float& out) {
        auto it = d.find(key);
        if (it == d.end()) return false;
        const PlistValue& v = it->second;
        bool numeric = v.isNumber() || std::holds_alternative<bool>(v.v);
        if (!numeric && v.isString()) {
            // Numeric strings are accepted; anything else is wrong.
            const std::string& s = *v.string();
            char* end = nullptr;
            // The whole string must parse: "12px" stops at 'p' and is refused. Empty text also
            // ends at the terminator, hence the separate test.
            std::strtod(s.c_str(), &end);
            numeric = !s.empty() && end && *end == '\0';
        }
        double x = v.number(std::nan(""));
        // Past 1e9 no value means anything; it would only overflow later.
        if (!numeric || !std::isfinite(x) || std::fabs(x) > 1e9) {
            wrong.push_back(key);
            return false;
        }
        out = float(x);
        return true;
    };
    // Builds the four component keys from the base, such as startColorRed or
    // startColorVarianceRed; each component keeps its own default if its key fails.
    auto color = [&](const char* base, Color4F& col) {
        std::string b(base);
        num((b + "Red").c_str(), col.r);
        num((b + "Green").c_str(), col.g);
        num((b + "Blue").c_str(), col.b);
        num((b + "Alpha").c_str(), col.a);
    };
    float f = 0;
    // Any number other than exactly 1 selects gravity mode.
    if (num("emitterType", f)) c.emitterType = f == 1 ? 1 : 0;
    // Clamped before the cast, and low enough for draw to fit every particle in one call (at most
    // 16383 quads).
    if (num("maxParticles", f)) c.maxParticles = int(std::clamp(f, 0.0f, 16000.0f));
    num("duration", c.duration);
    num("emissionRate", c.emissionRate);
    num("particleLifespan", c.life);
    num("particleLifespanVariance", c.lifeVar);
    num("startParticleSize", c.startSize);
    num("startParticleSizeVariance", c.startSizeVar);
    num("finishParticleSize", c.finishSize);
    num("finishParticleSizeVariance", c.finishSizeVar);
    num("rotationStart", c.startSpin);
    num("rotationStartVariance", c.startSpinVar);
    num("rotationEnd", c.endSpin);
    num("rotationEndVariance", c.endSpinVar);
    color("startColor", c.startColor);
    color("startColorVariance", c.startColorVar);
    color("finishColor", c.finishColor);
    color("finishColorVariance", c.finishColorVar);
    num("angle", c.angle);
    num("angleVariance", c.angleVar);
    num("sourcePositionVariancex", c.posVar.x);
    num("sourcePositionVariancey", c.posVar.y);
    num("gravityx", c.gravity.x);
    num("gravityy", c.gravity.y);
    num("speed", c.speed);
    num("speedVariance", c.speedVar);
    num("radialAcceleration", c.radialAccel);
    num("radialAccelVariance", c.radialAccelVar);
    num("tangentialAcceleration", c.tangentialAccel);
    num("tangentialAccelVariance", c.tangentialAccelVar);
    num("maxRadius", c.maxRadius);
    num("maxRadiusVariance", c.maxRadiusVar);
    num("minRadius", c.minRadius);
    num("minRadiusVariance", c.minRadiusVar);
    num("rotatePerSecond", c.rotatePerSecond);
    num("rotatePerSecondVariance", c.rotatePerSecondVar);
    // Read into locals first, so a number that is not a blend factor never reaches c.blend.
    float src = float(c.blend.src), dst = float(c.blend.dst);
    bool hasSrc = num("blendFuncSource", src), hasDst = num("blendFuncDestination", dst);
    if (hasSrc && !validFactor(src)) wrong.push_back("blendFuncSource");
    else if (hasSrc) c.blend.src = uint32_t(src);
    if (hasDst && !validFactor(dst)) wrong.push_back("blendFuncDestination");
    else if (hasDst) c.blend.dst = uint32_t(dst);
    if (auto it = d.find("textureFileName"); it != d.end()) {
        if (it->second.isString()) c.textureFile = *it->second.string();
        else wrong.push_back("textureFileName");
    }
    // A life of 0 makes update's derived rate 0 instead of negative.
    if (c.life < 0) c.life = 0;
    if (!wrong.empty() || !missing.empty()) {
        auto join = [](const std::vector<std::string>& keys) {
            std::string list;
            for (const auto& k : keys) list += (list.empty() ? "" : ", ") + k;
            return list;
        };
        std::string what;
        // The parts combine as, for example, "wrong values for speed, angle; no duration".
        if (!wrong.empty()) what = "wrong values for " + join(wrong);
        if (!missing.empty()) what += (what.empty() ? "" : "; ") + std::string("no ") + join(missing);
        log("ParticleSystem: '%s' has %s; using defaults", file.c_str(), what.c_str());
    }
}

}  // namespace

// --- public functions --------------------------------------------------------

Ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    if (plistFile.empty()) {
        log("ParticleSystem::create: empty file name");
        return nullptr;
    }
    Ptr<ParticleSystem> p(new ParticleSystem());
    if (!p->initWithFile(plistFile)) return nullptr;
    return p;
}

// Order matters: cfg_ and st_ must exist before the file is read, and the texture is chosen only
// after the configuration has named one.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    file_ = plistFile;
    cfg_ = std::make_shared<Config>();
    st_ = std::make_shared<State>();
    // Setting the lowest bit keeps the seed from being 0, which the generator could never leave.
    st_->rng.s = randomU32() | 1u;
    auto root = loadPlist(plistFile);  // a missing or malformed file is logged there
    if (root && root->dict()) {
        readConfig(*root->dict(), *cfg_, plistFile);
    } else {
        if (root) log("ParticleSystem: '%s' is not a dictionary; using defaults", plistFile.c_str());
        *cfg_ = fallbackConfig();
    }
    if (!cfg_->textureFile.empty()) st_->tex = TextureCache::get().load(cfg_->textureFile);
    // Covers both a file that names no texture and one whose texture did not load.
    if (!st_->tex) st_->tex = defaultDot();
    resetSystem();
    return true;
}

// Only births end here: update goes on moving and ageing the live particles until they die.
// resetSystem starts emission again.
void ParticleSystem::stopSystem() {
    active_ = false;
    st_->emitCounter = 0;
}

// The generator is not reseeded, so a restarted system continues its random sequence instead of
// repeating the last run.
void ParticleSystem::resetSystem() {
    active_ = true;
    st_->elapsed = 0;
    st_->emitCounter = 0;
    st_->particles.clear();
}

// Returns 0 before initWithFile has created the state.
int ParticleSystem::particleCount() const { return st_ ? int(st_->particles.size()) : 0; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Asks for the per-frame update call, which does all the emitting and moving.
    scheduleUpdate();
}

namespace {

// Draws one particle's random values and appends it to out. The order of the rng calls is part of
// the result: reordering them changes what a given seed produces.
void emitOne(const ParticleSystem::Config& c, Rng& rng, Vec2 origin, std::vector<Particle>& out) {
    Particle p;
    p.life = std::max(0.0f, c.life + c.lifeVar * rng.m11());
    // Nothing is added for a zero life, which also protects the divisions by p.life below.
    if (p.life <= 0) return;
    p.start = origin;
    // Matters in gravity mode only; in radius mode update replaces pos from angle and radius.
    p.pos = Vec2(c.posVar.x * rng.m11(), c.posVar.y * rng.m11());
    // Both ends are clamped before the rate is taken, so an alpha going from 1 to 0 over 2 seconds
    // changes by -0.5 per second.
    auto channel = [&](float s, float sv, float e, float ev, int i) {
        float a = std::clamp(s + sv * rng.m11(), 0.0f, 1.0f);
        float b = std::clamp(e + ev * rng.m11(), 0.0f, 1.0f);
        p.c[i] = a;
        p.dc[i] = (b - a) / p.life;
    };
    channel(c.startColor.r, c.startColorVar.r, c.finishColor.r, c.finishColorVar.r, 0);
    channel(c.startColor.g, c.startColorVar.g, c.finishColor.g, c.finishColorVar.g, 1);
    channel(c.startColor.b, c.startColorVar.b, c.finishColor.b, c.finishColorVar.b, 2);
    channel(c.startColor.a, c.startColorVar.a, c.finishColor.a, c.finishColorVar.a, 3);
    float s0 = std::max(0.0f, c.startSize + c.startSizeVar * rng.m11());
    float s1 = c.finishSize < 0 ? s0 : std::max(0.0f, c.finishSize + c.finishSizeVar * rng.m11());
    p.size = s0;
    // Size 20 shrinking to 5 over 1 second gives -15 per second.
    p.deltaSize = (s1 - s0) / p.life;
    float r0 = c.startSpin + c.startSpinVar * rng.m11();
    float r1 = c.endSpin + c.endSpinVar * rng.m11();
    p.rotation = r0;
    p.deltaRotation = (r1 - r0) / p.life;
    float a = degToRad(c.angle + c.angleVar * rng.m11());
    if (c.emitterType == 0) {
        float speed = c.speed + c.speedVar * rng.m11();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVar * rng.m11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rng.m11();
    } else {
        // The particle starts at the maximum radius and reaches the minimum as it dies: 100 to 0
        // over 2 seconds is -50 per second.
        float startR = c.maxRadius + c.maxRadiusVar * rng.m11();
        float endR = c.minRadius + c.minRadiusVar * rng.m11();
        p.radius = startR;
        p.deltaRadius = (endR - startR) / p.life;
        p.angle = a;
        p.degPerSec = degToRad(c.rotatePerSecond + c.rotatePerSecondVar * rng.m11());
    }
    out.push_back(p);
}

}  // namespace

// Emits first, then advances everything, so a newborn particle already moves by the full dt in the
// frame of its birth.
void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    const Config& c = *cfg_;
    State& s = *st_;
    if (active_) {
        // An explicit emissionRate wins; otherwise the pool is refilled once per lifetime, so 50
        // particles living 1 second give 50 births a second.
        float rate = c.emissionRate > 0 ? c.emissionRate : c.life > 0 ? float(c.maxParticles) / c.life : 0;
        if (rate > 0) {
            const float every = 1.0f / rate;
            if (int(s.particles.size()) < c.maxParticles) s.emitCounter += dt;
            // At 50 a second a birth is due every 0.02 s. With dt 0.0167 the first frame emits
            // none; the second reaches 0.0333, emits one and carries 0.0133 over.
            while (int(s.particles.size()) < c.maxParticles && s.emitCounter > every) {
                // The node's current position is stored with the particle, so moving the node
                // later does not drag it along.
                emitOne(c, s.rng, position(), s.particles);
                s.emitCounter -= every;
            }
            // A full pool must not bank emissions for later.
            if (int(s.particles.size()) >= c.maxParticles) s.emitCounter = 0;
        }
        s.elapsed += dt;
        // Checked after emitting, so the frame that passes the duration still gets its births.
        if (c.duration >= 0 && s.elapsed > c.duration) stopSystem();
    }
    // Advance and drop the dead, keeping the order of the living.
    size_t keep = 0;
    for (size_t i = 0; i < s.particles.size(); ++i) {
        Particle& p = s.particles[i];
        p.life -= dt;
        if (p.life <= 0) continue;
        if (c.emitterType == 0) {
            float len = p.pos.length();
            // A particle exactly on the emitter has no outward direction; the zero vector avoids
            // dividing by 0 and leaves gravity alone to act on it.
            Vec2 radial = len > 0 ? p.pos / len : Vec2();
            // The outward direction turned a quarter turn: (1, 0) becomes (0, 1), scaled by the
            // acceleration.
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            Vec2 acc = radial * p.radialAccel + tangential + c.gravity;
            // Velocity changes before position, so this frame's acceleration already counts in
            // this frame's move.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degPerSec * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs put angle 0 at (-radius, 0), opposite the usual direction.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // A step can overshoot the final value; draw relies on 0..1 when it converts to bytes.
        for (int k = 0; k < 4; ++k) p.c[k] = std::clamp(p.c[k] + p.dc[k] * dt, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        // keep never passes i, so a survivor only overwrites a slot that has already been handled.
        if (keep != i) s.particles[keep] = p;
        ++keep;
    }
    s.particles.resize(keep);
}

void ParticleSystem::draw(Renderer& r, const Affine& world, int opacity) {
    State& s = *st_;
    if (s.particles.empty() || !s.tex) return;
    // Births are kept in the parent's space: map them through the parent's
    // world transform, and offsets through this node's (its scale applies).
    const Affine parentWorld = world * nodeToParent().inverse();
    // The node's rotation and scale without its translation: offsets and corners are directions,
    // and the birth point already supplies the place.
    Affine lin = world;
    lin.tx = lin.ty = 0;
    const Color3B nc = displayedColor();
    const float op = std::clamp(opacity, 0, 255) / 255.0f;
    // Indices are 16 bits wide: 16383 quads use vertices 0 to 65531.
    const size_t perCall = 65532 / 4;
    for (size_t first = 0; first < s.particles.size(); first += perCall) {
        size_t n = std::min(perCall, s.particles.size() - first);
        s.verts.resize(n * 4);
        s.idx.resize(n * 6);
        for (size_t k = 0; k < n; ++k) {
            const Particle& p = s.particles[first + k];
            // The birth point follows the parent, while the offset takes this node's present
            // rotation and scale.
            Vec2 centre = parentWorld.apply(p.start) + lin.apply(p.pos);
            float h = p.size / 2;
            // Positive rotation turns clockwise, like nodes.
            float rad = -degToRad(p.rotation);
            float cs = std::cos(rad), sn = std::sin(rad);
            const Vec2 corner[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
            // v runs against y: the corners with lower y take v = 1.
            const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
            // The particle's colour is multiplied by the node's displayed colour, and its alpha by
            // the node's opacity; colour is not multiplied by alpha here.
            uint8_t cr = uint8_t(std::lround(p.c[0] * nc.r)), cg = uint8_t(std::lround(p.c[1] * nc.g)),
                    cb = uint8_t(std::lround(p.c[2] * nc.b)), ca = uint8_t(std::lround(p.c[3] * op * 255));
            for (int q = 0; q < 4; ++q) {
                // Spun about its own centre before lin is applied, so the node's scale and
                // rotation act on the already turned square.
                Vec2 o(corner[q].x * cs - corner[q].y * sn, corner[q].x * sn + corner[q].y * cs);
                Vec2 w = centre + lin.apply(o);
                s.verts[k * 4 + size_t(q)] = Vertex{w.x, w.y, uv[q][0], uv[q][1], cr, cg, cb, ca};
            }
            const uint16_t b = uint16_t(k * 4);
            // Two triangles, 0-1-2 and 2-1-3, sharing the diagonal between corners 1 and 2.
            const uint16_t quad[6] = {
                b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
            std::copy(quad, quad + 6, s.idx.begin() + std::ptrdiff_t(k * 6));
        }
        // Indices restart at 0 in each batch, matching the refilled vertex buffer.
        r.drawTriangles(s.tex.get(), s.verts.data(), int(n * 4), s.idx.data(), int(n * 6), cfg_->blend);
    }
}

}  // namespace eng
