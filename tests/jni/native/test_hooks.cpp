// Test-only natives of the JNI test library: put a scene up directly (so
// the JVM test reaches the photo without playing the whole story first),
// make host calls by name, and let the test see what reaches the engine:
// the input its listeners get, pause and volumes, settings flushes.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/globals.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "host/host.h"
#include "host/jni/jni_host.h"
#include "story/Phase5.h"
#include "support/counting_settings.h"

namespace {

// Copies a Java string into a std::string of modified UTF-8. The copy is made before the release,
// because the characters at c are valid only until then. If the VM cannot supply them, the result
// is empty and there is nothing to release; s itself must not be null.
std::string text(JNIEnv* env, jstring s) {
    const char* c = env->GetStringUTFChars(s, nullptr);
    std::string out = c ? c : "";
    if (c) env->ReleaseStringUTFChars(s, c);
    return out;
}

// Each event an input listener gets becomes Record.add("input:..."), made
// on the thread that delivers it.
JavaVM* gVm = nullptr;
// A global reference, since the listeners use the class long after recordInput has returned and
// its local references have gone.
jclass gRecord = nullptr;
jmethodID gRecordAdd = nullptr;

// Looks up the JNIEnv at each call because one is valid only on its own thread. Coordinates are
// rounded to whole numbers: "began" at (12.4, 30) gives "input:began 12 30", and an event without
// a position ends in "0 0".
void record(const char* what, eng::Vec2 at = {}) {
    JNIEnv* env = host::jniEnv(gVm);
    char line[96];
    std::snprintf(line, sizeof line, "input:%s %.0f %.0f", what, double(at.x), double(at.y));
    jstring s = env->NewStringUTF(line);
    env->CallStaticVoidMethod(gRecord, gRecordAdd, s);
    // Freed by hand, as a native thread that does not return to Java would pile up one local
    // reference per event.
    env->DeleteLocalRef(s);
}

// Not owned: it points into the store handed to installSettings and is valid only while that store
// lives.
testsupport::CountingSettings* gCounting = nullptr;

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_lovrelle_game_TestHooks_enterPhotoScene(JNIEnv*, jclass,
                                                                                   jint winner) {
    whichChar = winner;
    eng::Director::get().replaceScene(Phase5::createScene());
}

extern "C" JNIEXPORT void JNICALL Java_com_lovrelle_game_TestHooks_hostCall(JNIEnv* env, jclass,
                                                                            jstring method, jstring arg) {
    host::current().call(text(env, method), text(env, arg));
}

extern "C" JNIEXPORT void JNICALL Java_com_lovrelle_game_TestHooks_recordInput(JNIEnv* env, jclass,
                                                                               jboolean swallow) {
    env->GetJavaVM(&gVm);
    // Looked up here, in a call from Java, where FindClass uses the caller's class loader; on an
    // attached native thread it would search only the system loader.
    jclass cls = env->FindClass("com/lovrelle/game/Record");
    gRecord = static_cast<jclass>(env->NewGlobalRef(cls));
    gRecordAdd = env->GetStaticMethodID(gRecord, "add", "(Ljava/lang/String;)V");
    env->DeleteLocalRef(cls);
    auto touches = eng::TouchListener::create();
    touches->setSwallowTouches(swallow);
    touches->onBegan = [](eng::Touch* t) {
        record("began", t->location);
        return true;
    };
    touches->onMoved = [](eng::Touch* t) { record("moved", t->location); };
    touches->onEnded = [](eng::Touch* t) { record("ended", t->location); };
    touches->onCancelled = [](eng::Touch* t) { record("cancelled", t->location); };
    auto keys = eng::KeyListener::create();
    keys->onReleased = [](eng::KeyCode k) {
        if (k == eng::KeyCode::Back) record("back");
    };
    eng::Dispatcher& d = eng::Director::get().dispatcher();
    d.addWithFixedPriority(touches.get(), -1000);
    d.addWithFixedPriority(keys.get(), -1000);
}

// Volumes keep one decimal, so 0.52 reads as "effects=0.5".
extern "C" JNIEXPORT jstring JNICALL Java_com_lovrelle_game_TestHooks_engineState(JNIEnv* env, jclass) {
    const eng::Director& d = eng::Director::get();
    const eng::Audio& a = eng::Audio::get();
    char line[128];
    std::snprintf(line, sizeof line, "paused=%d effects=%.1f music=%.1f frames=%lu", d.isPaused() ? 1 : 0,
                  double(a.effectsVolume()), double(a.musicVolume()), d.frames());
    return env->NewStringUTF(line);
}

extern "C" JNIEXPORT void JNICALL Java_com_lovrelle_game_TestHooks_countSettingsFlushes(JNIEnv*, jclass) {
    auto store = std::make_unique<testsupport::CountingSettings>();
    // Taken before the move, which leaves store null.
    gCounting = store.get();
    eng::installSettings(std::move(store));
}

extern "C" JNIEXPORT jint JNICALL Java_com_lovrelle_game_TestHooks_settingsFlushes(JNIEnv*, jclass) {
    // -1 means countSettingsFlushes has not run, as distinct from 0 flushes counted.
    return gCounting ? gCounting->flushes : -1;
}
