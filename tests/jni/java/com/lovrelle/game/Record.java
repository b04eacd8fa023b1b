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

    /** The calls from index {@code from} on. */
    public static synchronized List<String> since(int from) { return new ArrayList<>(calls.subList(from, calls.size())); }

    public static synchronized int size() { return calls.size(); }

    /** The thread of the first call equal to {@code call}, or null. */
    public static synchronized String threadOf(String call) {
        int i = calls.indexOf(call);
        return i < 0 ? null : threads.get(i);
    }

    /** The threads of the calls from index {@code from} on that start with {@code prefix}. */
    public static synchronized List<String> threadsOf(String prefix, int from) {
        List<String> out = new ArrayList<>();
        for (int i = from; i < calls.size(); ++i)
            if (calls.get(i).startsWith(prefix)) out.add(threads.get(i));
        return out;
    }
}
