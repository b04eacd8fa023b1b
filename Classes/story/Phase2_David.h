// David's workshop: a flavour from the shelves, a box, a card.
#pragma once

#include "story/Phase2.h"

class DavidWorkshop : public GroupWorkshop {
public:
    explicit DavidWorkshop(Phase2& frame);
    void build() override;

    struct Layout;
};
