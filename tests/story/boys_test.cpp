// The story's three boys by number: each drawn from his own skeleton files
// (David wears the "boy-3" ones, Jack the "boy-2" ones), no boy for any
// other number.
#include <gtest/gtest.h>

#include <string>

#include "skeleton/skeleton.h"
#include "support/harness.h"
#include "toolkit/boys.h"

namespace {

TEST(Boys, EachNumberHasItsNameAndSkeletonAndOtherNumbersNone) {
    GameHarness h;
    h.launch();
    struct Case {
        int n;
        const char* name;
        const char* json;
    };
    const Case cases[] = {
        {1, "Willion", "boy-1 body - ani.json"},
        {2, "David", "boy-3 body ani.json"},
        {3, "Jack", "boy-2 body.json"},
    };
    for (const Case& c : cases) {
        const BoyFiles* files = boyFiles(c.n);
        ASSERT_NE(files, nullptr) << c.n;
        EXPECT_STREQ(files->name, c.name);
        eng::Ptr<skel::SkeletonNode> boy = createBoy(c.n);
        ASSERT_NE(boy, nullptr) << c.n;
        ASSERT_NE(boy->data(), nullptr);
        EXPECT_EQ(boy->data()->jsonFile(), c.json);
        EXPECT_FLOAT_EQ(boy->scaleX(), 1.0f);
    }
    for (int n : {-1, 0, 4}) {
        EXPECT_EQ(boyFiles(n), nullptr) << n;
        EXPECT_EQ(createBoy(n), nullptr) << n;
    }
}

}  // namespace
