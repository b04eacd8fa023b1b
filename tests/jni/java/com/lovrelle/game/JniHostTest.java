package com.lovrelle.game;

import java.util.ArrayList;
import java.util.List;

/**
 * Plays the game through its JNI library as the phone app would: starts it
 * headless, steps frames on this (the engine) thread, taps in window
 * pixels, and checks what the Java host classes were called with and what
 * the game logged back. Mode "bridge" is the full host; mode "missing" runs
 * with an analytics class that lacks sendScreen.
 */
public final class JniHostTest {
    private static final float FRAME = 1f / 60;
    private static final int HEIGHT = 768;
    private static final List<String> failures = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        String writable = args[1];
        if (mode.equals("missing")) System.setProperty("lovrelle.jni.analytics", "com.lovrelle.game.NoAnalytics");
        System.loadLibrary("lovrelle_jni_test");
        GameGlue.nativeInit(writable, "", 1);
        GameGlue.nativeSurfaceReady(1024, HEIGHT);
        if (mode.equals("missing")) missingAnalytics();
        else bridge(writable);
        if (!failures.isEmpty()) {
            for (String f : failures) System.err.println("FAILED: " + f);
            System.err.println("calls seen: " + Record.calls());
            System.exit(1);
        }
        System.out.println("JNI host test (" + mode + ") passed");
    }

    private static void bridge(String writable) throws Exception {
        // Launch: the device language is asked, the id told to the activity.
        expectCall("getCurrentLanguage()");
        expectCall("call_multilang(10)");
        frames(5.5);  // the splash, the round fade, the main screen's opening
        expectCall("sendScreen(Lovrelle : MainScreen)");

        // Play, then the level screen's language popup: French.
        tap(255, 405);
        frames(2.5);
        expectCall("sendScreen(Lovrelle : LevelScreen)");
        tap(137, 710);
        frames(1.0);
        tap(454, 594);
        frames(2.5);
        expectCall("call_multilang(19)");
        expectAfter("call_multilang(19)", "sendScreen(Lovrelle : MainScreen)");

        // Callbacks from another Java thread reach the game on the next frame,
        // on the engine thread.
        Thread other = new Thread(() -> {
            JniBridge.ScaleMyView("20");
            JniBridge.isAdColonyAdAvailable();
            JniBridge.AdColonyVideoShown();
            JniBridge.saveShareCallback();
            JniBridge.interstialAdClosed();
        }, "host-callbacks");
        other.start();
        other.join();
        String[] effects = {
            "log:20 View Scale",
            "log:host: message box \"AdColony ad Available\": AdColony ad Available",
            "log:host: message box \"AdColony Video Compelte\": AdColony Video Compelte",
            "log:Sharing Done",
            "log:Admob Interstial Ad Closed From democlass",
        };
        for (String e : effects)
            if (Record.calls().contains(e)) failures.add("delivered before the next frame: " + e);
        frames(0.1);
        String engineThread = Thread.currentThread().getName();
        for (String e : effects) {
            expectCall(e);
            String t = Record.threadOf(e);
            if (t != null && !t.equals(engineThread)) failures.add(e + " delivered on " + t);
        }

        // The back key on the main screen asks for the activity, which this
        // app lacks: the call is skipped and the game goes on.
        GameGlue.nativeBackKey();
        frames(0.1);
        expectLogged("host: Java method getInstance()Lcom/lovrelle/game/AppActivity; not found, skipped");

        // Going to the background and coming back, as the activity pauses.
        GameGlue.nativePause();
        frames(0.1);
        GameGlue.nativeResume();
        frames(0.1);

        photo(writable);
    }

    // The photo scene: share sends the snapshot, the camera the photo, each
    // written in the writable folder first.
    private static void photo(String writable) {
        JniBridge.ScaleMyView("99");  // the whole screen again: no banner
        frames(0.6);
        TestHooks.enterPhotoScene(3);
        frames(10.0);  // the winner's entrance; the buttons are up at 8.7 s
        expectCall("sendScreen(Lovrelle : Phase5)");
        tap(53, 85);  // share
        frames(0.2);
        expectCall("SaveImageAndroidJNI(Image_Save.png)");
        expectFile(writable, "Image_Save.png");
        tap(53, 210);  // camera
        frames(0.3);
        if (Record.calls().contains("SaveImageToGallery(Camera_Image_Save.png)"))
            failures.add("the gallery was asked before the photo was shown");
        frames(0.4);
        expectCall("SaveImageToGallery(Camera_Image_Save.png)");
        expectFile(writable, "Camera_Image_Save.png");
    }

    private static void missingAnalytics() {
        frames(2.6);
        expectLogged("GoogleAnalyticsJni: Failed to find static method of sendScreen");
        for (String c : Record.calls())
            if (c.startsWith("sendScreen(") || c.startsWith("somethingElse(")) failures.add("unexpected " + c);
        // The rest of the host still answers.
        expectCall("call_multilang(10)");
    }

    // --- helpers -----------------------------------------------------------------------------

    private static void frames(double seconds) {
        int n = Math.max(1, (int) Math.round(seconds / FRAME));
        for (int i = 0; i < n; ++i) GameGlue.nativeFrame(FRAME);
    }

    // A tap at a design point (origin bottom-left), sent in window pixels.
    private static void tap(float x, float y) {
        GameGlue.nativeTouchDown(x, HEIGHT - y);
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeTouchUp(x, HEIGHT - y);
        GameGlue.nativeFrame(FRAME);
    }

    private static void expectCall(String call) {
        if (!Record.calls().contains(call)) failures.add("missing call " + call);
    }

    private static void expectLogged(String line) { expectCall("log:" + line); }

    private static void expectFile(String dir, String name) {
        java.io.File f = new java.io.File(dir, name);
        if (!f.isFile() || f.length() == 0) failures.add("no picture " + name + " in " + dir);
    }

    private static void expectAfter(String first, String then) {
        List<String> calls = Record.calls();
        int i = calls.indexOf(first);
        if (i < 0 || !calls.subList(i + 1, calls.size()).contains(then))
            failures.add("no " + then + " after " + first);
    }
}
