package com.lovrelle.game;

import java.util.ArrayList;
import java.util.List;

/** What the host classes were called with, in order, with the calling thread. */
public final class Record {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> threads = new ArrayList<>();

    private Record() {}

    static synchronized void add(String call) {
        calls.add(call);
        threads.add(Thread.currentThread().getName());
    }

    public static synchronized List<String> calls() { return new ArrayList<>(calls); }

    /** The thread of the first call equal to {@code call}, or null. */
    public static synchronized String threadOf(String call) {
        int i = calls.indexOf(call);
        return i < 0 ? null : threads.get(i);
    }
}
