package com.lovrelle.game;

/**
 * An activity that has no getInstance, which the game calls on its main
 * screen: that call must be skipped.
 */
public class BareActivity {
    public static void call_multilang(String id) { Record.add("call_multilang(" + id + ")"); }
}
