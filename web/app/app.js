// The page as an app on a phone or a tablet, around the game's canvas:
// - the writable folder kept across visits in IndexedDB (one record a
//   file, written whole after each whole file the game writes);
// - the phone's lifecycle: the page hidden or held upright pauses and mutes
//   the game, shown sideways again resumes it; the browser's back is the
//   game's back key and the page stays;
// - the screen: full screen and landscape on the first touch, a picture
//   asking to turn the device while upright, nothing of the page that moves;
// - the share sheet and downloads for the game's pictures;
// - the service worker that keeps the build for offline visits.
// It sends nothing anywhere: every request it makes is to its own origin.
'use strict';

(function() {
// The folder the game writes its settings and pictures to (the writable
// folder the web program sets); everything under it is kept.
const ROOT = '/data/lovrelle/';
const DB_NAME = 'lovrelle';
const DB_FILES = 'files';

const say = (text) => console.log('app: ' + text);

// --- the store -------------------------------------------------------------

// The writable folder's files in IndexedDB, keyed by path. Each write is
// one put in a transaction of its own, so a record is the whole old file
// or the whole new one; a refused write (the store full) leaves the old.
class Store {
    constructor() {
        this.db = null;
        this.refusedSaid = false;
    }

    // Opens the store and gives its records ({path, bytes}); none, with one
    // line, where the browser keeps nothing.
    open() {
        const none = (why) => {
            say('storage: ' + why + '; the game starts clean and keeps this visit in memory only');
            return [];
        };
        let request;
        try {
            if (!self.indexedDB) return Promise.resolve(none('this browser keeps nothing (no IndexedDB)'));
            request = indexedDB.open(DB_NAME, 1);
        } catch (e) {
            return Promise.resolve(none('this browser keeps nothing (' + e.name + ')'));
        }
        return new Promise((resolve) => {
            request.onupgradeneeded = () => request.result.createObjectStore(DB_FILES, {keyPath: 'path'});
            request.onerror = () =>
                resolve(none('the store did not open (' + (request.error && request.error.name) + ')'));
            request.onblocked = () => resolve(none('the store is held by an older copy of the page'));
            request.onsuccess = () => {
                const db = request.result;
                let all;
                try {
                    all = db.transaction(DB_FILES).objectStore(DB_FILES).getAll();
                } catch (e) {
                    resolve(none('the store cannot be read (' + e.name + ')'));
                    return;
                }
                all.onsuccess = () => {
                    this.db = db;
                    resolve(all.result);
                };
                all.onerror = () =>
                    resolve(none('the store cannot be read (' + (all.error && all.error.name) + ')'));
            };
        });
    }

    keep(path, bytes) {
        if (!this.db) return;
        let tx;
        try {
            tx = this.db.transaction(DB_FILES, 'readwrite');
            tx.objectStore(DB_FILES).put({path: path, bytes: bytes});
        } catch (e) {
            this.refused(path, e);
            return;
        }
        tx.oncomplete = () => { this.refusedSaid = false; };
        tx.onabort = () => this.refused(path, tx.error);
    }

    refused(path, error) {
        if (this.refusedSaid) return;  // one line until a write is kept again
        this.refusedSaid = true;
        const why = error && error.name === 'QuotaExceededError' ?
            'the store is full' :
            'the store refused it (' + (error && error.name) + ')';
        say('storage: ' + path.slice(ROOT.length) + ' not kept (' + why + '); the last kept copy stays');
    }
}

// --- pictures --------------------------------------------------------------

function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    // The download has its bytes once it started; the page lives on for hours.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    say('downloaded ' + name);
}

async function share(bytes, name) {
    const file = new File([bytes], name, {type: 'image/png'});
    if (!(navigator.canShare && navigator.share && navigator.canShare({files: [file]}))) {
        say('this browser shares no files: ' + name + ' downloaded instead');
        download(bytes, name);
        return;
    }
    try {
        await navigator.share({files: [file]});
        say('shared ' + name);
    } catch (e) {
        if (e.name === 'AbortError') say('share sheet closed');
        else {
            say('share failed (' + e.name + '): ' + name + ' downloaded instead');
            download(bytes, name);
        }
    }
}

// --- the phone's lifecycle and screen -----------------------------------------

const TURN_PICTURE = '<svg viewBox="0 0 200 200" width="40%" height="40%" aria-hidden="true">' +
    '<rect x="70" y="30" width="60" height="110" rx="10" fill="none" stroke="#fff" stroke-width="8"/>' +
    '<rect x="45" y="95" width="110" height="60" rx="10" fill="#ff6fa5" stroke="#fff" stroke-width="8"/>' +
    '<path d="M150 40 A60 60 0 0 1 175 95" fill="none" stroke="#fff" stroke-width="8"/>' +
    '<path d="M162 92 L176 100 L184 84" fill="none" stroke="#fff" stroke-width="8"/></svg>';

// options.keep false: nothing is loaded or kept (a scripted run).
function attach(Module, options = {}) {
    const store = new Store();
    const FS = () => Module.FS;
    let started = false;  // the game's main ran
    let paused = false;   // what the game was last told
    let turn = null;

    const call = (name) => {
        const f = Module['_lovrelle_page_' + name];
        if (started && f) f();
    };
    const upright = () => innerHeight > innerWidth;
    // Paused while hidden or held upright; told once per change.
    const update = () => {
        if (turn) turn.hidden = !upright();
        const want = document.hidden || upright();
        if (!started || want === paused) return;
        paused = want;
        say(want ? (document.hidden ? 'page hidden: the game pauses' : 'held upright: the game waits') :
                   'page shown sideways: the game resumes');
        call(want ? 'background' : 'foreground');
    };

    // The back gesture: one entry of the page's own to go back from, put
    // back each time, so that back reaches the game and the page stays.
    // Chrome's back button skips the entries a page pushed before any
    // gesture (and again after a back), so the page's entry is pushed anew,
    // once, on the next gesture: the device's back then lands on the page.
    const onGuard = () => !!(history.state && history.state.lovrelle === 'game');
    const armBack = () => {
        if (!onGuard()) history.pushState({lovrelle: 'game', gesture: false}, '');
    };
    const armBackWithGesture = () => {
        if (started && onGuard() && !history.state.gesture) history.pushState({lovrelle: 'game', gesture: true}, '');
    };
    for (const type of ['pointerup', 'keydown'])
        addEventListener(type, armBackWithGesture, {capture: true, passive: true});
    addEventListener('popstate', () => {
        armBack();
        if (started) {
            say('back');
            call('back');
        }
    });

    // Nothing of the page moves under a finger.
    const still = (e) => e.preventDefault();
    document.addEventListener('touchmove', still, {passive: false});
    for (const type of ['gesturestart', 'contextmenu', 'selectstart', 'dblclick'])
        document.addEventListener(type, still);

    // Full screen and sideways on the first touch (browsers allow both only
    // from a gesture, and not all of them allow the lock).
    const firstTouch = (e) => {
        if (e.pointerType !== 'touch') return;
        removeEventListener('pointerdown', firstTouch, true);
        const page = document.documentElement;
        if (!page.requestFullscreen || document.fullscreenElement) return;
        page.requestFullscreen({navigationUI: 'hide'})
            .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
            .then(() => say('full screen, sideways'))
            .catch((err) => say('full screen or the sideways lock not allowed here (' + err.name + ')'));
    };
    // A scripted run's touches are a test's: the page stays as it is.
    if (options.keep !== false) addEventListener('pointerdown', firstTouch, true);

    Module.lovrelleApp = {
        root: ROOT,
        share: share,
        download: download,
        // A whole file the game put in place (Files' whole-write hook).
        fileWritten: (path) => {
            if (!path.startsWith(ROOT)) return;
            let bytes;
            try {
                bytes = FS().readFile(path);
            } catch (e) {
                return;  // gone again already: the next write keeps it
            }
            store.keep(path, bytes);
        },
    };

    Module.preRun = [].concat(Module.preRun || [], () => {
        Module.addRunDependency('lovrelle-store');
        (options.keep === false ? Promise.resolve([]) : store.open()).then((records) => {
            FS().mkdirTree(ROOT);
            for (const r of records) {
                if (typeof r.path !== 'string' || !r.path.startsWith(ROOT) || r.path.includes('/../'))
                    continue;
                FS().mkdirTree(r.path.slice(0, r.path.lastIndexOf('/')));
                FS().writeFile(r.path, r.bytes);
            }
            if (store.db) say('storage: ' + records.length + ' kept files loaded');
            Module.removeRunDependency('lovrelle-store');
        });
    });
    Module.postRun = [].concat(Module.postRun || [], () => {
        started = true;
        turn = document.createElement('div');
        turn.id = 'turn-device';
        turn.innerHTML = TURN_PICTURE;
        document.body.appendChild(turn);
        armBack();
        update();
    });
    document.addEventListener('visibilitychange', update);
    addEventListener('resize', update);
    addEventListener('orientationchange', update);

    // A scripted run keeps no offline copy either (a page already under the
    // worker is still served by it).
    if (options.keep !== false && 'serviceWorker' in navigator && self.isSecureContext) {
        navigator.serviceWorker.register('sw.js').catch((e) => say('offline copy not kept (' + e.name + ')'));
    }
}

self.LovrelleApp = {
    attach: attach
};
})();
