// Willion's workshop: a dress from the stand, its size, a bag.
#pragma once

#include "story/Phase2.h"

class WillionWorkshop : public GroupWorkshop {
public:
    explicit WillionWorkshop(Phase2& frame);
    void build() override;

    eng::Label* sizeTitle() const { return sizeTitle_; }

    struct Layout;

private:
    // The backdrop of the last panel made.
    eng::Sprite* panelBackdrop_ = nullptr;
    eng::Label* sizeTitle_ = nullptr;
};
