#include "story/Debate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine_ext/label_fit.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/narrator.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

#include "story/Phase5.h"

// ---------------------------------------------------------------- layout

struct Debate::Layout {
    static constexpr Place<Debate> kBackground[] = {
        {&Debate::background_, "Debate_BG.png", {512, 384}},
    };
    static constexpr Place<Debate> kTable[] = {
        {.image = "Debate_table.png", .at = {502, 99}},
        {.member = &Debate::glasses_, .image = "Debate_glass.png", .at = {253, 163}},
        {.member = &Debate::glasses_, .image = "Debate_glass.png", .at = {751, 161}},  // mirrored
    };
    static constexpr Place<Debate> kScoreboard[] = {
        {{}, "debate_popup.png", {484, 107}},
    };
    // Blue until their boy answers right: the first boy's row, then the second's.
    static constexpr Place<Debate> kHearts[] = {
        {&Debate::hearts_, "Blue_heart.png", {478, 128}}, {&Debate::hearts_, "Blue_heart.png", {529, 128}},
        {&Debate::hearts_, "Blue_heart.png", {580, 128}}, {&Debate::hearts_, "Blue_heart.png", {478, 82}},
        {&Debate::hearts_, "Blue_heart.png", {529, 82}},  {&Debate::hearts_, "Blue_heart.png", {580, 82}},
    };
    static constexpr Place<Debate> kButtons[] = {
        {.member = &Debate::done_, .image = "Setting_Done.png", .at = {87, 77}, .z = 500, .edge = Edge::Left},
        {.member = &Debate::home_,
         .image = "Setting_Level.png",
         .at = {938, 77},
         .z = 500,
         .edge = Edge::Right},
    };
    static constexpr Place<Debate> kCard[] = {
        {.member = &Debate::card_,
         .image = "square_popup.png",
         .at = {164, 465},
         .anchor = {0.5f, 1},
         .first = First::ScaleZero},
    };
    // Parked far off the card until an option is chosen.
    static constexpr Place<Debate> kRing[] = {
        {.member = &Debate::ring_,
         .image = "selectRound.png",
         .at = {100000, 100000},
         .parent = &Debate::card_},
    };
};

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : Debate", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};

constexpr int kPopupZ = 10;
constexpr int kParticlesZ = 500;
constexpr float kVerdictScale = 0.68f;
constexpr eng::Vec2 kQuestionAt = {593, 442};
constexpr SpokenLine kOpening{.text = "The one who knows me better will win my heart!",
                              .popupAt = kQuestionAt};
constexpr SpokenLine kOpeningVoice{.voice = "the one who knows me better will win my heart!.mp3"};
// Where the card opens: beside the boy who is asked.
constexpr eng::Vec2 kCardAt[2] = {{164, 465}, {848, 448}};

// Indexed by boy number - 1: the name on the scoreboard and in the
// questions, and the first half of each question's clip name.
const char* const kVoiceNames[3] = {"willion", "david", "jack"};

// How an option label fits its box from a question on; the setting stays.
enum class Fit { Keep, Shrink, Spill };

struct Question {
    const char* format;  // "%s": the asked boy's voice name
    const char* suffix;  // of the clip name, after the voice name
    const char* options[3];
    int right;  // 0 A, 1 B, 2 C
    Fit fit[3];
};
// Odd questions go to the first boy, even ones to the second.
const Question kQuestionTable[Debate::kQuestions] = {
    {"%s, please tell me how many sisters do i have?",
     ", please  tell me how many sisters do i have_.mp3",
     {"1", "2", "3"},
     0,
     {}},
    {"%s, which is my favourite movie ?",
     ", which is my favourite movie _.mp3",
     {"Safari", "Life hacks", "Mission impossible"},
     0,
     {Fit::Keep, Fit::Keep, Fit::Shrink}},
    {"%s, What\xC2\x92's my hometown name?",
     " whats my hometown name.mp3",
     {"London, UK", "New york, USA", "Paris, France"},
     1,
     {Fit::Keep, Fit::Shrink, Fit::Keep}},
    {"%s, what's my dream job?",
     ", what's my dream job_.mp3",
     {"Super model", "Photographer", "Writer"},
     0,
     {Fit::Keep, Fit::Spill, Fit::Spill}},
    {"%s, name my favourite perfume.",
     ", name my favourite perfume.mp3",
     {"Rasasi", "Elizabeth", "Avon Scent"},
     0,
     {}},
    {"%s, what's my pet's name?", ", what's my pet name_.mp3", {"Tom", "Bruno", "Simba"}, 0, {}},
};
const Question* questionAt(int n) {
    return n >= 1 && n <= Debate::kQuestions ? &kQuestionTable[n - 1] : nullptr;
}

// The card's letters and where its rows sit, in the card's space.
const char* const kLetters[3] = {"A.", "B.", "C."};
constexpr float kRowY[3] = {226, 168, 104};
constexpr float kLetterX = 53, kOptionX = 87;

const char* voiceName(int boy) { return kVoiceNames[std::clamp(boy, 1, 3) - 1]; }

std::string formatted(const char* format, const char* a, const char* b = "") {
    char buf[192];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Debate::createScene() { return sceneWithLayer<Debate>(); }

bool Debate::init() {
    if (!beginCreation(kFrame)) return false;
    // A winner counts only in the quiz that named him: a quiz with no right
    // answer must not bring back an earlier winner who was sent away since.
    whichChar = 0;

    buildLayout(*this, Layout::kBackground);
    buildBoys();
    buildLayout(*this, Layout::kTable);
    if (glasses_.size() == 2 && glasses_[1]) glasses_[1]->setFlippedX(true);
    buildGirl();
    buildScoreboard();
    buildLayout(*this, Layout::kButtons);
    steps_.attach(
        done_, [this](Step step) { onStep(step); }, StepTag::Mirrored);

    Is_Girl_Main_View = true;
    // The bubble never lays its backdrop over the card and the buttons.
    narrator_.addBubble(kPopupZ, Backdrop::None);
    narrator_.say(kOpening);
    buildCard();

    particles_ = ParticleSetup::addTo(this, kParticlesZ);
    finishCreation();
    scheduleUpdate();
    fullScreenBackground(background_);
    return true;
}

// The two boys left by the judging, David smaller and lower than the other.
void Debate::buildBoys() {
    boyNumbers_[0] = unLucky == 1 ? 2 : 1;
    boyNumbers_[1] = unLucky == 3 ? 2 : 3;
    const eng::Vec2 at[2] = {{213, -350}, {837, -300}};
    const eng::Vec2 davidAt[2] = {{213, -500}, {837, -450}};
    for (int side = 0; side < 2; ++side) {
        if (size_t(side) >= jsonNamel.size() || size_t(side) >= atlasNamel.size()) continue;
        eng::Ptr<skel::SkeletonNode> boy = createCachedSkeleton(jsonNamel[side], atlasNamel[side], 1.0f);
        if (!boy) continue;
        boy->setAnimation(0, "Idle", true);
        boy->setPosition(design(at[side]));
        if (boyNumbers_[side] == 2) {
            boy->setScale(0.9f * POSX, 0.9f * POSY);
            boy->setPosition(design(davidAt[side]));
        }
        addChild(boy);
        boys_[side] = boy.get();
    }
    boysList_ = {"Happy_EB", "Happy", "Idle_EB", "Idle", "Left", "Lookaround", "Right"};
    // Only Willion, who is the first boy whenever he is left, smiles and plays about.
    if (unLucky != 1) boysList_.insert(boysList_.end(), {"Idle_Smile_EB", "Idle_Smile", "Random"});
    narrator_.cycle().schedulePicker(kMainPickerKey, [this] { AnimationExpression(); });
}

void Debate::buildGirl() {
    eng::Ptr<skel::SkeletonNode> girl = createCachedSkeleton("girl1.json", "girl1.atlas", 1.0f);
    if (!girl) return;
    girl->setAnimation(0, "Idle", true);
    girl->setPosition(design(509, -5));
    addChild(girl);
    girl_ = girl.get();
}

void Debate::buildScoreboard() {
    buildLayout(*this, Layout::kScoreboard);
    const float nameY[2] = {130, 86};
    for (int side = 0; side < 2; ++side) {
        auto name = eng::Label::create(voiceName(boyNumbers_[side]), kLabelFont, 20);
        if (!name) continue;
        name->setTextColor({18, 100, 143, 255});
        name->setPosition(design(403, nameY[side]));
        addChild(name);
        wrapText(name.get(), {95, 25});
        names_[side] = name.get();
    }
    buildLayout(*this, Layout::kHearts);
    for (eng::Sprite* heart : hearts_)
        if (heart) heart->setTag(0);
}

void Debate::buildCard() {
    buildLayout(*this, Layout::kCard);
    if (!card_) return;
    for (int i = 0; i < 3; ++i) {
        if (auto letter = eng::Label::create(kLetters[i], kLabelFont, 30)) {
            letter->setTextColor({62, 7, 105, 255});
            letter->setPosition(design(kLetterX, kRowY[i]));
            card_->addChild(letter);
            letters_[i] = letter.get();
        }
        auto option =
            eng::Label::create(kQuestionTable[0].options[i], kLabelFont, 30, {207, 51}, eng::HAlign::Left);
        if (option) {
            option->setAnchorPoint({0, 0.5f});
            option->setTextColor({18, 84, 180, 255});
            option->setPosition(design(kOptionX, kRowY[i]));
            if (i == 0) option->setOverflow(eng::Overflow::Shrink);
            card_->addChild(option);
            options_[i] = option.get();
        }
    }
    buildLayout(*this, Layout::kRing);
}

void Debate::Start_Vocal(float /*dt*/) { narrator_.say(kOpeningVoice); }

// ---------------------------------------------------------------- the boys

// Both boys draw over the whole list; the second plays only its first seven
// names when the list has ten.
void Debate::AnimationExpression() {
    const int last = int(boysList_.size()) - 1;
    narrator_.cycle().AnimationExpression(boys_[0], boysList_, last);
    narrator_.cycle().AnimationExpression(boys_[1], boysList_, last, unLucky != 1 ? last - 3 : last);
}

void Debate::update(float /*dt*/) { voiceCues(); }

// A cue for whichever boy shows a face of the table (in table order), then
// silence for as long as the first boy's expression lasts.
void Debate::voiceCues() {
    CharacterCycle::voiceCuePass({boys_[0], boys_[1]}, cueLock_, background_,
                                 CharacterCycle::CueOrder::ByTable);
}

// ---------------------------------------------------------------- touches

bool Debate::onTouchBegan(eng::Touch* /*touch*/) {
    if (touchHits(home_) && !moving(home_)) {
        onHome();
    } else if (steps_.takes(*this)) {
        onDone();
    } else {
        if (particles_) particles_->tapResetParticle(touchPoint);
        optionTest();
    }
    return true;
}

void Debate::onHome() {
    sparkle(particles_, touchPoint);
    pressToLeave(home_, &LevelScreen::createScene, {.delay = 1.0f},
                 {.half = 0.5f, .peak = 1.0f, .markBusy = false});
}

void Debate::onDone() {
    sparkle(particles_, touchPoint);
    TapSound();
    steps_.hide();
    steps_.press();
}

void Debate::onStep(Step step) {
    const int n = int(step);
    if (step == Step::Opening) {
        steps_.setStep(Step::Question1);
        ask(1);
        card_->runAction(beat::seq({beat::delay(0.8f), eng::ScaleTo::create(0.8f, POSX, POSY)}));
    } else if (step != Step::Question6) {
        happyExpresstion(askedSide(n));
        steps_.setStep(Step(n + 1));
        ask(n + 1);
        const eng::Vec2 at = design(kCardAt[askedSide(n + 1)]);
        card_->runAction(beat::seq({eng::ScaleTo::create(0.8f, 0), beat::call([this, at] {
                                        createSquarePopUp();
                                        card_->setPosition(at);
                                    }),
                                    eng::ScaleTo::create(0.8f, POSX, POSY)}));
    } else {
        eng::log("whichchar = %d", Which_Char);
        happyExpresstion(1);
        narrator_.closeBubble();
        card_->runAction(beat::seq({eng::ScaleTo::create(0.8f, 0), beat::call([this] { goToPhoto(); })}));
    }
}

// The letters first, then the option texts; a letter and its text choose
// the same option.
void Debate::optionTest() {
    for (int i = 0; i < 6; ++i) {
        eng::Label* label = i < 3 ? letters_[i] : options_[i - 3];
        if (label && touchHits(label)) {
            chooseOption(i % 3);
            return;
        }
    }
}

void Debate::chooseOption(int option) {
    const int n = question();
    const Question* q = questionAt(n);
    if (!q) return;
    sparkle(particles_, touchPoint);
    TapSound();
    if (ring_ && letters_[option]) ring_->setPosition(letters_[option]->position());
    rightAnswer_ = option == q->right;
    if (rightAnswer_) whichChar = boyNumbers_[askedSide(n)];
    if (!doneShown_) {
        steps_.show();
        doneShown_ = true;
    }
}

// ---------------------------------------------------------------- questions

void Debate::ask(int n) {
    const Question* q = questionAt(n);
    if (!q) return;
    const int boy = boyNumbers_[askedSide(n)];
    const std::string text = formatted(q->format, voiceName(boy));
    narrator_.say({.text = text.c_str(), .popupAt = kQuestionAt, .reopen = true});
    playProperSound(boy, q->suffix);
}

void Debate::playProperSound(int boy, const char* suffix) {
    const std::string voice = formatted("%s%s", voiceName(boy), suffix);
    narrator_.say({.voice = voice.c_str(), .stopEffects = true});
}

// The card of the question now open, between two questions while it is hidden.
void Debate::createSquarePopUp() {
    if (ring_) {
        ring_->setScale(POSX, POSY);
        ring_->setTexture("selectRound.png");
        ring_->setPosition(design(100000, 100000));
    }
    doneShown_ = false;
    rightAnswer_ = false;
    const Question* q = questionAt(question());
    if (!q) return;
    for (int i = 0; i < 3; ++i) {
        eng::Label* option = options_[i];
        if (!option) continue;
        option->setString(q->options[i]);
        if (q->fit[i] == Fit::Shrink) option->setOverflow(eng::Overflow::Shrink);
        if (q->fit[i] == Fit::Spill) option->setOverflow(eng::Overflow::None);
    }
}

// The verdict on the option tapped last, shown on the ring, the hearts and
// the asked boy's face.
void Debate::happyExpresstion(int side) {
    const bool right = rightAnswer_;
    if (ring_) {
        ring_->setTexture(right ? "right.png" : "wrong.png");
        ring_->setScale(kVerdictScale * POSX, kVerdictScale * POSY);
    }
    if (right && rightCount_[side] < 3) {
        ++rightCount_[side];
        if (eng::Sprite* h = heart(side, rightCount_[side] - 1)) h->setTexture("Red_heart1.png");
    }
    const bool other = eng::randomU32() & 1u;
    const char* face = right ? (other ? "Laugh_EB" : "Laugh") : (other ? "Sad_EB" : "Sad");
    if (boys_[side]) boys_[side]->setAnimation(0, face, false);
}

// ---------------------------------------------------------------- leaving

void Debate::goToPhoto() { leaveScene(&Phase5::createScene); }

void Debate::onBackKey() { leaveOnBackKey(&LevelScreen::createScene); }
