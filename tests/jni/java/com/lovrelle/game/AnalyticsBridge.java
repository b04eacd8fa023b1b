package com.lovrelle.game;

/** Screen names for analytics. */
public class AnalyticsBridge {
    public static void sendScreen(String name) { Record.add("sendScreen(" + name + ")"); }
}
