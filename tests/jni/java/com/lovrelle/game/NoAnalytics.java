package com.lovrelle.game;

/** An analytics class that lacks sendScreen. */
public class NoAnalytics {
    public static void somethingElse(String name) { Record.add("somethingElse(" + name + ")"); }
}
