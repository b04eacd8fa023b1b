// The phone host: every call out of the game becomes a call of a static
// Java method of the host app, through JNI. Which Java class answers which
// call is set by the class paths below (JNI form, "com/example/Foo"); a
// method the app does not have is skipped (its pending Java exception is
// cleared), so an app may leave out what it does not use.
//
// Calls come from the engine thread, which is a Java thread (the app's GL
// thread calls the game's frame); any other thread is attached on its first
// call.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "host/host.h"

namespace host {

struct JniClassPaths {
    std::string activity = "com/lovrelle/game/AppActivity";       // promotion, language id
    std::string bridge = "com/lovrelle/game/JniBridge";           // share, gallery, callbacks
    std::string analytics = "com/lovrelle/game/AnalyticsBridge";  // sendScreen
    std::string utility = "com/lovrelle/game/EngineUtil";         // getCurrentLanguage
    std::string glue = "com/lovrelle/game/GameGlue";              // the engine glue's natives
};

// How each host call of the game reaches Java: which class, which method,
// which signature ("%A" in a signature stands for the activity's class).
enum class JniClass { Activity, Bridge, Analytics };
struct JniCall {
    const char* call;  // the game's host call (host::Host::call's method)
    JniClass cls;
    const char* signature;
    bool takesArgument;
};
extern const JniCall kJniCalls[9];

// The JNI form of a signature for `call` with the activity at `activity`.
std::string jniSignature(const JniCall& call, const std::string& activity);

// A host on `vm`. The classes are looked up now (on a thread whose class
// loader sees the app's classes, as JNI_OnLoad's does) and held as global
// references; a class that is missing is logged once and its calls skipped.
std::unique_ptr<Host> makeJniHost(JavaVM* vm, JNIEnv* env, const JniClassPaths& paths);

// The current thread's JNIEnv, attaching the thread if needed (null without a VM).
JNIEnv* jniEnv(JavaVM* vm);

}  // namespace host
