package com.lovrelle.game;

/** The activity's static side as the game calls it. */
public class AppActivity {
    private static final AppActivity instance = new AppActivity();

    public static void call_multilang(String id) { Record.add("call_multilang(" + id + ")"); }

    public static AppActivity showMore() { Record.add("showMore()"); return instance; }

    public static AppActivity hideMore() { Record.add("hideMore()"); return instance; }

    public static AppActivity mainScreenTrue() { Record.add("mainScreenTrue()"); return instance; }

    public static AppActivity mainScreenFalse() { Record.add("mainScreenFalse()"); return instance; }

    public static AppActivity getInstance() { Record.add("getInstance()"); return instance; }
}
