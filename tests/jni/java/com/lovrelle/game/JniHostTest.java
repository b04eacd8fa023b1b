package com.lovrelle.game;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * Plays the game through its JNI library as the phone app would: starts it
 * headless, steps frames on this (the engine) thread, taps in window
 * pixels, and checks what the Java host classes were called with and what
 * the game logged back; and sends touches and callbacks from other Java
 * threads, as a phone's UI thread does. Mode "bridge" is the full host;
 * mode "missing" runs with an activity that lacks getInstance and an
 * analytics class that lacks sendScreen.
 */
public final class JniHostTest {
    private static final float FRAME = 1f / 60;
    private static final int HEIGHT = 768;
    private static final List<String> failures = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        String writable = args[1];
        if (mode.equals("missing")) {
            System.setProperty("lovrelle.jni.analytics", "com.lovrelle.game.NoAnalytics");
            System.setProperty("lovrelle.jni.activity", "com.lovrelle.game.BareActivity");
        }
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

        // The back key on the main screen asks for the activity.
        GameGlue.nativeBackKey();
        frames(0.1);
        expectCall("getInstance()");

        pauseAndResume();
        hostTable();
        photo(writable);

        // From here on the test's listener takes every touch: the game is
        // left where it is, once its input is back on after the photo.
        frames(1.0);
        TestHooks.recordInput(true);
        touchNatives();
        manyThreads();
        boundedInput();
        boundedCallbacks();
        oneFlushAFrame();
        oneFrameAtATime();
        refusalFlood();
    }

    // A frame native refused in every frame (called from inside it, as a
    // second GL thread would be): the refusals are logged at once the first
    // time, then at most once a second with their count, not once a frame.
    private static void refusalFlood() {
        int mark = Record.size();
        long start = System.nanoTime();
        for (int i = 0; i < 300; ++i) {
            EngineUtil.onLine = () -> GameGlue.nativeFrame(FRAME);
            EngineUtil.onLineWith = "View Scale";
            JniBridge.ScaleMyView(String.valueOf(i % 100));  // logged in the frame, each line its own
            GameGlue.nativeFrame(FRAME);
        }
        EngineUtil.onLineWith = null;
        long seconds = (System.nanoTime() - start) / 1_000_000_000L;
        // A frame a second later tells what is left.
        try {
            Thread.sleep(1100);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        GameGlue.nativeFrame(FRAME);
        List<String> told = Record.since(mark).stream().filter(c -> c.contains("engine call(s) refused")).toList();
        long counted = told.stream().mapToLong(c -> Long.parseLong(c.replaceAll("^log:host: (\\d+) .*$", "$1"))).sum();
        if (told.size() > seconds + 3 || counted != 300)
            failures.add("300 refusals told as " + counted + " in " + told.size() + " lines over " + seconds + " s");
        frames(0.1);
    }

    // Going to the background and coming back, as the activity pauses: each
    // takes effect at the next frame, on the engine thread.
    private static void pauseAndResume() {
        String before = TestHooks.engineState();
        String music = before.replaceAll(".*(music=\\S+).*", "$1");
        expectState("paused=0 effects=1.0 ", before);
        GameGlue.nativePause();
        expectState("paused=0 ", TestHooks.engineState());
        GameGlue.nativeFrame(FRAME);
        expectState("paused=1 effects=0.0 music=0.0 ", TestHooks.engineState());
        frames(0.1);
        GameGlue.nativeResume();
        expectState("paused=1 ", TestHooks.engineState());
        GameGlue.nativeFrame(FRAME);
        expectState("paused=0 effects=1.0 " + music + " ", TestHooks.engineState());
        frames(0.1);
    }

    // Every call of the host bridge reaches its Java method, found by name
    // and signature.
    private static void hostTable() {
        String[][] calls = {
            {"call_multilang", "7", "call_multilang(7)"},
            {"showMore", "", "showMore()"},
            {"hideMore", "", "hideMore()"},
            {"mainScreenTrue", "", "mainScreenTrue()"},
            {"mainScreenFalse", "", "mainScreenFalse()"},
            {"getInstance", "", "getInstance()"},
            {"SaveImageAndroidJNI", "probe.png", "SaveImageAndroidJNI(probe.png)"},
            {"SaveImageToGallery", "probe.png", "SaveImageToGallery(probe.png)"},
            {"sendScreen", "Probe", "sendScreen(Probe)"},
        };
        for (String[] c : calls) {
            int mark = Record.size();
            TestHooks.hostCall(c[0], c[1]);
            List<String> seen = Record.since(mark);
            if (!seen.contains(c[2])) failures.add("host call " + c[0] + " did not reach Java: " + seen);
        }
    }

    // Each touch native and the back key reach the engine's listeners at the
    // next frame, where they were sent, on the engine thread.
    private static void touchNatives() {
        int mark = Record.size();
        GameGlue.nativeTouchDown(100, HEIGHT - 200);
        if (!inputSince(mark).isEmpty()) failures.add("a touch was delivered before the next frame");
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeTouchMove(150, HEIGHT - 250);
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeTouchMove(160, HEIGHT - 260);
        GameGlue.nativeTouchUp(161, HEIGHT - 261);
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeBackKey();
        GameGlue.nativeFrame(FRAME);
        List<String> expected = Arrays.asList("input:began 100 200", "input:moved 150 250", "input:moved 160 260",
                                              "input:ended 161 261", "input:back 0 0");
        if (!inputSince(mark).equals(expected)) failures.add("touch natives gave " + inputSince(mark));
        expectOnEngineThread("input:", mark);
        frames(3.0);  // the back key left the photo scene: its transition ends
    }

    // Eight threads tap, drag and call back while frames run: everything
    // reaches the game on the engine thread, and nothing is lost that the
    // queue's bounds did not drop.
    private static void manyThreads() throws InterruptedException {
        final int threads = 8, gestures = 40;
        int mark = Record.size();
        long framesBefore = frameCount();
        CountDownLatch start = new CountDownLatch(1);
        List<Thread> senders = new ArrayList<>();
        for (int i = 0; i < threads; ++i) {
            final float x = 50 + 100 * i;
            Thread t = new Thread(() -> {
                try {
                    start.await();
                } catch (InterruptedException e) {
                    return;
                }
                for (int g = 0; g < gestures; ++g) {
                    GameGlue.nativeTouchDown(x, 300);
                    for (int m = 1; m <= 3; ++m) GameGlue.nativeTouchMove(x + m, 300 + m);
                    GameGlue.nativeTouchUp(x + 3, 303);
                    JniBridge.saveShareCallback();
                }
            }, "ui-" + i);
            senders.add(t);
            t.start();
        }
        start.countDown();
        while (senders.stream().anyMatch(Thread::isAlive)) GameGlue.nativeFrame(FRAME);
        for (Thread t : senders) t.join();
        frames(0.1);
        if (frameCount() <= framesBefore) failures.add("no frame ran while the threads sent");
        expectOnEngineThread("input:", mark);
        expectOnEngineThread("log:Sharing Done", mark);
        endRunOfLines();
        List<String> seen = Record.since(mark);
        long done = timesLogged(seen, "Sharing Done");
        boolean dropped = seen.stream().anyMatch(c -> c.contains("callbacks dropped"));
        final int all = threads * gestures;
        if (done == 0 || done > all || (done < all && !dropped))
            failures.add(done + " of " + all + " callbacks delivered, dropped logged: " + dropped);
        if (inputSince(mark).stream().noneMatch(c -> c.startsWith("input:began")))
            failures.add("no touch from the threads arrived");
    }

    // A finger dragging through a stalled frame: the oldest moves merge so
    // the queue stays bounded; the touch's start, end and latest places stay.
    private static void boundedInput() throws InterruptedException {
        int mark = Record.size();
        Thread ui = new Thread(() -> {
            GameGlue.nativeTouchDown(10, HEIGHT - 20);
            for (int x = 11; x <= 310; ++x) GameGlue.nativeTouchMove(x, HEIGHT - 20);
            GameGlue.nativeTouchUp(310, HEIGHT - 20);
        }, "ui");
        ui.start();
        ui.join();
        GameGlue.nativeFrame(FRAME);
        List<String> input = inputSince(mark);
        List<String> moved = new ArrayList<>();
        for (String c : input)
            if (c.startsWith("input:moved")) moved.add(c);
        // 302 events, 256 kept: the 46 oldest moves merged into the next.
        if (input.size() != 256 || !input.get(0).equals("input:began 10 20")
            || !input.get(255).equals("input:ended 310 20") || moved.size() != 254
            || !moved.get(0).equals("input:moved 57 20") || !moved.get(253).equals("input:moved 310 20"))
            failures.add("a drag of 300 moves in one frame gave " + input.size() + " events: "
                         + (input.isEmpty() ? "" : input.get(0) + " ... " + input.get(input.size() - 1))
                         + (moved.isEmpty() ? "" : ", moves from " + moved.get(0)));
        expectLogged("host: 46 touch moves merged into the next (the queue holds 256 input events)");
    }

    // A flood of callbacks in one frame: 64 are delivered, the rest dropped
    // with one log line.
    private static void boundedCallbacks() throws InterruptedException {
        int mark = Record.size();
        List<Thread> senders = new ArrayList<>();
        for (int i = 0; i < 4; ++i) {
            Thread t = new Thread(() -> {
                for (int n = 0; n < 500; ++n) JniBridge.saveShareCallback();
            }, "flood-" + i);
            senders.add(t);
            t.start();
        }
        for (Thread t : senders) t.join();
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeFrame(FRAME);
        endRunOfLines();
        List<String> seen = Record.since(mark);
        long done = timesLogged(seen, "Sharing Done");
        if (done != 64) failures.add(done + " of 2000 flooded callbacks delivered, not 64");
        if (!seen.contains("log:host: 1936 callbacks dropped (the queue holds 64 a frame)"))
            failures.add("no log line for the dropped callbacks");
    }

    // Callbacks that each save the settings, delivered in one frame, save
    // them once.
    private static void oneFlushAFrame() throws InterruptedException {
        TestHooks.countSettingsFlushes();
        Thread app = new Thread(() -> {
            for (int n = 0; n < 50; ++n) JniBridge.isAdColonyAdAvailable();
        }, "ads");
        app.start();
        app.join();
        GameGlue.nativeFrame(FRAME);
        int flushes = TestHooks.settingsFlushes();
        if (flushes != 1) failures.add("50 callbacks in one frame flushed the settings " + flushes + " times");
    }

    // A frame native called while a frame runs (from a second thread, or
    // from inside the frame) is refused and logged; the frame goes on.
    private static void oneFrameAtATime() {
        long before = frameCount();
        EngineUtil.onLine = () -> {
            Thread second = new Thread(() -> GameGlue.nativeFrame(FRAME), "second-gl");
            second.start();
            try {
                second.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            GameGlue.nativeFrame(FRAME);
        };
        EngineUtil.onLineWith = "AdColony Video Compelte";
        JniBridge.AdColonyVideoShown();
        GameGlue.nativeFrame(FRAME);
        if (EngineUtil.onLineWith != null) failures.add("the callback did not run in the frame");
        long ran = frameCount() - before;
        if (ran != 1) failures.add(ran + " frames ran for one frame call and two refused");
        expectLogged("host: 2 engine call(s) refused: made while another ran (one engine thread only)");
        frames(0.1);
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
        // The back key on the main screen asks for the activity's instance,
        // which this app lacks: the call is skipped and the game goes on.
        frames(3.0);
        GameGlue.nativeBackKey();
        frames(0.1);
        expectLogged("host: Java method getInstance()Lcom/lovrelle/game/BareActivity; not found, skipped");
        frames(0.5);
    }

    // --- helpers -----------------------------------------------------------------------------

    private static void frames(double seconds) {
        int n = Math.max(1, (int) Math.round(seconds / FRAME));
        for (int i = 0; i < n; ++i) GameGlue.nativeFrame(FRAME);
    }

    // A tap at a point of the scenes' 16:9 layout (design units, origin
    // bottom-left), sent in window pixels where this 4:3 window shows it: the
    // 16:9 picture a quarter less high, about the screen's middle.
    private static void tap(float x, float y) {
        float shown = HEIGHT - (384 + (y - 384) * 0.75f);
        GameGlue.nativeTouchDown(x, shown);
        GameGlue.nativeFrame(FRAME);
        GameGlue.nativeTouchUp(x, shown);
        GameGlue.nativeFrame(FRAME);
    }

    private static long frameCount() {
        return Long.parseLong(TestHooks.engineState().replaceAll(".*frames=(\\d+).*", "$1"));
    }

    private static List<String> inputSince(int mark) {
        List<String> out = new ArrayList<>();
        for (String c : Record.since(mark))
            if (c.startsWith("input:")) out.add(c);
        return out;
    }

    private static void expectOnEngineThread(String prefix, int mark) {
        String engine = Thread.currentThread().getName();
        for (String t : Record.threadsOf(prefix, mark))
            if (!t.equals(engine)) {
                failures.add(prefix + " delivered on " + t);
                return;
            }
    }

    private static void expectState(String prefix, String state) {
        if (!state.startsWith(prefix)) failures.add("engine state " + state + ", expected " + prefix + "...");
    }

    private static void expectCall(String call) {
        if (!Record.calls().contains(call)) failures.add("missing call " + call);
    }

    private static void expectLogged(String line) { expectCall("log:" + line); }

    // How often `line` was logged in one run of it: the log writes a line
    // said again and again its first 20 times, then with its count (at
    // every 100th time and when another line ends the run, as
    // endRunOfLines does).
    private static void endRunOfLines() {
        JniBridge.interstialAdClosed();  // logs a line of its own
        GameGlue.nativeFrame(FRAME);
    }

    private static long timesLogged(List<String> seen, String line) {
        long plain = seen.stream().filter(c -> c.equals("log:" + line)).count();
        long counted = seen.stream().filter(c -> c.startsWith("log:" + line + " [said "))
                           .mapToLong(c -> Long.parseLong(c.replaceAll("\\D", ""))).max().orElse(0);
        return Math.max(plain, counted);
    }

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
