package com.lovrelle.game;

/** Sharing and the gallery, and the app's callbacks into the game. */
public class JniBridge {
    public static void SaveImageAndroidJNI(String file) { Record.add("SaveImageAndroidJNI(" + file + ")"); }

    public static void SaveImageToGallery(String file) { Record.add("SaveImageToGallery(" + file + ")"); }

    public static native void ScaleMyView(String n);

    public static native void isAdColonyAdAvailable();

    public static native void AdColonyVideoShown();

    public static native void saveShareCallback();

    public static native void interstialAdClosed();
}
