package com.lovrelle.game;

/** The natives the app's engine glue calls. */
public class GameGlue {
    public static native void nativeInit(String writableDir, String contentDirs, int seed);

    public static native void nativeSurfaceReady(int width, int height);

    public static native void nativeFrame(float dt);

    public static native void nativeTouchDown(float x, float y);

    public static native void nativeTouchMove(float x, float y);

    public static native void nativeTouchUp(float x, float y);

    public static native void nativeBackKey();

    public static native void nativePause();

    public static native void nativeResume();
}
