package com.lovrelle.game;

/** The engine glue's utility side: the device language and the game's log. */
public class EngineUtil {
    public static String getCurrentLanguage() { Record.add("getCurrentLanguage()"); return "de"; }

    public static void log(String line) { Record.add("log:" + line); }
}
