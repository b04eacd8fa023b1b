package com.lovrelle.game;

/** The engine glue's utility side: the device language and the game's log. */
public class EngineUtil {
    /** Run (once) when a log line containing {@link #onLineWith} arrives. */
    static volatile String onLineWith;
    static volatile Runnable onLine;

    public static String getCurrentLanguage() { Record.add("getCurrentLanguage()"); return "de"; }

    public static void log(String line) {
        Record.add("log:" + line);
        String with = onLineWith;
        if (with != null && line.contains(with)) {
            onLineWith = null;
            onLine.run();
        }
    }
}
