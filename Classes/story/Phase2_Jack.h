// Jack's workshop: he browses portraits, the child draws the chosen one by
// wiping a blank cover sheet away with the pencil, then he browses frames
// and picks a wrapping paper. The drawing is a part of its own
// (JackDrawing, story/Phase2_Jack_Drawing.h).
#pragma once

#include <memory>

#include "story/Phase2.h"

class JackDrawing;

class JackWorkshop : public Phase2::Workshop {
public:
    explicit JackWorkshop(Phase2& frame);
    ~JackWorkshop() override;
    void build() override;
    bool touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;
    void next() override;
    void stepChange() override;

    const JackDrawing& drawing() const { return *drawing_; }
    eng::Sprite* portrait() const { return portrait_; }
    eng::Sprite* photoFrame() const { return photoFrame_; }
    eng::Sprite* nextArrow() const { return nextArrow_; }
    eng::Sprite* prevArrow() const { return prevArrow_; }
    int arrowPressCount() const { return arrowPressCount_; }

    struct Layout;

protected:
    // The wrapping papers, from the last step on.
    bool itemsOffered() const override { return frame_.step() == Phase2::Step::Wrapping; }

private:
    bool pressArrow(eng::Sprite* arrow, int direction);
    void startDrawing();

    std::unique_ptr<JackDrawing> drawing_;
    eng::Sprite* portrait_ = nullptr;
    eng::Sprite* photoFrame_ = nullptr;
    eng::Sprite* nextArrow_ = nullptr;
    eng::Sprite* prevArrow_ = nullptr;
    bool arrowsOut_ = true;  // the browsing arrows answer (shown)
    int arrowPressCount_ = 0;
};
