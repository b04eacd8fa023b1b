// The dress-up level: the girl on the right, built from face and body
// pieces, and a wardrobe on the left with five pages of garment thumbnails
// (tops, bottoms, two pages of dresses, jackets). A thumbnail puts its
// garment on, a second tap takes it off; she smiles, is praised, looks sad
// when left alone, blinks and follows the finger with her eyes.
#pragma once

#include "engine/sprite.h"
#include "toolkit/girl_figure.h"
#include "toolkit/scene_frame.h"

class ParticleSetup;

class Phase4 : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "Phase4"; }

    // Wardrobe pages, in the order Next walks through them.
    enum Page { Tops = 0, Bottoms = 1, DressesA = 2, DressesB = 3, Jackets = 4 };
    enum Category { Dress = 0, Bottom = 1, Top = 2, Jacket = 3 };
    // What a garment's tap does to one category's worn number, and what the
    // girl shows after it.
    enum class Worn { Keep, Off, Tapped, Tried };
    enum class Look { TwoPiece, Dress, JacketOff, JacketOn };

    void Start_Vocal(float dt) override;
    void NextPrev();
    void ApprSound();
    void NormalExpression();
    void SadExpression();
    void HappyExpression();

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    int page() const { return page_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* prevButton() const { return prev_; }
    eng::Sprite* levelButton() const { return level_; }
    eng::Sprite* thumbnail(Category c, int number) const;  // number from 1
    eng::Sprite* piece(Category c) const;
    eng::Sprite* lips() const { return girl_ ? girl_->lips() : nullptr; }
    eng::Sprite* eyebrows() const { return girl_ ? girl_->eyebrows() : nullptr; }
    eng::Sprite* eyeball(int i) const { return eyeballs_[i]; }  // 0 right, 1 left

private:
    struct Layout;
    void buildGirl();
    void buildWardrobe();
    void scheduleSadFace();
    void lockInput(float seconds);
    bool hitThumbnail(Category c, int i) const;
    bool turns(int step) const;
    void onGarment(Category c, int i);
    void putOnStart(Category c);
    void show(Look look);
    void setFace(const char* lipsImage, const char* eyebrowsImage);
    void pulse(eng::Sprite* s);
    void onLevelButton();

    ParticleSetup* particles_ = nullptr;
    eng::Sprite* background_ = nullptr;
    GirlFigure* girl_ = nullptr;
    eng::Sprite* next_ = nullptr;
    eng::Sprite* prev_ = nullptr;
    eng::Sprite* level_ = nullptr;

    eng::Sprite* eyeballs_[2] = {};  // right, left
    eng::Sprite* dress_ = nullptr;
    eng::Sprite* top_ = nullptr;
    eng::Sprite* bottom_ = nullptr;
    eng::Sprite* jacket_ = nullptr;
    eng::Vec2 eyeRest_[2];

    eng::Sprite* thumbs_[4][6] = {};

    int page_ = Tops;
    int praiseCount_ = 0;
    unsigned int praiseId_ = 0;
    unsigned int pageVoiceId_ = 0;
};
