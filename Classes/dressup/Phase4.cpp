#include "dressup/Phase4.h"

#include <string>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/check.h"
#include "engine/director.h"
#include "engine/random.h"
#include "menus/LevelScreen.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

// ---------------------------------------------------------------- layout

namespace {

constexpr SceneFrameOptions kFrame{
    "Lovrelle : Phase4", TouchSwitchKind::WholeDispatch, BackKeyCreation::OnFirstEnable, true, true,
    "Tap Button.mp3"};

constexpr int kLevelButtonZ = 100;
// A page button's opacity is also its state: onTouchBegan accepts a tap on it only at exactly
// kBright, so dimming a button disables it.
constexpr int kBright = 255, kDimmed = 150;
constexpr float kSadEvery = 30, kSadFor = 3, kHappyFor = 1;
constexpr float kPageLock = 0.4f, kGarmentLock = 0.5f;
constexpr eng::Vec2 kWindowCentre = {512, 384};
constexpr float kEyeFollow = 0.005f;

// Where a worn garment sits on the girl; a few pieces are cut a little off.
eng::Vec2 dressPosition(int n) { return n == 6 ? design(811.5f, 281) : design(810, 281); }
eng::Vec2 topPosition(int n) { return n == 1 ? design(822, 411) : design(821, 411); }
eng::Vec2 bottomPosition() { return design(818, 186); }
eng::Vec2 jacketPositionAtCreation(int n) {
    switch (n) {
        case 1: return design(831, 270);
        case 2: return design(833, 269);
        default: return design(832, 266);
    }
}
eng::Vec2 jacketPositionWorn(int n) {
    switch (n) {
        case 1: return design(829, 266);
        case 2: return design(833.5f, 265.5f);
        default: return design(832, 265);
    }
}

// One wardrobe set: its image pattern and each thumbnail's place. The x
// offset is a share of the wide-layout edge shift.
struct Thumb {
    float x, y, offset;
};
struct ThumbSet {
    const char* pattern;
    int count;
    Thumb thumbs[6];
};
constexpr float kHalf = 66, kTwoThirds = 88, kFifth = 52.8f, kSeventh = 132.0f / 3.5f;
// Indexed by Phase4::Category.
constexpr ThumbSet kWardrobe[4] = {
    {"Phase4_PannelDress%d.png",
     6,
     {{123, 488, kHalf},
      {318, 488, kHalf},
      {500, 527, kHalf},
      {134, 485, kTwoThirds},
      {330, 540, kHalf},
      {495, 487, kFifth}}},
    {"Phase4_PannelBottom%d.png",
     6,
     {{104, 625, kHalf},
      {298, 625, kHalf},
      {523, 625, kHalf},
      {86, 362, kHalf},
      {297, 362, kHalf},
      {530, 362, kHalf}}},
    {"Phase4_PannelTop%d.png",
     6,
     {{99, 609, kHalf},
      {309, 609, kHalf},
      {510, 609, kHalf},
      {96, 346, kHalf},
      {306, 345, kHalf},
      {509, 355, kHalf}}},
    {"Phase4_PannelJacket%d.png", 3, {{119, 584, kTwoThirds}, {507, 465, kSeventh}, {313, 600, kHalf}}},
};

// A bottom thumbnail answers only inside this box around its centre, so the
// wide bottoms do not steal taps meant for their neighbours.
constexpr float kBottomHitW = 120, kBottomHitH = 260;

// What each page shows, what it puts away and what it says.
struct PageView {
    Phase4::Category show;
    int showFrom, showTo;  // thumbnail numbers, inclusive
    Phase4::Category hide[2];
    int hideFrom[2], hideTo[2];
    int hideCount;
    const char* voice;
    // Set on the first and last page, which keeps page_ between 0 and 4, as a dimmed button takes
    // no tap.
    bool dimPrev, dimNext;
};
constexpr PageView kPages[5] = {
    {Phase4::Top, 1, 6, {Phase4::Bottom}, {1}, {6}, 1, "Pick a nice top.mp3", true, false},
    {Phase4::Bottom,
     1,
     6,
     {Phase4::Top, Phase4::Dress},
     {1, 1},
     {6, 6},
     2,
     "choose a great bottom.mp3",
     false,
     false},
    {Phase4::Dress,
     1,
     3,
     {Phase4::Bottom, Phase4::Dress},
     {1, 4},
     {6, 6},
     2,
     "pick a gorgeous dress.mp3",
     false,
     false},
    {Phase4::Dress,
     4,
     6,
     {Phase4::Dress, Phase4::Jacket},
     {1, 1},
     {3, 3},
     2,
     "pick a gorgeous dress.mp3",
     false,
     false},
    {Phase4::Jacket, 1, 3, {Phase4::Dress}, {4}, {6}, 1, nullptr, false, true},
};

const char* const kPraise[3] = {"wonderful.mp3", "perfect.mp3", "great job.mp3"};
const char* const kPutOnSound[4] = {"Sparkle 1.mp3", "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3"};

// What a garment's tap leaves worn, by category (dress, bottom, top,
// jacket): kept, taken off, the tapped number, or the category's last tried
// number; what the girl then shows; whether the thumbnail pulses.
using Worn = Phase4::Worn;
using Look = Phase4::Look;
struct Wearing {
    Worn worn[4];
    Look look;
    bool pulses;
};
struct Garment {
    const char* pattern;  // the worn piece's image, %d = number (1 when taken off)
    Wearing takeOff, putOn;
    eng::Vec2 (*wornAt)(int n);  // where the piece sits when put on; null: where it was
};
constexpr Worn K = Worn::Keep, Off = Worn::Off, Tap = Worn::Tapped, Tried = Worn::Tried;
constexpr Garment kGarments[4] = {
    {"Phase4_Dress%d.png",
     {{Off, Tried, Tried, K}, Look::TwoPiece, true},
     {{Tap, Off, Off, K}, Look::Dress, true},
     dressPosition},
    // A bottom taken off is the only take-off whose thumbnail does not pulse.
    {"Phase4_Bottom%d.png",
     {{K, Off, K, K}, Look::TwoPiece, false},
     {{Off, Tap, Tried, K}, Look::TwoPiece, true},
     nullptr},
    {"Phase4_Top%d.png",
     {{K, K, Off, K}, Look::TwoPiece, true},
     {{Off, Tried, Tap, K}, Look::TwoPiece, true},
     topPosition},
    {"Phase4_Jacket%d.png",
     {{K, K, K, Off}, Look::JacketOff, true},
     {{K, K, K, Tap}, Look::JacketOn, true},
     jacketPositionWorn},
};

}  // namespace

struct Phase4::Layout {
    using P = Place<Phase4>;
    static constexpr P kScreen[] = {
        {&Phase4::background_, "Phase4_BG.png", {512, 384}},
    };
    // Moved in by half the wide layout's edge shift (see buildWardrobe).
    static constexpr P kPageButtons[] = {
        {&Phase4::next_, "Phase4_next.png", {354, 119}},
        {&Phase4::prev_, "Phase4_prev.png", {212, 119}},
    };
    static constexpr P kLevelButton[] = {
        {.member = &Phase4::level_,
         .image = "Setting_Level.png",
         .at = {960, 710},
         .z = kLevelButtonZ,
         .edge = Edge::Right,
         .meanScale = true},
    };
};

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> Phase4::createScene() { return sceneWithLayer<Phase4>(); }

bool Phase4::init() {
    if (!beginCreation(kFrame)) return false;

    particles_ = ParticleSetup::addTo(this);
    buildLayout(*this, Layout::kScreen);

    buildGirl();
    buildWardrobe();
    girl_->startBlinking();

    // The wide layout; this background is drawn wider than the others.
    fullScreenBackground(background_, 1.5f);

    scheduleSadFace();

    buildLayout(*this, Layout::kLevelButton);

    finishCreation();  // voice-over, back key after 2.0 s, touch, layer scale
    return true;
}

void Phase4::buildGirl() {
    auto girl = GirlFigure::create();
    girl->setPosition(edgeShift(Edge::HalfRight), 0);
    markEdge(girl.get(), Edge::HalfRight);
    addChild(girl);
    girl_ = girl.get();
    eyeballs_[0] = girl_->eyeballRight();
    eyeballs_[1] = girl_->eyeballLeft();
    for (size_t e = 0; e < 2; ++e)
        if (eyeballs_[e]) eyeRest_[e] = eyeballs_[e]->position();
    // She always arrives in top and bottom; what she wore last time stays in
    // the outfit globals.
    dress_ = createSprite(girl_, numbered("Phase4_Dress%d.png", DressNo), dressPosition(DressNo));
    if (dress_) dress_->setVisible(false);
    top_ = createSprite(girl_, numbered("Phase4_Top%d.png", TopNo), topPosition(TopNo));
    bottom_ = createSprite(girl_, numbered("Phase4_Bottom%d.png", BottomNo), bottomPosition());
    jacket_ =
        createSprite(girl_, numbered("Phase4_Jacket%d.png", JacketNo), jacketPositionAtCreation(JacketNo));
    if (jacket_) jacket_->setVisible(false);
}

void Phase4::buildWardrobe() {
    buildLayout(*this, Layout::kPageButtons);
    const eng::Vec2 edge(edgeShift(Edge::HalfRight), 0);
    for (eng::Sprite* page : {next_, prev_}) markEdge(page, Edge::HalfLeft);
    if (next_) {
        next_->setPosition(next_->position() - edge);
        next_->setOpacity(kBright);
    }
    if (prev_) {
        prev_->setPosition(prev_->position() - edge);
        prev_->setOpacity(kDimmed);
    }

    // Tops first, as the wardrobe opens on them.
    const Category order[] = {Top, Bottom, Dress, Jacket};
    for (Category c : order) {
        const ThumbSet& set = kWardrobe[c];
        for (int i = 0; i < set.count; ++i) {
            const Thumb& t = set.thumbs[i];
            // The offsets are shares of the edge shift at 16:9 (I5_Width).
            const float side = -t.offset / 132;
            eng::Sprite* s = createSprite(this, numbered(set.pattern, i + 1),
                                          design(t.x, t.y) + eng::Vec2(side * edgeShift(Edge::Right), 0));
            if (!s) continue;
            markEdge(s, side);
            if (c != Top) s->setScale(0);
            thumbs_[c][i] = s;
        }
    }
}

// Does nothing, so no voice line starts here. The page voices come from NextPrev, which means the
// line for tops is first heard on returning to that page.
void Phase4::Start_Vocal(float /*dt*/) {}

void Phase4::scheduleSadFace() {
    schedule([this](float) { SadExpression(); }, "SadExpression", kSadEvery, eng::kRepeatForever, kSadEvery);
}

eng::Sprite* Phase4::thumbnail(Category c, int number) const {
    // Numbers count from 1. onTouchBegan asks for 1 to 6 in every category, so jackets 4 to 6
    // reach this test and give null.
    if (number < 1 || number > kWardrobe[c].count) return nullptr;
    return thumbs_[c][number - 1];
}

eng::Sprite* Phase4::piece(Category c) const {
    switch (c) {
        case Dress: return dress_;
        case Bottom: return bottom_;
        case Top: return top_;
        case Jacket: return jacket_;
    }
    return nullptr;
}

// ---------------------------------------------------------------- pages

void Phase4::NextPrev() {
    eng::Audio& audio = eng::Audio::get();
    audio.stopEffect(int(praiseId_));
    audio.stopEffect(int(pageVoiceId_));
    if (next_) next_->setOpacity(kBright);
    if (prev_) prev_->setOpacity(kBright);
    ENG_CHECK(page_ >= Tops && page_ <= Jackets);  // the ends dim the buttons that lead off
    const PageView& view = kPages[page_];
    for (int n = view.showFrom; n <= view.showTo; ++n)
        if (eng::Sprite* s = thumbnail(view.show, n)) s->setScale(1.0f);
    for (int h = 0; h < view.hideCount; ++h)
        for (int n = view.hideFrom[h]; n <= view.hideTo[h]; ++n)
            if (eng::Sprite* s = thumbnail(view.hide[h], n)) s->setScale(0);
    if (view.voice) pageVoiceId_ = unsigned(audio.playEffect(view.voice));
    if (view.dimPrev && prev_) prev_->setOpacity(kDimmed);
    if (view.dimNext && next_) next_->setOpacity(kDimmed);
}

// The first page dims Prev and the last dims Next: a dimmed button does
// not turn the page.
bool Phase4::turns(int step) const {
    ENG_CHECK(page_ >= Tops && page_ <= Jackets);
    const PageView& view = kPages[page_];
    return step > 0 ? !view.dimNext : !view.dimPrev;
}

// Every second putting-on is praised aloud.
void Phase4::ApprSound() {
    // Counted before the test: the first garment is silent, the second is praised, the third is
    // silent again. Taking a garment off does not count.
    ++praiseCount_;
    if (praiseCount_ % 2 == 1) return;
    const unsigned r = eng::randomU32() % 3;
    eng::Audio::get().stopEffect(int(praiseId_));
    praiseId_ = unsigned(eng::Audio::get().playEffect(kPraise[r]));
}

// ---------------------------------------------------------------- faces

void Phase4::setFace(const char* lipsImage, const char* eyebrowsImage) {
    if (eng::Sprite* s = lips()) s->setTexture(lipsImage);
    if (eng::Sprite* s = eyebrows()) s->setTexture(eyebrowsImage);
}

void Phase4::NormalExpression() { setFace("Phase4_lipsNormal.png", "Phase4_eyebrowNormal.png"); }

void Phase4::HappyExpression() {
    setFace("Phase4_lipsHappy.png", "Phase4_eyebrowHappy.png");
    // Shares its key with the sad face's return to normal, so a single unschedule in onTouchBegan
    // cancels either.
    scheduleOnce([this](float) { NormalExpression(); }, kHappyFor, "NormalExpression");
}

void Phase4::SadExpression() {
    if (WhichDress != 0 && WhichBottom != 0 && WhichJacket != 0 && WhichTop != 0) return;
    setFace("Phase4_lipsSad.png", "Phase4_eyebrowSad.png");
    scheduleOnce([this](float) { NormalExpression(); }, kSadFor, "NormalExpression");
}

// ---------------------------------------------------------------- touches

bool Phase4::onTouchBegan(eng::Touch* /*touch*/) {
    unschedule("SadExpression");
    unschedule("NormalExpression");
    NormalExpression();

    if (!isBusy(level_) && touchHits(level_)) {
        onLevelButton();
        return true;
    }

    const bool onNext = turns(+1) && touchHits(next_);
    const bool onPrev = !onNext && turns(-1) && touchHits(prev_);
    if (onNext || onPrev) {
        eng::Audio::get().playEffect("Other button.mp3");
        ScaleInOutEffectOnce(onNext ? next_ : prev_);
        page_ += onNext ? 1 : -1;
        NextPrev();
        lockInput(kPageLock);
        return true;
    }

    for (int i = 1; i <= 6; ++i) {
        for (Category c : {Dress, Bottom, Top, Jacket}) {
            if (!hitThumbnail(c, i)) continue;
            Tap_Sound();
            onGarment(c, i);
            lockInput(kGarmentLock);
            return true;
        }
    }
    return true;
}

bool Phase4::hitThumbnail(Category c, int i) const {
    eng::Sprite* s = thumbnail(c, i);
    if (!touchHits(s)) return false;
    if (c != Bottom) return true;
    const eng::Vec2 at = s->position();
    return touchInRect(this,
                       eng::Rect(at.x - kBottomHitW / 2, at.y - kBottomHitH / 2, kBottomHitW, kBottomHitH));
}

// Switches all input off for a moment, so a garment cannot be tapped twice
// while it changes.
void Phase4::lockInput(float seconds) {
    lockTouches(seconds, [this] {
        // The lock swallows the end of the touch that caused it, and with it
        // the restart of the sad-face timer; restart it here instead.
        if (!isScheduled("SadExpression")) scheduleSadFace();
    });
}

// Runs before onGarment changes the sprite, so the sparkle appears where the piece was last
// placed, not at the new garment's position.
void Phase4::putOnStart(Category c) {
    // One remainder in three brings a smile, so about every third garment on average.
    if (eng::randomU32() % 3 == 1) HappyExpression();
    if (eng::Sprite* worn = piece(c)) sparkle(particles_, worn->position());
    eng::Audio::get().playEffect(kPutOnSound[c]);
    ApprSound();
}

void Phase4::show(Look look) {
    const bool twoPiece = look == Look::TwoPiece;
    switch (look) {
        case Look::TwoPiece:
        case Look::Dress:
            if (top_) top_->setVisible(twoPiece);
            if (bottom_) bottom_->setVisible(twoPiece);
            if (dress_) dress_->setVisible(!twoPiece);
            break;
        case Look::JacketOff:
        case Look::JacketOn:
            if (jacket_) jacket_->setVisible(look == Look::JacketOn);
            break;
    }
}

void Phase4::pulse(eng::Sprite* s) {
    if (s) ScaleInOutEffectOnce(s);
}

// A tap on thumbnail i: the category's last tried number becomes i; if the
// girl wears i it comes off, else it goes on, each as its row says.
void Phase4::onGarment(Category c, int i) {
    int* const tried[4] = {&DressNo, &BottomNo, &TopNo, &JacketNo};
    int* const worn[4] = {&WhichDress, &WhichBottom, &WhichTop, &WhichJacket};
    const Garment& rule = kGarments[c];
    *tried[c] = i;
    const bool takeOff = *worn[c] == i;
    if (!takeOff) putOnStart(c);
    const Wearing& after = takeOff ? rule.takeOff : rule.putOn;
    for (int k = 0; k < 4; ++k) {
        switch (after.worn[k]) {
            case Worn::Keep: break;
            case Worn::Off: *worn[k] = 0; break;
            case Worn::Tapped: *worn[k] = i; break;
            case Worn::Tried: *worn[k] = *tried[k]; break;
        }
    }
    eng::Sprite* wornPiece = piece(c);
    if (wornPiece) wornPiece->setTexture(numbered(rule.pattern, takeOff ? 1 : i));
    show(after.look);
    if (after.pulses) pulse(thumbnail(c, i));
    if (!takeOff && rule.wornAt && wornPiece) wornPiece->setPosition(rule.wornAt(i));
}

void Phase4::onTouchMoved(eng::Touch* /*touch*/) {
    // The eyes move by 0.005 of the distance from the window centre: a touch at (712, 384) is 200
    // units to the right and shifts them by 1 unit.
    const eng::Vec2 look = (touchPoint - kWindowCentre) * kEyeFollow;
    for (int e = 0; e < 2; ++e)
        if (eyeballs_[e]) eyeballs_[e]->setPosition(eyeRest_[e] + look);
}

void Phase4::onTouchEnded(eng::Touch* /*touch*/) {
    for (int e = 0; e < 2; ++e)
        if (eyeballs_[e]) eyeballs_[e]->setPosition(eyeRest_[e]);
    // Starts the wait afresh after each touch, so the sad face depends on the time since the last
    // one.
    scheduleSadFace();
}

// ---------------------------------------------------------------- leaving

// Stopped before the press, so that it is heard; gone when it has played.
void Phase4::onLevelButton() {
    // With no scene to go to, this first call only does the stopping. It has to precede TapSound,
    // which it would otherwise silence.
    leaveScene(nullptr, Leave{.stopTouches = false});
    TapSound();
    stopTouches();
    // The change of scene waits in the callback. It leaves effects running, as stopping them there
    // could cut off the tap sound.
    pressButton(
        level_,
        [this] { leaveScene(&LevelScreen::createScene, Leave{.stopEffects = false, .stopTouches = false}); },
        Pulse{0.1f, 1.1f, true, layoutMeanScale()});
}

// There is no button to animate and no press sound to protect here, so a single call both stops
// things and changes the scene.
void Phase4::onBackKey() { leaveScene(&LevelScreen::createScene, Leave{.stopTouches = false}); }
