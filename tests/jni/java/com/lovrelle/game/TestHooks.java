package com.lovrelle.game;

/** Natives only the test library has. */
public class TestHooks {
    /** Puts the photo scene up with {@code winner} (1..3) as the quiz's winner. */
    public static native void enterPhotoScene(int winner);

    /** Makes the game's host call {@code method} with {@code arg}, as the game would. */
    public static native void hostCall(String method, String arg);

    /**
     * From now on every touch (in design units) and back key the engine's
     * listeners get is recorded as "input:began X Y", "input:moved X Y",
     * "input:ended X Y", "input:back 0 0", on the thread that delivers it;
     * {@code swallow}: the game no longer gets the touches.
     */
    public static native void recordInput(boolean swallow);

    /** "paused=0|1 effects=V music=V frames=N" of the engine now. */
    public static native String engineState();

    /** From now on the settings are kept in memory and their flushes counted. */
    public static native void countSettingsFlushes();

    /** Flushes counted since countSettingsFlushes. */
    public static native int settingsFlushes();
}
