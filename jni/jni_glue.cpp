// The library's JNI side: JNI_OnLoad, the natives the app's engine glue
// calls (start, surface, frame, touches, back key, background) and the
// app's callbacks into the game.
//
// Class paths come from Java system properties read at load time
// ("lovrelle.jni.activity", ".bridge", ".analytics", ".utility", ".glue"),
// else the defaults of JniClassPaths. Natives are bound with RegisterNatives,
// so the classes may live anywhere.
//
// Threads: the app's GL thread calls nativeFrame and is the engine thread.
// Touches, the back key, pause, resume and the callbacks may come from any
// Java thread (on a phone touches come from the UI thread): they are queued
// (jni/inbound_queue.h) and delivered at the start of the next frame, on
// the engine thread. Pause therefore takes effect at the next frame: the
// app lets its GL thread draw one more frame after sending it (before it
// stops the thread). The engine natives (init, surface, frame) run one at a
// time: one called while another runs, from a second thread or from inside
// the frame, is refused and logged by the one that was running (at once the
// first time, then at most once a second, with the count since).
#include <jni.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/host_bridge.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/null_renderer.h"
#include "engine/random.h"
#include "host/host.h"
#include "host/jni/jni_host.h"
#include "jni/inbound_queue.h"
#include "shell/native_entry.h"

namespace {

JavaVM* gVm = nullptr;
host::JniClassPaths gPaths;
jclass gUtility = nullptr;  // for the log lines the app may show
jmethodID gLogMethod = nullptr;
bool gLaunched = false;

bridge::InboundQueue gInbound;

// Held by the engine native that runs; the others are refused.
std::atomic<bool> gEngineBusy{false};
std::atomic<int> gRefused{0};
// Refusals are told at once the first time, then at most once a second: a
// second GL thread would otherwise have every frame log a line. Read and
// written only by the native that holds the turn.
constexpr std::chrono::seconds kRefusalsToldEvery{1};
std::optional<std::chrono::steady_clock::time_point> gRefusalsTold;

class EngineTurn {
public:
    EngineTurn() : held_(!gEngineBusy.exchange(true)) {
        if (!held_) ++gRefused;
    }
    ~EngineTurn() {
        if (!held_) return;
        const auto now = std::chrono::steady_clock::now();
        if (gRefused > 0 && (!gRefusalsTold || now - *gRefusalsTold >= kRefusalsToldEvery)) {
            gRefusalsTold = now;
            eng::log("host: %d engine call(s) refused: made while another ran (one engine thread only)",
                     gRefused.exchange(0));
        }
        gEngineBusy = false;
    }
    EngineTurn(const EngineTurn&) = delete;
    EngineTurn& operator=(const EngineTurn&) = delete;
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

void deliverInput(bridge::Input kind, float x, float y) {
    eng::Director& d = eng::Director::get();
    switch (kind) {
        case bridge::Input::TouchDown: d.queueTouchDown({x, y}); break;
        case bridge::Input::TouchMove: d.queueTouchMove({x, y}); break;
        case bridge::Input::TouchUp: d.queueTouchUp({x, y}); break;
        case bridge::Input::BackKey:
            d.queueKeyDown(eng::KeyCode::Back);
            d.queueKeyUp(eng::KeyCode::Back);
            break;
        case bridge::Input::Pause:
            if (gLaunched) eng::Application::instance()->didEnterBackground();
            break;
        case bridge::Input::Resume:
            if (gLaunched) eng::Application::instance()->willEnterForeground();
            break;
    }
}

std::string toString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* c = env->GetStringUTFChars(s, nullptr);
    if (!c) {
        env->ExceptionClear();
        return {};
    }
    std::string out = c;
    env->ReleaseStringUTFChars(s, c);
    return out;
}

std::string property(JNIEnv* env, const char* key, const std::string& fallback) {
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        env->ExceptionClear();
        return fallback;
    }
    jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    std::string out = fallback;
    if (get) {
        jstring k = env->NewStringUTF(key);
        auto v = static_cast<jstring>(env->CallStaticObjectMethod(system, get, k));
        if (env->ExceptionCheck()) env->ExceptionClear();
        else if (v) out = toString(env, v);
        if (v) env->DeleteLocalRef(v);
        env->DeleteLocalRef(k);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(system);
    // Accept the dotted form too ("com.example.Foo").
    for (char& c : out)
        if (c == '.') c = '/';
    return out;
}

// Engine log lines go to the app's "log(String)" on its utility class, when
// it has one (logcat on the phone).
void forwardLog(const std::string& line) {
    if (!gLogMethod) return;
    JNIEnv* env = host::jniEnv(gVm);
    if (!env) return;
    jstring s = env->NewStringUTF(line.c_str());
    if (!s) {
        env->ExceptionClear();
        return;
    }
    env->CallStaticVoidMethod(gUtility, gLogMethod, s);
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(s);
}

// --- the engine glue's natives ------------------------------------------------------

// Once, before the surface exists: folders, the host, the random seed and
// the game's application object. `contentDirs` are searched in order before
// the built-in content, separated by ':'.
void nativeInit(JNIEnv* env, jclass, jstring writableDir, jstring contentDirs, jint seed) {
    EngineTurn turn;
    if (!turn) return;
    eng::Files& files = eng::Files::get();
    std::vector<std::string> search;
    const std::string dirs = toString(env, contentDirs);
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) search.push_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    search.push_back(ENGINE_DEFAULT_CONTENT_DIR);
    files.setSearchPaths(search);
    files.setWritablePath(toString(env, writableDir));
    host::install(host::makeJniHost(gVm, env, gPaths));
    eng::seedRandom(uint32_t(seed));
    if (!eng::Application::instance()) lovrelle_native_entry();
}

// The surface is ready (or changed size): the first call launches the game.
void nativeSurfaceReady(JNIEnv*, jclass, jint width, jint height) {
    EngineTurn turn;
    if (!turn) return;
    eng::Director& d = eng::Director::get();
    d.setFrameSize({float(width), float(height)});
    if (gLaunched || !eng::Application::instance()) return;
    d.setRenderer(nullptr);  // the app's GL surface is drawn by its own glue
    // Pictures the game takes (snapshot, photo) are drawn into render
    // textures made with the current renderer. Without one from the app's
    // GL glue, a stand-in keeps their pixels in memory.
    if (!eng::Renderer::current()) {
        static eng::NullRenderer pictures;
        pictures.makeCurrent();
    }
    gLaunched = eng::Application::instance()->didFinishLaunching();
}

void nativeFrame(JNIEnv*, jclass, jfloat dt) {
    EngineTurn turn;
    if (!turn) return;
    gInbound.deliver(deliverInput);
    if (gLaunched) eng::Director::get().step(dt);
}

void nativeTouchDown(JNIEnv*, jclass, jfloat x, jfloat y) { gInbound.send(bridge::Input::TouchDown, x, y); }
void nativeTouchMove(JNIEnv*, jclass, jfloat x, jfloat y) { gInbound.send(bridge::Input::TouchMove, x, y); }
void nativeTouchUp(JNIEnv*, jclass, jfloat x, jfloat y) { gInbound.send(bridge::Input::TouchUp, x, y); }
void nativeBackKey(JNIEnv*, jclass) { gInbound.send(bridge::Input::BackKey); }
void nativePause(JNIEnv*, jclass) { gInbound.send(bridge::Input::Pause); }
void nativeResume(JNIEnv*, jclass) { gInbound.send(bridge::Input::Resume); }

// --- the app's callbacks, queued for the engine thread -------------------------------

void jniScaleMyView(JNIEnv* env, jclass, jstring n) { gInbound.post(ScaleMyView, toString(env, n)); }
void jniAdAvailable(JNIEnv*, jclass) { gInbound.post(isAdColonyAdAvailable); }
void jniAdShown(JNIEnv*, jclass) { gInbound.post(AdColonyVideoShown); }
void jniShareDone(JNIEnv*, jclass) { gInbound.post(saveShareCallback); }
void jniInterstitialClosed(JNIEnv*, jclass) { gInbound.post(interstialAdClosed); }

template <size_t N>
void registerOn(JNIEnv* env, const std::string& path, const JNINativeMethod (&methods)[N]) {
    jclass cls = env->FindClass(path.c_str());
    if (!cls) {
        env->ExceptionClear();
        eng::log("host: Java class %s not found; its natives are not bound", path.c_str());
        return;
    }
    // Bound one by one, so that a class that declares only some of them
    // still gets those.
    for (const JNINativeMethod& m : methods)
        if (env->RegisterNatives(cls, &m, 1) != JNI_OK) env->ExceptionClear();
    env->DeleteLocalRef(cls);
}

#define NATIVE(name, sig, fn) \
    JNINativeMethod { const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(fn) }

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    const host::JniClassPaths defaults;
    gPaths.activity = property(env, "lovrelle.jni.activity", defaults.activity);
    gPaths.bridge = property(env, "lovrelle.jni.bridge", defaults.bridge);
    gPaths.analytics = property(env, "lovrelle.jni.analytics", defaults.analytics);
    gPaths.utility = property(env, "lovrelle.jni.utility", defaults.utility);
    gPaths.glue = property(env, "lovrelle.jni.glue", defaults.glue);

    static const JNINativeMethod glue[] = {
        NATIVE("nativeInit", "(Ljava/lang/String;Ljava/lang/String;I)V", nativeInit),
        NATIVE("nativeSurfaceReady", "(II)V", nativeSurfaceReady),
        NATIVE("nativeFrame", "(F)V", nativeFrame),
        NATIVE("nativeTouchDown", "(FF)V", nativeTouchDown),
        NATIVE("nativeTouchMove", "(FF)V", nativeTouchMove),
        NATIVE("nativeTouchUp", "(FF)V", nativeTouchUp),
        NATIVE("nativeBackKey", "()V", nativeBackKey),
        NATIVE("nativePause", "()V", nativePause),
        NATIVE("nativeResume", "()V", nativeResume),
    };
    static const JNINativeMethod bridge[] = {
        NATIVE(host_callback::kScaleMyView, "(Ljava/lang/String;)V", jniScaleMyView),
        NATIVE(host_callback::kAdAvailable, "()V", jniAdAvailable),
        NATIVE(host_callback::kAdShown, "()V", jniAdShown),
        NATIVE(host_callback::kShareDone, "()V", jniShareDone),
        NATIVE(host_callback::kInterstitialClosed, "()V", jniInterstitialClosed),
    };
    registerOn(env, gPaths.glue, glue);
    registerOn(env, gPaths.bridge, bridge);

    if (jclass u = env->FindClass(gPaths.utility.c_str())) {
        gUtility = static_cast<jclass>(env->NewGlobalRef(u));
        gLogMethod = env->GetStaticMethodID(gUtility, "log", "(Ljava/lang/String;)V");
        if (!gLogMethod) env->ExceptionClear();
        env->DeleteLocalRef(u);
    } else {
        env->ExceptionClear();
    }
    eng::addLogSink(forwardLog);
    return JNI_VERSION_1_6;
}
