/*
 * Carries the game's host calls into static Java methods over JNI. The constructor looks the
 * classes up once and keeps them as global references; call() then traces the request, finds its
 * row in kJniCalls, builds the signature, resolves the method and invokes it. Pending Java
 * exceptions are cleared along the way, because most JNI functions must not be called while one is
 * pending. A class or method that cannot be found is logged and skipped, so the game runs on.
 */
#include "host/jni/jni_host.h"

#include <string_view>

#include "engine/log.h"
#include "engine/trace.h"

namespace host {

// The last field must agree with the signature: true makes call() pass one string to a void
// method, false makes it call without arguments and expect an object back. %A stands for the
// activity's class path.
const JniCall kJniCalls[9] = {
    {"call_multilang", JniClass::Activity, "(Ljava/lang/String;)V", true},
    {"showMore", JniClass::Activity, "()L%A;", false},
    {"hideMore", JniClass::Activity, "()L%A;", false},
    {"mainScreenTrue", JniClass::Activity, "()L%A;", false},
    {"mainScreenFalse", JniClass::Activity, "()L%A;", false},
    {"getInstance", JniClass::Activity, "()L%A;", false},
    {"SaveImageAndroidJNI", JniClass::Bridge, "(Ljava/lang/String;)V", true},
    {"SaveImageToGallery", JniClass::Bridge, "(Ljava/lang/String;)V", true},
    {"sendScreen", JniClass::Analytics, "(Ljava/lang/String;)V", true},
};

std::string jniSignature(const JniCall& call, const std::string& activity) {
    std::string sig = call.signature;
    // With the activity "a/b/Main", "()L%A;" becomes "()La/b/Main;"; a signature without %A is
    // returned unchanged.
    if (size_t at = sig.find("%A"); at != std::string::npos) sig.replace(at, 2, activity);
    return sig;
}

JNIEnv* jniEnv(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    // A JNIEnv belongs to one thread, so it is asked for at each use and not stored. A thread the
    // VM does not know yet is attached first; null means there is no VM or attaching failed.
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(env);
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

namespace {

// A pending Java exception is cleared, so that the next JNI call works;
// true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass globalClass(JNIEnv* env, const std::string& path) {
    jclass local = env->FindClass(path.c_str());
    if (clearException(env) || !local) {
        eng::log("host: Java class %s not found; its calls are skipped", path.c_str());
        return nullptr;
    }
    // The local reference dies with the native call or thread that made it; the global one stays
    // valid for later calls from other threads.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

std::string stringFrom(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // A failed conversion leaves an exception pending, and there is nothing to release.
    if (!chars) {
        clearException(env);
        return {};
    }
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

class JniHost final : public Host {
public:
    JniHost(JavaVM* vm, JNIEnv* env, const JniClassPaths& paths) : vm_(vm), paths_(paths) {
        activity_ = globalClass(env, paths.activity);
        bridge_ = globalClass(env, paths.bridge);
        analytics_ = globalClass(env, paths.analytics);
        utility_ = globalClass(env, paths.utility);
    }
    ~JniHost() override {
        JNIEnv* env = jniEnv(vm_);
        if (!env) return;
        // Classes that were not found are null and have no reference to give back.
        for (jclass c : {activity_, bridge_, analytics_, utility_})
            if (c) env->DeleteGlobalRef(c);
    }

    void call(const std::string& method, const std::string& arg) override {
        eng::traceEmit("host", {{"call", method}, {"arg", arg}});
        const JniCall* call = find(method);
        JNIEnv* env = jniEnv(vm_);
        if (!call || !env) {
            eng::log("host: no Java method for %s", method.c_str());
            return;
        }
        jclass cls = classOf(call->cls);
        const std::string sig = jniSignature(*call, paths_.activity);
        // A class that was not found gives a null id, so it ends in the same skip as a missing
        // method.
        jmethodID id = cls ? env->GetStaticMethodID(cls, method.c_str(), sig.c_str()) : nullptr;
        // clearException stands first so that it runs even when the id is null: a failed lookup
        // leaves NoSuchMethodError pending.
        if (clearException(env) || !id) {
            if (method == "sendScreen")
                eng::log("GoogleAnalyticsJni: Failed to find static method of sendScreen");
            else eng::log("host: Java method %s%s not found, skipped", method.c_str(), sig.c_str());
            return;
        }
        if (call->takesArgument) {
            jstring s = env->NewStringUTF(arg.c_str());
            if (clearException(env) || !s) return;
            env->CallStaticVoidMethod(cls, id, s);
            // Released at once, since on an attached native thread local references pile up until
            // it detaches.
            env->DeleteLocalRef(s);
        } else {
            jobject result = env->CallStaticObjectMethod(cls, id);
            if (result) env->DeleteLocalRef(result);
        }
        if (clearException(env)) eng::log("host: Java method %s threw; ignored", method.c_str());
    }

    std::string deviceLanguage() override {
        std::string code;
        JNIEnv* env = jniEnv(vm_);
        jmethodID id = env && utility_
                           ? env->GetStaticMethodID(utility_, "getCurrentLanguage", "()Ljava/lang/String;")
                           : nullptr;
        // Tests env before clearing, as it is null when no VM thread could be had.
        if (env && clearException(env)) id = nullptr;
        if (id) {
            auto s = static_cast<jstring>(env->CallStaticObjectMethod(utility_, id));
            // The returned reference is read only if the method did not throw; otherwise code
            // stays empty and becomes "en" below.
            if (!clearException(env)) code = stringFrom(env, s);
            if (s) env->DeleteLocalRef(s);
        } else {
            eng::log("host: getCurrentLanguage not found; the device language is taken as English");
        }
        if (code.empty()) code = "en";
        eng::traceEmit("host", {{"call", "getCurrentLanguage"}, {"arg", ""}, {"result", code}});
        return code;
    }

    // The app shows its own dialogs; the game's boxes are only logged.
    void messageBox(const std::string& title, const std::string& text) override {
        eng::log("host: message box \"%s\": %s", title.c_str(), text.c_str());
    }

private:
    static const JniCall* find(std::string_view method) {
        for (const JniCall& c : kJniCalls)
            if (method == c.call) return &c;
        return nullptr;
    }
    jclass classOf(JniClass c) const {
        switch (c) {
            case JniClass::Activity: return activity_;
            case JniClass::Bridge: return bridge_;
            case JniClass::Analytics: return analytics_;
        }
        return nullptr;
    }

    JavaVM* vm_;
    JniClassPaths paths_;
    jclass activity_ = nullptr, bridge_ = nullptr, analytics_ = nullptr, utility_ = nullptr;
};

}  // namespace

std::unique_ptr<Host> makeJniHost(JavaVM* vm, JNIEnv* env, const JniClassPaths& paths) {
    return std::make_unique<JniHost>(vm, env, paths);
}

}  // namespace host
