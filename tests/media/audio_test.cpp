// The SDL_mixer backend on SDL's dummy audio driver: ids, stopping by id,
// running out of channels, formats by content, the recorded calls, and
// voices waiting for their decode.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "engine/audio.h"
#include "engine/audio_limiter.h"
#include "engine/audio_sdl.h"
#include "engine/director.h"
#include "engine/media_libraries.h"
#include "engine/trace.h"
#include "engine/workers.h"
#include "media_support.h"

using namespace eng;

namespace {

// A mono 16-bit PCM WAV of a tone.
void writeWav(const std::string& path, float seconds) {
    const int rate = 22050, n = int(rate * seconds);
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[size_t(i)] = int16_t(8000 * std::sin(i * 0.05));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + uint32_t(n) * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, uint32_t(n) * 2);
    o.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * 2));
}

// Decodes handed over by a backend, run when the test says.
struct HeldDecodes {
    std::vector<std::packaged_task<void()>> jobs;
    DecodeRunner runner() {
        return [this](std::function<void()> job) {
            jobs.emplace_back(std::move(job));
            return jobs.back().get_future();
        };
    }
    void runAll() {
        for (auto& j : jobs)
            if (j.valid()) j();
        jobs.clear();
    }
};

// Channels the mixer plays now (paused ones too).
int sounding() { return media::mixer()->Playing(-1); }

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setLogEcho(false);
        dir = media_test::scratchDir("audio");
        saved = Files::get().searchPaths();
        Files::get().setSearchPaths({dir});
        writeWav(dir + "tone.wav", 2.0f);
        writeWav(dir + "disguised.mp3", 2.0f);  // WAV bytes behind an mp3 name
        std::ofstream(dir + "junk.wav") << "definitely not a sound";
    }
    void TearDown() override {
        Audio::get().setBackend(makeNullAudioBackend());
        Files::get().setSearchPaths(saved);
    }
    std::string dir;
    std::vector<std::string> saved;
};

}  // namespace

TEST_F(SdlAudio, StopByIdCutsThatEffectAndIsRecorded) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b) << "the dummy driver always opens";
    Audio::get().setBackend(std::move(b));
    std::vector<TraceEvent> events;
    int h = addTraceListener([&](const TraceEvent& e) { events.push_back(e); });
    Audio& a = Audio::get();
    int first = a.playEffect("tone.wav");
    int second = a.playEffect("tone.wav");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(a.backend().isPlaying(first));
    a.stopEffect(first);
    EXPECT_FALSE(a.backend().isPlaying(first));
    EXPECT_TRUE(a.backend().isPlaying(second)) << "only that id stops";
    removeTraceListener(h);

    bool sawStop = false;
    for (const auto& e : events)
        if (e.ev == "stop")
            for (const auto& [k, v] : e.fields)
                if (std::holds_alternative<int>(v) && std::get<int>(v) == first) sawStop = true;
    EXPECT_TRUE(sawStop) << "the recording layer sees the stop with the effect id";

    a.stopAllEffects();
    EXPECT_FALSE(a.backend().isPlaying(second));
}

TEST_F(SdlAudio, PauseResumeAndLoops) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    int id = b->playEffect(dir + "tone.wav", true, 1, 0, 1);
    ASSERT_GT(id, 0);
    b->pauseAllEffects();
    EXPECT_TRUE(b->isPlaying(id)) << "paused, not stopped";
    b->resumeAllEffects();
    b->setEffectsVolume(0.5f);
    EXPECT_TRUE(b->isPlaying(id));
    b->stopEffect(id);
    EXPECT_FALSE(b->isPlaying(id));
    b->stopEffect(id);      // twice is harmless
    b->stopEffect(424242);  // unknown id too
}

TEST_F(SdlAudio, OutOfChannelsTheOldestEffectIsCut) {
    HeldDecodes held;
    auto b = makeSdlAudioBackend(3, held.runner());
    ASSERT_TRUE(b);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(b->playEffect(dir + "tone.wav", true, 1, 0, 1));
    for (int id : ids) ASSERT_GT(id, 0);
    held.runAll();  // all four start, in the order they were played
    EXPECT_FALSE(b->isPlaying(ids[0])) << "the oldest gave way";
    EXPECT_TRUE(b->isPlaying(ids[1]));
    EXPECT_TRUE(b->isPlaying(ids[2]));
    EXPECT_TRUE(b->isPlaying(ids[3])) << "the new effect is not lost";
    // Stopping an effect whose channel was reused leaves the new one alone.
    b->stopEffect(ids[0]);
    EXPECT_TRUE(b->isPlaying(ids[3]));
}

TEST_F(SdlAudio, ManyEffectsGetChannelsOnDemand) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(b->playEffect(dir + "tone.wav", false, 1, 0, 1));
    for (int id : ids) EXPECT_TRUE(b->isPlaying(id));
}

TEST_F(SdlAudio, FormatByContentAndBadFilesLogOnce) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    EXPECT_GT(b->playEffect(dir + "disguised.mp3", false, 1, 0, 1), 0);
    media_test::LogCapture logs;
    EXPECT_EQ(b->playEffect(dir + "junk.wav", false, 1, 0, 1), 0);
    EXPECT_EQ(b->playEffect(dir + "junk.wav", false, 1, 0, 1), 0);
    EXPECT_EQ(logs.count("junk.wav"), 1);
    b->playMusic(dir + "junk.wav", true);
    b->playMusic(dir + "junk.wav", true);
    EXPECT_EQ(logs.count("junk.wav"), 2) << "one more line for the music attempt";
    b->playMusic(dir + "tone.wav", true);
    b->setMusicVolume(0.3f);
    b->stopMusic();
}

// Only the kinds of file sounds come in reach a decoder: a tracker module, a
// MIDI file or the module decoder's text formats (which keep memory for good
// at every attempt) are refused by their first bytes, with the reason.
TEST_F(SdlAudio, OnlySoundFormatsReachADecoder) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"abc.mp3", "X:1\nT:tune\nM:4/4\nK:C\nabcd|"},
        {"midi.mp3", std::string("MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\57\0", 26)},
        {"module.mp3", std::string(1084, '\0') + "M.K."},
    };
    media_test::LogCapture logs;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir + c.name, std::ios::binary) << c.bytes;
        EXPECT_EQ(b->playEffect(dir + c.name, false, 1, 0, 1), 0);
        EXPECT_EQ(logs.count(std::string(c.name) + "': not a WAV, AIFF, Ogg, FLAC or MP3 file"), 1);
        EXPECT_FALSE(decodesAsSound(std::vector<unsigned char>(c.bytes.begin(), c.bytes.end())));
    }
    b->playMusic(dir + "abc.mp3", true);
    EXPECT_EQ(logs.count("music '" + dir + "abc.mp3': not a WAV"), 1);
    EXPECT_GT(b->playEffect(dir + "disguised.mp3", false, 1, 0, 1), 0);
}

// A sound in the user's folder that does not decode gives way to the pack's.
TEST_F(SdlAudio, ADamagedSoundFallsBackToTheNextFolder) {
    const std::string user = media_test::scratchDir("audio-user");
    std::ofstream(user + "tone.wav") << "a damaged copy";
    Files::get().setSearchPaths({user, dir});
    Audio::get().setBackend(makeSdlAudioBackend());
    media_test::LogCapture logs;
    EXPECT_GT(Audio::get().playEffect("tone.wav"), 0);
    EXPECT_GT(Audio::get().playEffect("tone.wav"), 0);
    EXPECT_EQ(logs.count("tone.wav does not load"), 1);
}

// A WAV whose data chunk claims 4 GB in a file of a few hundred bytes is
// refused before the decoder allocates what it claims.
TEST_F(SdlAudio, AWavClaimingMoreThanItHoldsIsRefusedUnread) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    std::string wav;
    {
        std::ifstream in(dir + "tone.wav", std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    wav.resize(361);
    const unsigned char claim[4] = {0xac, 0x14, 0xff, 0xff};  // the data chunk's size
    wav.replace(40, 4, reinterpret_cast<const char*>(claim), 4);
    std::ofstream(dir + "claims.wav", std::ios::binary) << wav;
    media_test::LogCapture logs;
    EXPECT_EQ(b->playEffect(dir + "claims.wav", false, 1, 0, 1), 0);
    EXPECT_EQ(logs.count("runs past the end"), 1);
    EXPECT_FALSE(decodesAsSound(std::vector<unsigned char>(wav.begin(), wav.begin() + 44)));
    EXPECT_GT(b->playEffect(dir + "tone.wav", false, 1, 0, 1), 0);
}

// A scene change lets go of decoded sounds nobody hears: played again, they
// are decoded again from their files. What still sounds, paused or not,
// plays through the change and plays on from memory.
TEST_F(SdlAudio, ASceneChangeLetsGoOfSoundsThatAreNotSounding) {
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    Audio::get().setBackend(std::move(b));
    Audio& a = Audio::get();
    Director& d = Director::get();
    d.replaceScene(Scene::create());
    d.step(1.0f / 60);
    writeWav(dir + "paused.wav", 2.0f);
    const int paused = a.playEffect("paused.wav", true);
    a.pauseAllEffects();
    const int playing = a.playEffect("tone.wav", true);
    a.stopEffect(a.playEffect("disguised.mp3"));
    for (const char* spoilt : {"tone.wav", "paused.wav", "disguised.mp3"})
        std::ofstream(dir + spoilt) << "no longer a sound";

    d.step(1.0f / 60);
    const int fromMemory = a.playEffect("disguised.mp3");
    EXPECT_GT(fromMemory, 0) << "no scene change yet: still in memory";
    a.stopEffect(fromMemory);
    d.replaceScene(Scene::create());
    d.step(1.0f / 60);
    EXPECT_TRUE(a.backend().isPlaying(playing)) << "a sound that plays is not cut";
    EXPECT_TRUE(a.backend().isPlaying(paused)) << "nor a paused one";
    EXPECT_GT(a.playEffect("tone.wav"), 0) << "kept while it sounds";
    EXPECT_EQ(a.playEffect("disguised.mp3"), 0)
        << "let go: decoded again, from a file that is no longer a sound";
    a.stopAllEffects();
    d.reset();
}

// A sound not in memory yet is decoded off the calling thread: its voice
// waits, counted as playing, and starts once the decode is done. Other
// plays of the same sound meanwhile wait for the same decode.
TEST_F(SdlAudio, AVoiceWaitsForItsDecodeOffTheCallingThread) {
    HeldDecodes held;
    auto b = makeSdlAudioBackend(16, held.runner());
    ASSERT_TRUE(b);
    const int first = b->playEffect(dir + "tone.wav", false, 1, 0, 1);
    const int second = b->playEffect(dir + "tone.wav", false, 1, 0, 1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(held.jobs.size(), 1u) << "one decode for both, handed over";
    EXPECT_EQ(sounding(), 0) << "nothing on a channel before its decode";
    EXPECT_TRUE(b->isPlaying(first));
    EXPECT_TRUE(b->isPlaying(second));
    held.runAll();
    EXPECT_EQ(sounding(), 2);
    EXPECT_TRUE(b->isPlaying(first));
    const int third = b->playEffect(dir + "tone.wav", false, 1, 0, 1);
    EXPECT_TRUE(held.jobs.empty()) << "in memory now: played at once";
    EXPECT_EQ(sounding(), 3);
    b->stopEffect(third);
    EXPECT_FALSE(b->isPlaying(third));
}

// Stopped before its decode is done, a voice never sounds.
TEST_F(SdlAudio, AVoiceStoppedWhileItsDecodeRunsNeverSounds) {
    const struct {
        const char* how;
        void (*stop)(AudioBackend&, int id);
    } stops[] = {
        {"by its id", [](AudioBackend& b, int id) { b.stopEffect(id); }},
        {"with all effects", [](AudioBackend& b, int) { b.stopAllEffects(); }},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.how);
        HeldDecodes held;
        auto b = makeSdlAudioBackend(16, held.runner());
        ASSERT_TRUE(b);
        const int id = b->playEffect(dir + "tone.wav", true, 1, 0, 1);
        ASSERT_GT(id, 0);
        EXPECT_EQ(sounding(), 0);
        c.stop(*b, id);
        EXPECT_FALSE(b->isPlaying(id));
        held.runAll();
        EXPECT_EQ(sounding(), 0);
        EXPECT_FALSE(b->isPlaying(id));
    }
}

// Paused while its decode runs, a voice stays paused (and playing) once
// decoded, and starts with the resume; one played after the pause plays.
TEST_F(SdlAudio, AVoicePausedWhileItsDecodeRunsStartsWithTheResume) {
    HeldDecodes held;
    auto b = makeSdlAudioBackend(16, held.runner());
    ASSERT_TRUE(b);
    const int paused = b->playEffect(dir + "tone.wav", true, 1, 0, 1);
    EXPECT_EQ(sounding(), 0);
    b->pauseAllEffects();
    const int later = b->playEffect(dir + "disguised.mp3", true, 1, 0, 1);
    held.runAll();
    EXPECT_EQ(sounding(), 1) << "only the one played after the pause";
    EXPECT_TRUE(b->isPlaying(paused));
    EXPECT_TRUE(b->isPlaying(later));
    b->resumeAllEffects();
    EXPECT_EQ(sounding(), 2);
    EXPECT_TRUE(b->isPlaying(paused));
    b->stopEffect(paused);
    EXPECT_EQ(sounding(), 1);
    EXPECT_TRUE(b->isPlaying(later));
}

// The volume set while a voice waits is the one it starts with, times its
// own gain, as for a voice that sounds.
TEST_F(SdlAudio, AVoiceStartsAtTheVolumeSetWhileItWaited) {
    HeldDecodes held;
    auto b = makeSdlAudioBackend(16, held.runner());
    ASSERT_TRUE(b);
    b->playEffect(dir + "tone.wav", true, 1, 0, 0.5f);
    EXPECT_EQ(sounding(), 0) << "waiting for its decode";
    b->setEffectsVolume(0.25f);
    held.runAll();
    ASSERT_EQ(sounding(), 1);
    int ch = 0;
    while (!media::mixer()->Playing(ch)) ++ch;
    EXPECT_EQ(media::mixer()->Volume(ch, -1), int(0.5f * 0.25f * kMixHeadroom * MIX_MAX_VOLUME + 0.5f));
}

// A file that reads as a sound but does not decode: its voice waits, then
// ends without sounding; the failure is said on the calling thread at its
// next call, and the next play of it fails at once.
TEST_F(SdlAudio, AVoiceWhoseDecodeFailsEndsAndTheFailureIsSaidOnce) {
    std::string wav;
    {
        std::ifstream in(dir + "tone.wav", std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    wav[20] = char(0x34);  // a format tag no decoder knows
    wav[21] = char(0x12);
    std::ofstream(dir + "unknown-codec.wav", std::ios::binary) << wav;
    HeldDecodes held;
    auto b = makeSdlAudioBackend(16, held.runner());
    ASSERT_TRUE(b);
    media_test::LogCapture logs;
    const int id = b->playEffect(dir + "unknown-codec.wav", false, 1, 0, 1);
    ASSERT_GT(id, 0) << "its header reads as a sound";
    EXPECT_TRUE(b->isPlaying(id));
    std::thread worker([&] { held.runAll(); });  // as a worker would
    worker.join();
    EXPECT_FALSE(b->isPlaying(id));
    EXPECT_EQ(sounding(), 0);
    EXPECT_EQ(logs.count("unknown-codec.wav"), 0) << "not said from the worker";
    EXPECT_EQ(b->playEffect(dir + "unknown-codec.wav", false, 1, 0, 1), 0);
    EXPECT_EQ(logs.count("cannot decode sound '" + dir + "unknown-codec.wav'"), 1);
    EXPECT_TRUE(held.jobs.empty());
}

// A scene change lets go of a decode under way that no voice waits for; one
// a voice waits for is kept when it comes in.
TEST_F(SdlAudio, ASceneChangeLetsGoOfDecodesNoVoiceWaitsFor) {
    const struct {
        bool stopped;
        size_t decodesForTheNextPlay;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopped ? "its voice stopped" : "its voice waiting");
        HeldDecodes held;
        auto b = makeSdlAudioBackend(16, held.runner());
        ASSERT_TRUE(b);
        const int id = b->playEffect(dir + "tone.wav", false, 1, 0, 1);
        if (c.stopped) b->stopEffect(id);
        b->releaseIdle();
        held.runAll();
        EXPECT_EQ(sounding(), c.stopped ? 0 : 1);
        EXPECT_GT(b->playEffect(dir + "tone.wav", false, 1, 0, 1), 0);
        EXPECT_EQ(held.jobs.size(), c.decodesForTheNextPlay);
        held.runAll();
    }
}

// Where workers run inline (the browser), a voice sounds when play returns.
TEST_F(SdlAudio, InlineWorkersStartAVoiceBeforePlayReturns) {
    workers::setRunInline(true);
    auto b = makeSdlAudioBackend();
    workers::setRunInline(false);
    ASSERT_TRUE(b);
    workers::setRunInline(true);
    const int id = b->playEffect(dir + "tone.wav", false, 1, 0, 1);
    workers::setRunInline(false);
    EXPECT_EQ(sounding(), 1);
    EXPECT_TRUE(b->isPlaying(id));
}

// The engine's own workers: voices played, stopped and paused while their
// decodes run on other threads, and the backend closed before some are
// done (the race detector's run watches this one).
TEST_F(SdlAudio, VoicesOnTheWorkersWhileTheCallsGoOn) {
    for (int i = 0; i < 6; ++i) writeWav(dir + "voice" + std::to_string(i) + ".wav", 3.0f);
    auto b = makeSdlAudioBackend();
    ASSERT_TRUE(b);
    std::vector<int> ids;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 6; ++i) {
            ids.push_back(b->playEffect(dir + "voice" + std::to_string(i) + ".wav", false, 1, 0, 1));
            if (i % 3 == 0) b->stopEffect(ids.back());
            if (i == 4) b->pauseAllEffects();
            if (i == 5) b->resumeAllEffects();
            b->setEffectsVolume(0.5f);
            b->releaseIdle();
        }
    for (size_t k = 0; k < ids.size(); ++k) {
        ASSERT_GT(ids[k], 0);
        EXPECT_EQ(b->isPlaying(ids[k]), k % 6 % 3 != 0) << "voice " << k;
    }
    b.reset();  // waits for the decodes still running
}
