package com.lovrelle.game;

/** Natives only the test library has. */
public class TestHooks {
    /** Puts the photo scene up with {@code winner} (1..3) as the quiz's winner. */
    public static native void enterPhotoScene(int winner);
}
