// Timed actions that let a scene put a sound, an image swap or a tag change
// as a step of a sequence or a spawn, next to ordinary moves and delays.
#pragma once

#include <string>

#include "engine/action.h"

// Plays a sound effect for exactly its own duration: the effect is stopped
// when the action ends, when the sequence or spawn holding it moves on or is
// stopped, or when its target's actions are stopped.
class SoundAction : public eng::TimedAction {
public:
    // loop non-zero makes the effect loop (until the action stops it).
    static eng::Ptr<SoundAction> create(const std::string& file, float duration, int loop);

    const std::string& getFileName() const { return fileName_; }
    unsigned int getID() const { return effectId_; }
    int getIDD() const { return loop_; }

    void start(eng::Node* target) override;
    void update(float t) override;
    void stop() override;
    eng::Ptr<eng::Action> clone() const override;
    // Same sound, same length: a sound has no backwards.
    eng::Ptr<SoundAction> reverse() const;

private:
    SoundAction(const std::string& file, float duration, int loop);
    std::string fileName_;
    unsigned int effectId_ = 0;
    int loop_ = 0;
    bool sounding_ = false;  // our effect has been started and not stopped yet
};

// Swaps the target sprite's image once `delay` has elapsed. The swap runs as
// a separate action on the target (a wait, then a one-frame animation whose
// frame stays shown), so it still happens if this action is stopped early.
class ImageChange : public eng::TimedAction {
public:
    static eng::Ptr<ImageChange> create(const std::string& file, float delay);
    static eng::Ptr<ImageChange> create(const std::string& file);

    const std::string& getFileName() const { return fileName_; }

    void start(eng::Node* target) override;
    void update(float t) override;
    eng::Ptr<eng::Action> clone() const override;

private:
    ImageChange(const std::string& file, float delay);
    std::string fileName_;
};

// Gives the target a tag, taking no time.
class TagChange : public eng::InstantAction {
public:
    static eng::Ptr<TagChange> create(unsigned int tag);
    // The tag is given as the action starts; the step after only finishes it.
    void start(eng::Node* target) override;
    void update(float t) override;
    eng::Ptr<eng::Action> clone() const override;

private:
    explicit TagChange(unsigned int tag) : tag_(tag) {}
    unsigned int tag_;
};
