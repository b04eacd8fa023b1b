// Test-only natives of the JNI test library: put a scene up directly, so
// the JVM test reaches the photo without playing the whole story first.
#include <jni.h>

#include "base/globals.h"
#include "engine/director.h"
#include "story/Phase5.h"

extern "C" JNIEXPORT void JNICALL Java_com_lovrelle_game_TestHooks_enterPhotoScene(JNIEnv*, jclass,
                                                                                   jint winner) {
    whichChar = winner;
    eng::Director::get().replaceScene(Phase5::createScene());
}
