/*
 * Shows the gifts chosen in the workshops around the girl, then plays a vote in which one of three
 * boys is sent away and the other two face each other before the quiz. Nearly everything is built
 * at creation, with the voting and versus layers held at scale 0 until their turn. A timer opens
 * the vote; from then on the Done button drives the scene, each press running the handler of the
 * current step, which sets the next one. The number in unLucky links the stages: it decides the
 * marks, the line of rejection and the pair that remains, so it is drawn before the versus layer
 * is built.
 */
#include "story/ShowGift.h"

#include <cstdio>
#include <string>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "story/Debate.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/boys.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"
#include "toolkit/narrator.h"

// ---------------------------------------------------------------- layout

struct ShowGift::Layout {
    static constexpr Place<ShowGift> kRoom[] = {
        {&ShowGift::background_, "GitlMain_BG.png", {512, 384}},
        {{}, "GitlMain_chair.png", {688, 159}},
    };
    // Both buttons lie at z 500, above the voting and versus layers at 100, so they stay in reach
    // while a layer covers the room. Done starts at scale 0 and appears only when steps_ runs its
    // showing action; Home is there from the start.
    static constexpr Place<ShowGift> kButtons[] = {
        {.member = &ShowGift::done_,
         .image = "Setting_Done.png",
         .at = {87, 77},
         .z = 500,
         .edge = Edge::Left,
         .first = First::ScaleZero},
        {.member = &ShowGift::home_,
         .image = "Setting_Level.png",
         .at = {938, 77},
         .z = 500,
         .edge = Edge::Right},
    };
    // In the voting layer: the backdrop, the boys' cards 1 to 3 and their
    // marks, three a boy (0-2 Willion, 3-5 David, 6-8 Jack).
    static constexpr Place<ShowGift> kVote[] = {
        {.image = "PopUp_Bg.png", .at = {512, 384}, .parent = &ShowGift::voting_, .cover = true},
        {.image = "GitlMain_selectionCard_1.png", .at = {180, 441}, .parent = &ShowGift::voting_},
        {.image = "GitlMain_selectionCard_2.png", .at = {513, 441}, .parent = &ShowGift::voting_},
        {.image = "GitlMain_selectionCard_3.png", .at = {856, 422}, .parent = &ShowGift::voting_},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {271, 489},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {213, 415},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {224, 344},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {582, 467},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {575, 387},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {564, 313},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {901, 454},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {902, 389},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
        {.member = &ShowGift::marks_,
         .image = "right.png",
         .at = {981, 307},
         .parent = &ShowGift::voting_,
         .first = First::ScaleZero},
    };
    // In the versus layer: the backdrop and the two halves that slide together.
    static constexpr Place<ShowGift> kVersus[] = {
        {.image = "PopUp_Bg.png", .at = {512, 384}, .parent = &ShowGift::versus_, .cover = true},
        {.member = &ShowGift::halves_,
         .image = "SelectCharacter_BG_1.png",
         .at = {0, 384},
         .parent = &ShowGift::versus_},
        {.member = &ShowGift::halves_,
         .image = "SelectCharacter_BG_2.png",
         .at = {1024, 384},
         .parent = &ShowGift::versus_},
    };
};

namespace {

constexpr SceneFrameOptions kFrame{"Lovrelle : ShowGift", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};

constexpr int kOverlayZ = 100;  // dim overlay, voting and versus layers
constexpr int kBubbleZ = 500;   // the boy's speech bubble
// Above the buttons and the bubble at 500, so a tap's sparkles are drawn over them.
constexpr int kParticlesZ = 1000;
constexpr float kMarkScale = 0.68f;

// A gift as the workshop left it: drawn only when its selection is above 0.
struct Gift {
    // A pointer, because the table is constant while the choice changes during play; buildGift
    // reads the value when the scene is created.
    int* selection;
    // Jack's entry has no "%d", so his blank paper is the same for every selection.
    const char* image;  // "%d": the selection
    eng::Vec2 at;
    Edge edge;
    eng::Vec2 scale;  // times (POSX, POSY)
    float rotation;
};
// By boy: Willion's dress, David's box of chocolates, Jack's drawing (a
// blank paper that carries the sketch and the frame).
constexpr Gift kGifts[3] = {
    {&Which_Dress_Selected, "Phs2_Dress%d_1.png", {133, 537}, Edge::Left, {1, 1}, 0},
    {&Which_Chocolate_Box_Selected, "Phs2_Boy2_Box%d_1.png", {518, 317}, Edge::None, {0.7f, 0.7f}, 8},
    {&Which_Photo_Selected, "Phs2_Boy3_Drawing_Blank_Paper.png", {86, 223}, Edge::Left, {0.3f, 0.34f}, 0},
};

// The boys by number (1 Willion, 2 David, 3 Jack).
// The two boys left when unLucky goes, and where each stands in his half.
struct Pair {
    // Boy numbers, not indexes. The first goes into halves_[0], which slides in from the left, the
    // second into halves_[1].
    int first, second;
    eng::Vec2 firstAt, secondAt;
};
// Indexed by the dropped boy's number minus one: with David (2) gone, entry 1 gives Willion and
// Jack.
constexpr Pair kPairs[3] = {
    {2, 3, {350, -500}, {900, -200}},
    {1, 3, {350, -300}, {900, -200}},
    {1, 2, {350, -300}, {850, -500}},
};
// A number outside 1 to 3 is treated as 1, which keeps the index in range; rejectOne() falls back
// the same way, so the line and the pair agree.
const Pair& pairWithout(int dropped) { return kPairs[(dropped >= 1 && dropped <= 3 ? dropped : 1) - 1]; }

// Shared by the thought and the three rejections, so the bubble stays in one place between steps.
constexpr eng::Vec2 kThoughtAt = {549, 428};
// Has no reopen flag, unlike the rejections: it is the first line in a bubble that
// thinkAboutGifts() has just added.
constexpr SpokenLine kThought{
    .text = "Hmm..All the presents were really amazing but i have to select someone. so let one of them go.",
    .voice = "All the presents were really.mp3",
    .popupAt = kThoughtAt};
// By unLucky; David's line takes his name from charcterNamel.
constexpr SpokenLine kRejections[3] = {
    {.text = "Willion, sorry ! but you are not my types !!",
     .voice = "willion sorry but you are not my types.mp3",
     .popupAt = kThoughtAt,
     .reopen = true},
    {.text = "I'm so sorry %s...but you don't know me at all.",
     .voice = "i'm so sorry david...but you don't know me  at all.mp3",
     .popupAt = kThoughtAt,
     .reopen = true},
    {.text = "Jack, sorry ! but you are not my types !!",
     .voice = "jack sorry but you are not my types.mp3",
     .popupAt = kThoughtAt,
     .reopen = true},
};

const char* const kMarkSound = "Right-Wrong Sign popUp.mp3";
const char* const kBoySpeech = "She is definitely gonna select me.";
const char* const kBoySpeechVoice = "she is definitely gona select me.mp3";

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> ShowGift::createScene() { return sceneWithLayer<ShowGift>(); }

// The order matters. The buttons must exist before steps_ attaches to done_, and unLucky must be
// drawn before selectedCharacterLayer() picks the pair. When beginCreation fails, nothing is
// built.
bool ShowGift::init() {
    if (!beginCreation(kFrame)) return false;

    buildLayout(*this, Layout::kRoom);
    // Jack's drawing is added before the shadow and the girl, the dress and the chocolates after
    // her. Where z is equal, the order of adding decides which covers which.
    gifts_[2] = buildGift(3);
    buildPlace(this, "character_shadow.png", {291, 101}, 0, {0.5f, 0.5f}, Edge::None, First::Shown, 1);
    buildGirl();
    gifts_[0] = buildGift(1);
    gifts_[1] = buildGift(2);
    buildLayout(*this, Layout::kButtons);
    // Presses of Done come back through this callback, so onDone() itself does not choose what
    // happens next.
    steps_.attach(
        done_, [this](Step step) { onStep(step); }, StepTag::Mirrored);
    particles_ = ParticleSetup::addTo(this, kParticlesZ);

    Is_Girl_Main_View = true;
    drawUnLucky();
    createPopUp();
    selectedCharacterLayer();

    finishCreation();
    fullScreenBackground(background_);
    return true;
}

// Takes a boy number from 1 to 3; there is no check, since init() passes only these. Returns null
// when nothing was chosen or the sprite could not be made, so an entry of gifts_ may be null. A
// dress selection of 3, for instance, gives "Phs2_Dress3_1.png" at the left edge.
eng::Sprite* ShowGift::buildGift(int boy) {
    const Gift& g = kGifts[boy - 1];
    if (*g.selection <= 0) return nullptr;
    eng::Sprite* s = createSprite(this, numbered(g.image, *g.selection), design(g.at, g.edge));
    if (!s) return nullptr;
    markEdge(s, g.edge);
    // The table's scale is multiplied by the screen factors, so the drawing stays at 0.3 by 0.34
    // of its design size.
    s->setScale(g.scale.x * POSX, g.scale.y * POSY);
    s->setRotation(g.rotation);
    if (boy == 3) {
        // The sketch and its frame lie on the paper, centred, at the paper's scale.
        const eng::Size paper = s->contentSize();
        // Measured in the paper's own units, before its scale. The children inherit that scale, so
        // design() must not be applied here as well.
        const eng::Vec2 centre(paper.width / 2, paper.height / 2);
        createSprite(s, numbered("Phs2_Boy3_Drawing_Paper%d.png", Which_Photo_Selected), centre);
        // A frame is optional: at 0 the sketch lies on the paper alone. The sketch needs no such
        // test, because the check at the top has already read the same selection for Jack.
        if (Which_Photo_Frame_Selected > 0)
            createSprite(s, numbered("Phs2_Boy3_Frame%d.png", Which_Photo_Frame_Selected), centre);
    }
    return s;
}

// If the skeleton cannot be loaded, girl_ stays null and the picker is never scheduled, so
// AnimationExpression() is not started from here.
void ShowGift::buildGirl() {
    eng::Ptr<skel::SkeletonNode> girl = createCachedSkeleton("phase-1 -ani.json", "phase-1 -ani.atlas", 1.0f);
    if (!girl) return;
    girl->setPosition(design(572, -5));
    addChild(girl);
    girl_ = girl.get();
    HideSlot(girl_, "i-pad");
    // Three animations play once, one after another, on track 0: setAnimation replaces what is
    // there, addAnimation queues behind it. None loops, so what follows is left to the picker.
    girl_->setAnimation(0, "Idle", false);
    girl_->addAnimation(0, "Happy_EB", false, 0);
    girl_->addAnimation(0, "Lookaround", false, 0);

    girlList_ = {"Happy_EB", "Happy",       "Idle_EB",  "Idle",       "Laugh_EB", "Laugh",
                 "Left",     "Lipasing_EB", "Lipasing", "Lookaround", "Right",    "Thiking"};
    narrator_.cycle().schedulePicker(kMainPickerKey, [this] { AnimationExpression(); });
}

// Which boy goes has nothing to do with the gifts.
void ShowGift::drawUnLucky() {
    // The remainder is 0 to 2, so the result is 1 to 3; a random value of 7 leaves 1 and gives 2,
    // David.
    unLucky = int(eng::randomU32() % 3u) + 1;
    // Emptied first so that another visit to the scene does not append to the old names. Entry n -
    // 1 then belongs to boy n, which rejectOne() relies on for David.
    charcterNamel.clear();
    for (int n = 1; n <= 3; ++n) charcterNamel.push_back(boyFiles(n)->name);
}

// The girl every frame; the two boys once the versus layer shows.
void ShowGift::AnimationExpression() {
    // 11 is the index of the last of the girl's 12 names, as 6 below is that of the last of the
    // boys' 7. The first boy gets 3, the index of "Idle", when unLucky is 1, which is when he is
    // David.
    narrator_.cycle().AnimationExpression(girl_, girlList_, 11);
    if (!versusShown_) return;
    narrator_.cycle().AnimationExpression(boys_[0], boysList_, unLucky == 1 ? 3 : 6);
    narrator_.cycle().AnimationExpression(boys_[1], boysList_, 6);
}

// ---------------------------------------------------------------- the vote

void ShowGift::createPopUp() {
    // Dims the room for the two seconds before the vote opens; openPopUp() then scales it away, as
    // the voting layer brings its own backdrop.
    dim_ = buildPlace(this, "PopUp_Bg.png", {512, 384}, kOverlayZ, {0.5f, 0.5f}, Edge::None, First::Shown, 1,
                      false, true);
    eng::Ptr<eng::Layer> layer = eng::Layer::create();
    addChild(layer, kOverlayZ);
    voting_ = layer.get();
    // Hides the layer with its contents, so openPopUp() can grow backdrop, cards and marks as one.
    // The marks have a zero scale of their own and stay hidden even then.
    voting_->setScale(0);
    voting_->setCascadeOpacity(true);
    buildLayout(*this, Layout::kVote);
    scheduleOnce([this](float) { openPopUp(); }, 2.0f, "openPopUp");
}

// Opens the vote and deals the nine signs. The marks appear one second apart, the first after 1 s
// and the last after 9 s.
void ShowGift::openPopUp() {
    voting_->runAction(eng::ScaleTo::create(0.5f, POSX, POSY));
    if (dim_) dim_->setScale(0);
    markDelay_ = 1;
    for (int i = 0; i < int(marks_.size()); ++i) {
        // Three marks a boy: indexes 3 to 5 give 3 / 3 + 1 = 2 up to 5 / 3 + 1 = 2, David. If he
        // is unLucky, his three signs all turn out wrong.
        const bool dropped = i / 3 + 1 == unLucky;
        // The lowest random bit is a coin toss for the boys who stay, so one of them may also
        // collect three wrong signs. The result does not decide who goes; unLucky was fixed
        // before.
        const bool right = (eng::randomU32() & 1u) && !dropped;
        // The table gives all marks the same picture; the real sign is set here, while the mark
        // still has scale 0 and the change cannot be seen.
        if (marks_[i]) marks_[i]->setTexture(right ? "right.png" : "wrong.png");
        // Reads markDelay_ as it stands, so the counter may be raised only after this call.
        votingFunction(i);
        ++markDelay_;
    }
    // After nine marks markDelay_ is 10, so Done appears one second after the last sign begins to
    // show. Until then the vote cannot be passed with it.
    steps_.run(beat::seq({beat::delay(float(markDelay_)), steps_.showing()}));
}

// Mark `index` shows markDelay_ seconds from now: a sign sound, a spin and a pop.
void ShowGift::votingFunction(int index) {
    eng::Sprite* m = marks_[index];
    if (!m) return;
    // The sound, one full turn and the growth from 0 to 0.68 of design size run together for 0.2 s
    // once the delay is over.
    m->runAction(
        beat::seq({beat::delay(float(markDelay_)),
                   beat::spawn({SoundAction::create(kMarkSound, 0.2f, 0), eng::RotateBy::create(0.2f, 360),
                                eng::ScaleTo::create(0.2f, kMarkScale * POSX, kMarkScale * POSY)})}));
}

// ---------------------------------------------------------------- versus layer

void ShowGift::selectedCharacterLayer() {
    // Prepared at creation although it is shown only in the third step, so the boys' skeletons are
    // already in place when showVersus() needs them.
    eng::Ptr<eng::Layer> layer = eng::Layer::create();
    addChild(layer, kOverlayZ);
    versus_ = layer.get();
    versus_->setScale(0);
    buildLayout(*this, Layout::kVersus);

    const Pair& pair = pairWithout(unLucky);
    // Both lists are refilled from empty, so they hold just the two boys who remain, in the pair's
    // order.
    jsonNamel.clear();
    atlasNamel.clear();
    const int boys[2] = {pair.first, pair.second};
    const eng::Vec2 at[2] = {pair.firstAt, pair.secondAt};
    for (int i = 0; i < 2; ++i) {
        const BoyFiles& b = *boyFiles(boys[i]);
        // Stored before the checks below, so both lists get two entries even when a half or a
        // skeleton is missing.
        jsonNamel.push_back(b.json);
        atlasNamel.push_back(b.atlas);
        if (i >= int(halves_.size()) || !halves_[i]) continue;
        eng::Ptr<skel::SkeletonNode> boy = createBoy(boys[i]);
        if (!boy) continue;
        boy->setPosition(design(at[i]));
        // A child of the half, not of the layer: the boy slides in with his background and needs
        // no movement of his own.
        halves_[i]->addChild(boy);
        // Stays null if the half or the skeleton is missing; showVersus() tests for that.
        boys_[i] = boy.get();
    }
    boysList_ = {"Happy_EB", "Happy", "Idle_EB", "Idle", "Left", "Lookaround", "Right"};

    // Belongs to the scene, not to the versus layer, so the layer's scale does not reach it. It
    // has its own zero scale, which showVersus() animates.
    bubble_ = buildPlace(this, "GirlMainView_facebook PopUp.png", {513, 108}, kBubbleZ, {0.5f, 0.5f},
                         Edge::None, First::ScaleZero, 1);
    if (bubble_) {
        const eng::Size size = bubble_->contentSize();
        if (auto text = eng::Label::create(kBoySpeech, kLabelFont, 50, {560, 97})) {
            // A text too large for the 560 by 97 box is made smaller instead of being cut off.
            text->setOverflow(eng::Overflow::Shrink);
            text->setTextColor({115, 66, 188, 255});
            // In the bubble's own units, 20 below its middle.
            text->setPosition(size.width / 2, size.height / 2 - 20);
            bubble_->addChild(text);
            bubbleText_ = text.get();
        }
    }

    if (auto vs = eng::Label::create("VS", kLabelFont, 60)) {
        vs->setPosition(design(451, 701));
        vs->setScale(0);
        vs->setOutline({0, 0, 0, 255}, 3);
        versus_->addChild(vs);
        vsLabel_ = vs.get();
    }
}

// ---------------------------------------------------------------- per frame

void ShowGift::update(float /*dt*/) { voiceCues(); }

// Reached only through update(), once per frame after showVersus() has called scheduleUpdate(),
// for the two boys who are left.
void ShowGift::voiceCues() { CharacterCycle::voiceCuePass({boys_[0], boys_[1]}, cueLock_, background_); }

// ---------------------------------------------------------------- touches

bool ShowGift::onTouchBegan(eng::Touch* /*touch*/) {
    // One touch does one thing: Done comes first, then Home unless it is still moving, and only a
    // touch on neither goes to the particles.
    if (steps_.takes(*this)) onDone();
    else if (touchHits(home_) && !moving(home_)) onHome();
    else if (particles_) particles_->tapResetParticle(touchPoint);
    return true;
}

// Gives the feedback of a tap and passes the press on; the step's own work follows through
// onStep().
void ShowGift::onDone() {
    sparkle(particles_, touchPoint);
    TapSound();
    steps_.press();
}

// The step passed in is the one whose content is on screen, so Step::Vote means that the vote is
// over. A handler sets the next step itself, except the last, which leaves the scene.
void ShowGift::onStep(Step step) {
    switch (step) {
        case Step::Vote: thinkAboutGifts(); break;
        case Step::Thought: rejectOne(); break;
        case Step::Rejection: showVersus(); break;
        case Step::Versus: goToQuiz(); break;
    }
}

// Step 0: the vote goes and the girl thinks about the gifts.
void ShowGift::thinkAboutGifts() {
    steps_.run(beat::seq({steps_.hiding(), steps_.showing()}));
    // Hidden by visibility, not by scale. The layer is not needed again.
    voting_->setVisible(false);
    // The bubble is made only now and must exist before say() is called; the rejection later uses
    // the same one.
    narrator_.addBubble(0, Backdrop::None);
    // Before say(), so that it cannot cut off the new line.
    eng::Audio::get().stopAllEffects();
    narrator_.say(kThought);  // she thinks aloud: no lips move
    steps_.setStep(Step::Thought);
}

// Step 1: she sends one boy away. Done rests 1.3 s longer, so the line is
// not skipped at once.
void ShowGift::rejectOne() {
    eng::Audio::get().stopAllEffects();
    // A copy, because the table is constant and David's text is replaced below.
    SpokenLine line = kRejections[(unLucky >= 1 && unLucky <= 3 ? unLucky : 1) - 1];
    // Declared outside the if block so that it is still alive when say() reads line.text. snprintf
    // cuts a name too long for the 160 bytes and still ends the text with a zero.
    char text[160];
    if (unLucky == 2 && charcterNamel.size() > 1) {
        std::snprintf(text, sizeof text, line.text, charcterNamel[1].c_str());
        line.text = text;
    }
    narrator_.say(line);
    steps_.run(beat::seq({steps_.hiding(), steps_.showing(), beat::delay(1.3f)}));
    steps_.setStep(Step::Rejection);
}

// Step 2: Done turns into Next and the two boys who are left face each other.
void ShowGift::showVersus() {
    // The picture changes between hiding and showing, so the player does not see Done turn into
    // Next.
    steps_.run(beat::seq({steps_.hiding(), ImageChange::create("Setting_Next.png", 0), steps_.showing()}));
    for (skel::SkeletonNode* boy : boys_)
        if (boy) boy->setAnimation(0, "Idle", true);
    // Starts the calls of update(), and with them the voice cues, just when the boys come into
    // view.
    scheduleUpdate();
    versus_->setScale(POSX, POSY);
    // From now on the picker in AnimationExpression() includes the two boys.
    versusShown_ = true;
    // The halves start at x 0 and 1024 and meet near the middle, the left one at 525 and the right
    // one at 512. They stand still 1.3 s after the press.
    const eng::Vec2 meet[2] = {{525, 384}, {512, 384}};
    for (size_t i = 0; i < halves_.size() && i < 2; ++i)
        if (halves_[i])
            halves_[i]->runAction(beat::seq({beat::delay(0.3f), eng::MoveTo::create(1.0f, design(meet[i]))}));
    if (vsLabel_) vsLabel_->runAction(beat::seq({beat::delay(1.0f), eng::ScaleTo::create(0.5f, POSX, POSY)}));
    // Grows from 1.0 to 1.5 s, together with the "VS"; the voice starts only when the bubble has
    // its full size.
    if (bubble_)
        bubble_->runAction(beat::seq({beat::delay(1.0f), eng::ScaleTo::create(0.5f, POSX, POSY),
                                      SoundAction::create(kBoySpeechVoice, 2.24f, 0)}));
    steps_.setStep(Step::Versus);
}

// Step 3: on to the quiz.
void ShowGift::goToQuiz() {
    leaveScene(&Debate::createScene);
    TapSound();
}

void ShowGift::onHome() {
    sparkle(particles_, touchPoint);
    // The pulse takes 0.5 s up and 0.5 s back, so the delay of 1.0 s lets it finish before the
    // scene changes. The button is not marked busy; the moving() test in onTouchBegan() keeps a
    // second press out meanwhile.
    pressToLeave(home_, &LevelScreen::createScene, {.delay = 1.0f},
                 {.half = 0.5f, .peak = 1.1f, .markBusy = false});
}

// ---------------------------------------------------------------- leaving

void ShowGift::onBackKey() { leaveOnBackKey(&LevelScreen::createScene); }
